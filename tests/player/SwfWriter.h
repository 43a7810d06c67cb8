#pragma once

// Writes small SWF movies for tests. All coordinates are twips (20 per pixel) unless a name says pixels.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QTransform>
#include <optional>
#include <utility>
#include <vector>

namespace swfw {

/// Bit-level writer for SWF's little-endian fields and big-endian bit fields.
class BitWriter {
public:
    void ub(quint32 value, int bits);
    void sb(qint32 value, int bits);
    void align();
    void u8(int v);
    void u16(int v);
    void u32(quint32 v);
    void bytes(const QByteArray& b);
    void string(const QByteArray& s); // with the terminating NUL
    void rgb(const QColor& c);
    void rgba(const QColor& c);
    void rect(const QRect& twips);
    void matrix(const QTransform& m);
    const QByteArray& data();

    /// Bits a signed field needs for all `values` (at least 1).
    static int signedBits(std::initializer_list<qint64> values);
    static int unsignedBits(quint32 value);

private:
    QByteArray m_data;
    quint8 m_byte = 0;
    int m_used = 0;
};

/// Colour transform: channel * mult / 256 + add.
struct CxForm {
    int mult[4] = {256, 256, 256, 256}; // r g b a
    int add[4] = {0, 0, 0, 0};
    static CxForm alpha(int multiplier) {
        CxForm c;
        c.mult[3] = multiplier;
        return c;
    }
    void write(BitWriter& w, bool withAlpha) const;
};

struct Gradient {
    struct Stop {
        int ratio;
        QColor color;
    };
    std::vector<Stop> stops;
    int spread = 0;        // 0 pad, 1 reflect, 2 repeat
    int interpolation = 0; // 0 RGB, 1 linear RGB
    double focal = 0;      // written for Focal fills
};

struct Fill {
    enum Type {
        Solid = 0x00,
        Linear = 0x10,
        Radial = 0x12,
        Focal = 0x13,
        RepeatBitmap = 0x40,
        ClippedBitmap = 0x41,
        RepeatBitmapHard = 0x42,
        ClippedBitmapHard = 0x43
    };
    Type type = Solid;
    QColor color = Qt::black;
    QTransform matrix; // gradient square (-16384..16384) or bitmap pixels -> twips
    Gradient gradient;
    int bitmapId = 0;

    static Fill solid(const QColor& c);
    static Fill gradientFill(Type type, const QTransform& m, const Gradient& g);
    static Fill bitmap(int id, const QTransform& m, Type type = ClippedBitmap);
    /// `version`: the DefineShape version (1..4) it is written for.
    void write(BitWriter& w, int version) const;
};

struct Line {
    int width = 20;
    QColor color = Qt::black;
    // LINESTYLE2 fields, used by DefineShape4
    int startCap = 0, endCap = 0; // 0 round, 1 none, 2 square
    int join = 0;                 // 0 round, 1 bevel, 2 miter
    double miterLimit = 3;
    bool noClose = false;
    std::optional<Fill> fill;
    void write(BitWriter& w, int version) const;
};

/// Shape records built from drawing calls; styles before the first record are `fills` and `lines`.
class Shape {
public:
    std::vector<Fill> fills;
    std::vector<Line> lines;

    Shape& moveTo(int x, int y);
    Shape& fill0(int index);
    Shape& fill1(int index);
    Shape& line(int index);
    Shape& lineTo(int x, int y);
    Shape& curveTo(int cx, int cy, int x, int y);
    /// Starts a new style group; indices from then on refer to these styles.
    Shape& newStyles(std::vector<Fill> fills, std::vector<Line> lines);
    /// A closed rectangle (clockwise on screen) from the current styles.
    Shape& rect(const QRect& r);
    /// A closed circle of eight curves (clockwise on screen) from the current styles.
    Shape& circle(const QPoint& centre, int radius);

    /// SHAPE (no style arrays) or the records part of SHAPEWITHSTYLE, for shape tag `version` (0: glyph).
    QByteArray records(int version) const;
    /// SHAPEWITHSTYLE.
    QByteArray withStyles(int version) const;

private:
    struct Record {
        enum Kind { Style, Straight, Curve } kind = Style;
        bool hasMove = false;
        int x = 0, y = 0, cx = 0, cy = 0;
        int fill0 = -1, fill1 = -1, line = -1;
        int newStyles = -1;
    };
    Record& pendingStyle();
    std::vector<Record> m_records;
    std::vector<std::pair<std::vector<Fill>, std::vector<Line>>> m_styleSets;
};

struct Place {
    int depth = 1;
    int characterId = -1; // -1: none (a move)
    bool move = false;
    std::optional<QTransform> matrix;
    std::optional<CxForm> cxform;
    std::optional<int> ratio;
    std::optional<int> clipDepth;
    QByteArray name;
    int version = 2; // PlaceObject 1, 2 or 3
};

/// Control tags of the main timeline or of a sprite.
class Timeline {
public:
    Timeline& place(const Place& p);
    /// PlaceObject2 of a new character.
    Timeline& place(int depth, int id, const QTransform& m = {});
    /// PlaceObject2 that moves the object at `depth`.
    Timeline& move(int depth, const QTransform& m);
    Timeline& remove(int depth, bool version2 = true);
    Timeline& showFrame();
    Timeline& label(const QByteArray& name);
    /// DoAction with the given action records (an End action is appended).
    Timeline& doAction(const QByteArray& actionRecords);
    Timeline& tag(int code, const QByteArray& body);
    /// Tags already encoded, appended as they are.
    Timeline& raw(const QByteArray& tags);

