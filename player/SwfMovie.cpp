/*
 * Turns a movie file into an SwfMovie. It checks the signature and decompresses the body with zlib
 * or LZMA into a buffer that grows only as output arrives. It then reads the header's frame rect,
 * rate and count, and walks the tags. Placements, removals, actions and labels go into the frames
 * of a timeline. Definitions go into maps keyed by character id, and sprites get their own
 * timelines through a nested readTags. Every growth is charged to m_budget, and kept tag bodies
 * point into m_data instead of copying it, so m_data must outlive them.
 */
#include "player/SwfMovie.h"

#include "player/SwfLzma.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <limits>
#include <zlib.h>

using namespace SwfTag;

namespace {

// Grows `out` as the decoder produces data, so a claimed size alone never decides an allocation.
template <typename Step> QByteArray inflateGrowing(qint64 limit, Step step) {
    // `step` gets a destination and the room left there and returns the bytes it wrote, or a
    // negative value to stop. The buffer starts at 64 KiB and doubles but never passes `limit`:
    // with a limit of 200 KiB it goes 64 KiB, 128 KiB, then 200 KiB.
    QByteArray out;
    qint64 produced = 0;
    while (produced < limit) {
        if (produced == out.size())
            out.resize(std::min<qint64>(limit, std::max<qint64>(produced * 2, 64 * 1024)));
        // Capped so the room always fits the unsigned counters that zlib and liblzma take.
        const qint64 room = std::min<qint64>(out.size() - produced, std::numeric_limits<uint>::max());
        const qint64 got = step(reinterpret_cast<uchar*>(out.data()) + produced, room);
        if (got < 0)
            break;
        produced += got;
        // No output means the decoder made no progress, so the loop stops instead of spinning.
        if (got == 0)
            break;
    }
    // Drops the unwritten tail, so the result holds only what the decoder produced.
    out.resize(produced);
    return out;
}

QByteArray inflateZlib(QByteArrayView in, qint64 limit) {
    z_stream zs;
    // Zeroed so zalloc, zfree and opaque are null, which makes zlib use its default allocators.
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return {};
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    // Input longer than a uInt can count is clamped, and only that much is offered.
    zs.avail_in = uInt(std::min<qint64>(in.size(), std::numeric_limits<uInt>::max()));
    bool done = false;
    QByteArray out = inflateGrowing(limit, [&](uchar* dst, qint64 room) -> qint64 {
        if (done)
            return -1;
        zs.next_out = dst;
        zs.avail_out = uInt(room);
        // Anything but Z_OK (stream end, damaged data, no progress) ends decoding at the next
        // call, yet this call's output is still counted.
        const int ret = inflate(&zs, Z_NO_FLUSH);
        const qint64 got = room - zs.avail_out;
        if (ret != Z_OK)
            done = true; // stream end or damaged data: keep what came out
        return got;
    });
    // Called whatever the outcome, so zlib's state is always released.
    inflateEnd(&zs);
    return out;
}

// SWF's LZMA layout: 4-byte compressed length (not trusted), 5 bytes of LZMA properties, raw LZMA data.
QByteArray inflateLzma(QByteArrayView in, qint64 limit) {
    lzma_stream strm = LZMA_STREAM_INIT;
    // For input shorter than the 9 bytes of length and properties, the start fails on the short
    // head before the negative size can be used.
    if (!SwfLzmaDecoderStart(strm, in, in.size() - 9, limit))
        return {};
    strm.next_in = reinterpret_cast<const uint8_t*>(in.data()) + 9;
    strm.avail_in = size_t(in.size() - 9);
    bool done = false;
    QByteArray out = inflateGrowing(limit, [&](uchar* dst, qint64 room) -> qint64 {
        if (done)
            return -1;
        strm.next_out = dst;
        strm.avail_out = size_t(room);
        // All input is supplied at once, so LZMA_FINISH lets the decoder flush everything.
        // LZMA_STREAM_END or any error ends the loop at the next call.
        const lzma_ret ret = lzma_code(&strm, LZMA_FINISH);
        const qint64 got = room - qint64(strm.avail_out);
        if (ret != LZMA_OK)
            done = true;
        return got;
    });
    lzma_end(&strm);
    return out;
}

// Moves the reader past a filter list by a size fixed for each filter type. For example, a 3 by 3
// convolution skips 8 + 36 + 5 = 49 bytes after its two dimension bytes. An unknown type marks the
// reader bad, so the record that holds the list is dropped.
void skipFilters(SwfReader& r) {
    const int count = r.u8();
    for (int i = 0; i < count && r.ok(); ++i) {
        switch (r.u8()) {
        case 0:
            r.skip(23);
            break; // drop shadow
        case 1:
            r.skip(9);
            break; // blur
        case 2:
            r.skip(15);
            break; // glow
        case 3:
            r.skip(27);
            break; // bevel
        case 4:
        case 7: { // gradient glow / gradient bevel
            const int colors = r.u8();
            // The size grows with the colour count: 2 colours skip 2 * 5 + 19 = 29 bytes.
            r.skip(qint64(colors) * 5 + 19);
            break;
        }
        case 5: { // convolution
            const int x = r.u8(), y = r.u8();
            r.skip(8 + qint64(x) * y * 4 + 5);
            break;
        }
        case 6:
            r.skip(80);
            break; // colour matrix
        default:
            r.setBad();
            break;
        }
    }
}

// `valid` is false when the tag is cut short: such a placement is skipped.
SwfPlaceOp readPlaceObject(int code, QByteArrayView body, bool* valid) {
    // The first PlaceObject always sets a character and a matrix. A colour transform follows only
    // when bytes remain after the matrix.
    SwfReader r(body);
    SwfPlaceOp op;
    if (code == PlaceObject) {
        op.hasCharacter = true;
        op.characterId = r.u16();
        op.depth = r.u16();
        op.hasMatrix = true;
        op.matrix = r.matrix();
        if (r.ok() && r.remaining() > 0) {
            op.hasCxForm = true;
            op.cxform = r.cxform(false);
        }
        *valid = r.ok();
        return op;
    }
    // PlaceObject2 and PlaceObject3 say which fields follow with flag bits. Only PlaceObject3 has
    // the second flag byte; for PlaceObject2 it counts as zero.
    const quint8 flags = r.u8();
    const quint8 flags3 = code == PlaceObject3 ? r.u8() : 0;
    op.move = flags & 0x01;
    op.hasCharacter = flags & 0x02;
    op.hasMatrix = flags & 0x04;
    op.hasCxForm = flags & 0x08;
    op.hasRatio = flags & 0x10;
    const bool hasName = flags & 0x20;
    op.hasClipDepth = flags & 0x40;
    op.depth = r.u16();
    // Read only to get past it: the class name is not kept.
    if ((flags3 & 0x08) || ((flags3 & 0x10) && op.hasCharacter))
        r.string(); // class name
    if (op.hasCharacter)
        op.characterId = r.u16();
    if (op.hasMatrix)
        op.matrix = r.matrix();
    if (op.hasCxForm)
        op.cxform = r.cxform(true);
    if (op.hasRatio)
        op.ratio = r.u16();
    // The name is discarded but must be consumed so that the clip depth after it is read from the
    // right place.
    if (hasName)
        r.string();
    if (op.hasClipDepth)
        op.clipDepth = r.u16();
    *valid = r.ok();
    return op;
}

// Reads button records until a zero flags byte and keeps only those whose flag bit 0x01 is set.
// The sort by depth is stable, so records of equal depth keep file order.
SwfButton readButton(int code, SwfReader& r) {
    SwfButton button;
    if (code == DefineButton2) {
        // DefineButton2 puts a flags byte and a 16-bit offset before its records.
        r.u8();
        r.u16(); // offset of the actions, which are not run
    }
    while (r.ok()) {
        const quint8 flags = r.u8();
        if (flags == 0 || !r.ok())
            break;
        SwfButton::Record rec;
        rec.characterId = r.u16();
        rec.depth = r.u16();
        rec.matrix = r.matrix();
        if (code == DefineButton2) {
            rec.cxform = r.cxform(true);
            if (flags & 0x10)
                skipFilters(r);
            if (flags & 0x20)
                r.u8(); // blend mode
        }
        // A record cut short ends the list and is not kept.
        if (!r.ok())
            break;
        if (flags & 0x01)
            button.upState.push_back(rec);
    }
    std::stable_sort(
        button.upState.begin(), button.upState.end(),
        [](const SwfButton::Record& a, const SwfButton::Record& b) { return a.depth < b.depth; });
    return button;
}

// Uses "SwfMovie" as the context, so its strings share translations with the class.
QString tr(const char* text) {
    return QCoreApplication::translate("SwfMovie", text);
}

} // namespace

