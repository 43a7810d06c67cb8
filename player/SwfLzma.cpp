#include "player/SwfLzma.h"

#include <algorithm>
#include <cstdlib>

bool SwfLzmaDecoderStart(lzma_stream& strm, QByteArrayView head, qint64 compressed, qint64 limit) {
    if (head.size() < 9)
        return false;
    lzma_filter filters[2];
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[0].options = nullptr;
    filters[1].id = LZMA_VLI_UNKNOWN;
    if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const uint8_t*>(head.data()) + 4, 5) !=
        LZMA_OK)
        return false;
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // The decoder allocates its whole dictionary up front. It never needs to be larger than the output,
    // and the output cannot plausibly exceed a thousand times the compressed data, so a tiny file that
    // claims a huge movie cannot make us reserve hundreds of MiB. Never below the smallest size liblzma
    // takes, even when the properties state less.
    const qint64 plausible = std::max<qint64>(qint64(1) << 20, compressed * 1024);
    options->dict_size = uint32_t(std::max<qint64>(
        LZMA_DICT_SIZE_MIN, std::min<qint64>({limit, plausible, qint64(options->dict_size)})));
    const lzma_ret init = lzma_raw_decoder(&strm, filters);
    free(options);
    return init == LZMA_OK;
}