    const QByteArray& tags() const { return m_tags; }
    int frames() const { return m_frames; }

protected:
    QByteArray m_tags;
    int m_frames = 0;
};

/// Action records for DoAction.
namespace actions {
QByteArray stop();
QByteArray play();
QByteArray nextFrame();
QByteArray previousFrame();
QByteArray gotoFrame(int frame); // 0-based
QByteArray gotoLabel(const QByteArray& label);
QByteArray pushInt(int v);
QByteArray pushDouble(double v);
QByteArray pushString(const QByteArray& s);
QByteArray constantPool(const std::vector<QByteArray>& strings);
QByteArray pushConstant(int index);
QByteArray gotoFrame2(bool play, std::optional<int> sceneBias = {});
/// An action this engine does not run, with a payload: it must be stepped over.
QByteArray unknown(int code, const QByteArray& payload);
} // namespace actions

struct TextRecord {
    std::optional<int> fontId;
    int height = 0; // written with the font
    std::optional<QColor> color;
    std::optional<int> x, y;
    std::vector<std::pair<int, int>> glyphs; // index, advance
};

struct EditText {
    QRect bounds;
    int fontId = -1;
    int height = 240;
    std::optional<QColor> color;
    int align = -1; // -1: no layout block
    int leftMargin = 0, rightMargin = 0;
    bool multiline = false, wordWrap = false, html = false;
    std::optional<QByteArray> text;
};

struct ButtonRecord {
    int states = 1; // bit 0 up, 1 over, 2 down, 3 hit test
    int characterId = 0;
    int depth = 1;
    QTransform matrix;
    CxForm cxform; // DefineButton2 only
};

struct MorphShape {
    std::vector<std::pair<Fill, Fill>> fills; // start, end (solid, gradient or bitmap)
    std::vector<std::pair<Line, Line>> lines;
    Shape start; // style changes and edges
    Shape end;   // the same edges at the end (styles ignored)
    int version = 1;
};

class Movie : public Timeline {
public:
    enum Compression { Fws, Cws, Zws };

    explicit Movie(int widthPx = 100, int heightPx = 100, double frameRate = 12, int version = 10);
    Movie& background(const QColor& c);

    int defineShape(const Shape& shape, int version = 3, bool windingRule = false);
    int defineMorph(const MorphShape& morph);
    /// DefineBitsLossless2 (ARGB) or DefineBitsLossless (RGB) of 32-bit pixels.
    int defineBitmap(const QImage& image, bool withAlpha = true);
    /// DefineBitsJPEG3 of a JPEG file and an alpha plane (one byte a pixel), or DefineBitsJPEG2 without one.
    int defineJpeg(const QByteArray& jpeg, const std::optional<QByteArray>& alpha = {});
    /// `tagCode` 10, 48 or 75; glyphs are drawn in 1024 (75: 20480) units per em, fill style 1.
    int defineFont(int tagCode, const std::vector<Shape>& glyphs, const QByteArray& name = {});
    int defineText(int tagCode, const QRect& bounds, const QTransform& matrix,
                   const std::vector<TextRecord>& records);
    int defineEditText(const EditText& text);
    int defineButton(int version, const std::vector<ButtonRecord>& records);
    int defineSprite(const Timeline& sprite, int frameCount = -1);
    /// A definition tag of `tagCode` as given: a new character id, then `body`.
    int defineTag(int tagCode, const QByteArray& body);
    /// The next character id that define* would give.
    int nextId() const { return m_nextId; }

    /// The whole file; `frameCount` -1 counts the ShowFrames. `lengthDelta` is added to the header's
    /// file-length field (real movies sometimes claim one byte more than they hold).
    QByteArray bytes(Compression c = Fws, int frameCount = -1, int lengthDelta = 0) const;
    /// The uncompressed file body after the 8-byte header.
    QByteArray body(int frameCount = -1) const;

private:
    QRect m_frame;
    double m_rate;
    int m_version;
    int m_nextId = 1;
};

/// `data` as a zlib stream.
QByteArray ZlibOf(const QByteArray& data);

/// Wraps an uncompressed movie (FWS bytes) as CWS or ZWS.
QByteArray Compress(const QByteArray& fws, Movie::Compression c);

/// A movie of `frames` frames at 20 fps: a red box (50, 25, 100 x 50) on a blue stage of 200 x 100 pixels.
QByteArray BoxMovie(int frames);

/// A movie of 200 x 100 pixels at 30 fps whose red box moves right a pixel every frame for 60 frames. With
/// `inSprite` the moving box is a sprite of its own, placed in a movie of two frames: it plays whatever the
/// main timeline does.
QByteArray MovingBoxMovie(bool inSprite);

} // namespace swfw