// An exact match wins over a case-insensitive one. Within each pass the first label in file order
// wins, and -1 means no label matches.
int SwfTimeline::frameOfLabel(const QByteArray& label) const {
    for (const auto& [name, frame] : labels)
        if (name == label)
            return frame;
    for (const auto& [name, frame] : labels)
        if (name.compare(label, Qt::CaseInsensitive) == 0)
            return frame;
    return -1;
}

std::unique_ptr<SwfMovie> SwfMovie::parse(const QByteArray& bytes, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    // Eight bytes hold the signature, version and length that every movie starts with.
    if (bytes.size() < 8)
        return fail(tr("The file is too short to hold a Flash movie."));
    const char sig = bytes[0];
    if ((sig != 'F' && sig != 'C' && sig != 'Z') || bytes[1] != 'W' || bytes[2] != 'S')
        return fail(tr("The file is not a Flash movie."));

    std::unique_ptr<SwfMovie> movie(new SwfMovie);
    SwfHeader& h = movie->m_header;
    // Only three bytes are copied, so the fourth stays 0 and the signature reads as a C string.
    std::memcpy(h.signature, bytes.constData(), 3);
    h.version = quint8(bytes[3]);
    SwfReader head(QByteArrayView(bytes).sliced(4, 4));
    h.fileLength = head.u32();

    // The length field is only a hint: the data ends where the file or the compressed stream ends.
    const qint64 limit = std::clamp<qint64>(qint64(h.fileLength) - 8, 0, kMaxMovieBytes);
    // Everything after the 8-byte header: raw for "FWS", compressed for the other two. A header
    // claiming 1000 bytes gives a limit of 992, and one claiming less than 8 gives 0.
    const QByteArrayView rest = QByteArrayView(bytes).sliced(8);
    QByteArray data;
    if (sig == 'F')
        data = rest.first(std::min<qint64>(rest.size(), limit)).toByteArray();
    else if (sig == 'C')
        data = inflateZlib(rest, limit);
    else
        data = inflateLzma(rest, limit);

    // Kept bodies point into the movie's data instead of copying it; spare capacity is given back.
    data.squeeze();
    // m_data shares this buffer. The bodies that keep() returns point into it, so it must not be
    // changed afterwards.
    movie->m_data = data;
    SwfReader r(data);
    h.frameRect = r.rect();
    h.frameRate = r.u16() / 256.0;
    h.frameCount = r.u16();
    if (!r.ok())
        return fail(tr("The movie's header is incomplete or damaged."));
    // At least one frame is allowed before reading, so a header stating 0 frames still keeps frame
    // 0's placements.
    movie->m_main.frameCount = std::max(1, h.frameCount);
    const int present = movie->readTags(QByteArrayView(data).sliced(r.pos()), movie->m_main, true);
    // A cut-off download or a file that only starts like a movie claims frames it does not hold; offer
    // only the frames that are there.
    movie->m_main.frameCount = std::clamp(present, 1, movie->m_main.frameCount);
    // Even a fully read movie is refused once the budget has been overdrawn anywhere during
    // parsing.
    if (movie->m_budget.exhausted())
        return fail(tr("The movie needs more memory than a movie may take."));
    return movie;
}

