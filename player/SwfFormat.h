#pragma once

#include <QRectF>
#include <QtGlobal>

/// Header fields of a movie as its file states them.
struct SwfHeader {
    char signature[4] = {0, 0, 0, 0}; // "FWS", "CWS" or "ZWS"
    int version = 0;
    quint32 fileLength = 0; // the uncompressed length the header claims (not trusted)
    QRectF frameRect;       // in twips
    double frameRate = 0;   // frames per second (8.8 fixed point in the file)
    int frameCount = 0;     // as the header states it
};

/// The codes of the tags the engine reads.
namespace SwfTag {
enum Code : int {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JpegTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineBitsLossless = 20,
    DefineBitsJpeg2 = 21,
    DefineShape2 = 22,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJpeg3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    FrameLabel = 43,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    PlaceObject3 = 70,
    DefineFont3 = 75,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineBitsJpeg4 = 90,
};
} // namespace SwfTag

/// The largest movie file the engine reads. No movie needs more: the uncompressed movie is capped below.
constexpr qint64 kMaxMovieFileBytes = qint64(320) * 1024 * 1024;
/// The uncompressed movie may not grow past this, whatever its header claims.
constexpr qint64 kMaxMovieBytes = qint64(256) * 1024 * 1024;

/// Memory that one movie's parsed timelines, shapes, fonts and texts may take (estimated); a movie that
/// needs more is refused, as a file that holds no movie.
constexpr qint64 kMaxParsedBytes = qint64(64) * 1024 * 1024;
/// Drawing geometry of the shapes drawn so far that a player keeps; the least recently drawn go first. A
/// shape whose geometry alone would take more is not drawn.
constexpr qint64 kMaxShapeGeometryBytes = qint64(64) * 1024 * 1024;
/// Decoded pictures (and their tinted copies) a player keeps; the least recently drawn go first.
constexpr qint64 kMaxDecodedPictureBytes = qint64(96) * 1024 * 1024;

/// Bytes left of a budget; once overdrawn it stays overdrawn.
class SwfBudget {
public:
    explicit SwfBudget(qint64 bytes) : m_left(bytes) {}
    /// Takes `bytes`; false when the budget is (now) overdrawn.
    bool charge(qint64 bytes) {
        m_left -= bytes;
        return m_left >= 0;
    }
    bool exhausted() const { return m_left < 0; }
    qint64 left() const { return m_left; }

private:
    qint64 m_left;
};
