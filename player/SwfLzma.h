#pragma once
// Inside the engine only: the one place that starts a decoder for a "ZWS" movie's LZMA data.

#include <QByteArrayView>

#include <lzma.h>

/// Starts `strm` (initialised with LZMA_STREAM_INIT) as a raw LZMA decoder for SWF's LZMA layout: after the
/// 8-byte header come a 4-byte compressed length (not trusted), 5 bytes of LZMA properties, then the raw
/// LZMA data. `head` holds at least the first 9 of those bytes; `compressed` is the size of the raw data
/// after them and `limit` the most output the caller takes. The dictionary, which the decoder allocates
/// whole, is capped by both. False when `head` is short, the properties are bad or the decoder cannot
/// start; `strm` then holds nothing to end.
bool SwfLzmaDecoderStart(lzma_stream& strm, QByteArrayView head, qint64 compressed, qint64 limit);