// Frames are created only when a tag needs one, each growth charged. A placement in frame 3 while
// one frame exists charges 3 * sizeof(SwfFrame). Tags after the frame count are read but dropped.
int SwfMovie::readTags(QByteArrayView data, SwfTimeline& timeline, bool topLevel) {
    SwfReader r(data);
    int frame = 0;
    auto currentFrame = [&]() -> SwfFrame* {
        if (frame >= timeline.frameCount)
            return nullptr; // past the frame count: never shown
        if (size_t(frame) >= timeline.frames.size()) {
            if (!m_budget.charge(qint64(frame + 1 - timeline.frames.size()) * sizeof(SwfFrame)))
                return nullptr;
            timeline.frames.resize(size_t(frame) + 1);
        }
        return &timeline.frames[size_t(frame)];
    };
    // Two bytes are the least a tag header takes. An overdrawn budget stops reading at once.
    while (r.remaining() >= 2 && !m_budget.exhausted()) {
        const quint16 head = r.u16();
        // The upper 10 bits hold the code and the lower 6 the length. A length of 0x3F means a
        // 32-bit length follows.
        const int code = head >> 6;
        qint64 length = head & 0x3F;
        if (length == 0x3F)
            length = r.u32();
        if (!r.ok())
            break;
        // A tag that claims more than is left is cut to what is there.
        const QByteArrayView body = r.bytes(std::min<qint64>(length, r.remaining()));
        // Checked after the body is taken, so an End tag stops reading whatever its length.
        if (code == End)
            break;
        // Counts every top-level tag but End, ShowFrame included.
        if (topLevel)
            ++m_tagCount;
        switch (code) {
        case ShowFrame:
            // Can run past frameCount. currentFrame then returns null, so later placements are
            // dropped.
            ++frame;
            break;
        case PlaceObject:
        case PlaceObject2:
        case PlaceObject3:
            if (SwfFrame* f = currentFrame()) {
                bool valid = false;
                const SwfPlaceOp op = readPlaceObject(code, body, &valid);
                // A placement cut short, or one whose growth the budget refuses, is skipped.
                if (valid && chargeGrowth(f->ops))
                    f->ops.push_back(op);
            }
            break;
        case RemoveObject:
        case RemoveObject2: {
            SwfReader t(body);
            SwfPlaceOp op;
            op.kind = SwfPlaceOp::Remove;
            // RemoveObject carries a character id before the depth, which is not needed.
            if (code == RemoveObject)
                t.u16();
            op.depth = t.u16();
            SwfFrame* f = currentFrame();
            if (f && t.ok() && chargeGrowth(f->ops))
                f->ops.push_back(op);
            break;
        }
        case DoAction:
            // The action bytes are kept unrun as a view into m_data.
            if (SwfFrame* f = currentFrame(); f && m_budget.charge(sizeof(QByteArray)))
                f->actions.push_back(keep(body));
            break;
        case FrameLabel: {
            SwfReader t(body);
            const QByteArray name = t.string();
            // A label after the last counted frame would name a frame never shown, so it is not
            // kept.
            if (frame < timeline.frameCount && m_budget.charge(sizeof(timeline.labels[0]) + name.size()))
                timeline.labels.emplace_back(name, frame);
            break;
        }
        case SetBackgroundColor:
            // Only the first top-level background colour with all three bytes counts.
            if (topLevel && !m_backgroundSet && body.size() >= 3) {
                SwfReader t(body);
                m_background = t.rgb();
                m_backgroundSet = true;
            }
            break;
        case JpegTables:
            // The first top-level JPEGTables body is the one every DefineBits bitmap uses.
            if (topLevel && m_jpegTables.isEmpty())
                m_jpegTables = keep(body);
            break;
        default:
            // Definitions inside a sprite are not allowed; Flash ignores them too.
            if (topLevel)
                defineCharacter(code, body);
            break;
        }
    }
    // Placements after the last ShowFrame still make a frame of their own.
    return std::max(frame, int(timeline.frames.size()));
}

// A duplicate id fails after the charge, so it still costs budget. A successful claim records the
// kind even if storing the definition is then refused.
bool SwfMovie::claim(quint16 id, Kind kind) {
    // The first definition of an id wins; a dictionary entry costs some 100 bytes in its maps.
    return m_budget.charge(100) && m_kinds.emplace(id, kind).second;
}

// Charges the current capacity (at least one element) when a push_back would reallocate. For a
// full vector of capacity 8, that is 8 * sizeof(T).
template <typename T> bool SwfMovie::chargeGrowth(const std::vector<T>& v) {
    // A full vector doubles: what it takes then is charged.
    return v.size() < v.capacity() || m_budget.charge(qint64(std::max<size_t>(v.capacity(), 1)) * sizeof(T));
}

// QByteArray::fromRawData copies nothing: the result is valid only while m_data holds these bytes
// unchanged.
QByteArray SwfMovie::keep(QByteArrayView body) const {
    return QByteArray::fromRawData(body.data(), body.size());
}

// Every definition starts with its 16-bit id. A body too short for one defines nothing.
void SwfMovie::defineCharacter(int code, QByteArrayView body) {
    SwfReader r(body);
    const quint16 id = r.u16();
    if (!r.ok())
        return;
    const int version = m_header.version;
    switch (code) {
    case DefineShape:
    case DefineShape2:
    case DefineShape3:
    case DefineShape4: {
        const int shapeVersion = code == DefineShape    ? 1
                                 : code == DefineShape2 ? 2
                                 : code == DefineShape3 ? 3
                                                        : 4;
        // Kept as the file holds it until drawn: most of an authored movie's bytes are shape records, and
        // their drawing geometry takes some fifty times the room.
        if (claim(id, Kind::Shape) && m_budget.charge(sizeof(SwfShapeTag)))
            m_shapes.emplace(id, SwfShapeTag{r.rest(), shapeVersion});
        break;
    }
    case DefineMorphShape:
    case DefineMorphShape2:
        if (claim(id, Kind::Morph) && m_budget.charge(sizeof(SwfMorphTag)))
            m_morphs.emplace(id, SwfMorphTag{r.rest(), code == DefineMorphShape ? 1 : 2});
        break;
    case DefineSprite: {
        // A sprite's frame count comes first. Its tags are then read with topLevel false, so
        // definitions, backgrounds and JPEG tables inside it are ignored.
        const int frames = r.u16();
        if (!r.ok() || !claim(id, Kind::Sprite))
            break;
        SwfTimeline& sprite = m_sprites[id];
        sprite.frameCount = std::max(1, frames);
        readTags(r.rest(), sprite, false);
        break;
    }
    case DefineFont:
    case DefineFont2:
    case DefineFont3:
        if (claim(id, Kind::Font))
            m_fonts.emplace(id, ReadDefineFont(code, r.rest(), version, &m_budget));
        break;
    case DefineText:
    case DefineText2:
        if (claim(id, Kind::Text))
            m_texts.emplace(id, ReadDefineText(code, r.rest(), &m_budget));
        break;
    case DefineEditText:
        if (claim(id, Kind::EditText))
            m_editTexts.emplace(id, ReadDefineEditText(r.rest(), version));
        break;
    case DefineButton:
    case DefineButton2:
        // The reader is already past the id, as readButton expects.
        if (claim(id, Kind::Button))
            m_buttons.emplace(id, readButton(code, r));
        break;
    case DefineBits:
    case DefineBitsJpeg2:
    case DefineBitsJpeg3:
    case DefineBitsJpeg4:
    case DefineBitsLossless:
    case DefineBitsLossless2:
        // Bitmaps are stored undecoded: the body after the id, the form DecodeSwfBitmap takes.
        if (claim(id, Kind::Bitmap))
            m_bitmaps.emplace(id, SwfBitmapTag{code, keep(r.rest())});
        break;
    default:
        break; // not drawn (sounds, scripts, metadata, ...)
    }
}

// Undefined ids report Kind::None.
SwfMovie::Kind SwfMovie::kind(quint16 id) const {
    const auto it = m_kinds.find(id);
    return it == m_kinds.end() ? Kind::None : it->second;
}

template <typename Map> static auto* findIn(const Map& map, quint16 id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

// Each getter returns null for an unknown id, and for one claimed as this kind whose definition
// the budget then refused.
const SwfShapeTag* SwfMovie::shape(quint16 id) const {
    return findIn(m_shapes, id);
}

const SwfMorphTag* SwfMovie::morph(quint16 id) const {
    return findIn(m_morphs, id);
}

const SwfTimeline* SwfMovie::sprite(quint16 id) const {
    return findIn(m_sprites, id);
}

const SwfFont* SwfMovie::font(quint16 id) const {
    return findIn(m_fonts, id);
}

const SwfStaticText* SwfMovie::text(quint16 id) const {
    return findIn(m_texts, id);
}

const SwfEditText* SwfMovie::editText(quint16 id) const {
    return findIn(m_editTexts, id);
}

const SwfButton* SwfMovie::button(quint16 id) const {
    return findIn(m_buttons, id);
}

const SwfBitmapTag* SwfMovie::bitmap(quint16 id) const {
    return findIn(m_bitmaps, id);
}
