#pragma once

#include "player/SwfFormat.h"
#include "player/SwfReader.h"

#include <QPointF>
#include <QTransform>
#include <vector>

struct SwfGradient {
    struct Stop {
        double ratio = 0; // 0..255
        QColor color;
    };
    std::vector<Stop> stops;
    int spread = 0;        // 0 pad, 1 reflect, 2 repeat
    int interpolation = 0; // 0 RGB, 1 linear RGB
    double focal = 0;      // -1..1, radial gradients with a focal point only
};

struct SwfFillStyle {
    enum Kind { Solid, Linear, Radial, Focal, Bitmap };
    Kind kind = Solid;
    QColor color = Qt::black;
    QTransform matrix; // gradient square or bitmap pixels -> shape twips
    SwfGradient gradient;
    quint16 bitmapId = 0;
    bool repeat = true;
    bool smooth = true;
};

struct SwfLineStyle {
    double width = 20; // twips
    QColor color = Qt::black;
    Qt::PenCapStyle startCap = Qt::RoundCap; // at the first point of each run of edges
    Qt::PenCapStyle endCap = Qt::RoundCap;   // at the last
    Qt::PenJoinStyle join = Qt::RoundJoin;
    double miterLimit = 3;
    bool hasFill = false;
    bool noClose = false;
    SwfFillStyle fill;
};

struct SwfStyleSet {
    std::vector<SwfFillStyle> fills;
    std::vector<SwfLineStyle> lines;
};

/// A shape record with absolute coordinates in twips (the file stores deltas).
struct SwfShapeRecord {
    enum Type : quint8 { StyleChange, Straight, Curve };
    Type type = StyleChange;
    bool hasMove = false, hasFill0 = false, hasFill1 = false, hasLine = false;
    int fill0 = 0, fill1 = 0, line = 0; // 1-based into the current style set, 0 none
    int newStyles = -1;  // index into SwfShapeData::styleSets when the record brings new styles
    QPointF control, to; // `to` is also the move target
};

struct SwfShapeData {
    std::vector<SwfStyleSet> styleSets{1}; // [0] holds the styles given before the records
    std::vector<SwfShapeRecord> records;
    bool windingRule = false;
};

/// A shape definition as the file holds it, kept until the shape is first drawn.
struct SwfShapeTag {
    QByteArrayView body; // after the character id, inside the movie's data
    int version = 1;     // DefineShape 1..4
};

/// Fill style arrays for shape tag version 1..4 (3 and 4 carry alpha).
void ReadFillStyles(SwfReader& r, int version, std::vector<SwfFillStyle>& out);
void ReadLineStyles(SwfReader& r, int version, std::vector<SwfLineStyle>& out);
/// Reads shape records (starting with the fill/line index bit counts) until the end record or bad data.
/// `version` 0 means a shape without styles (glyphs, morph end edges). Each record is charged to `budget`
/// (when given) for itself and the paths built from it; reading stops, bad, once it is overdrawn.
void ReadShapeRecords(SwfReader& r, int version, SwfShapeData& out, SwfBudget* budget = nullptr);

/// What a style set takes kept, about.
qint64 SwfStyleSetBytes(const SwfStyleSet& set);

/// Takes a shape's records as DecodeShapeRecords() reads them.
class SwfShapeRecordSink {
public:
    virtual ~SwfShapeRecordSink() = default;
    /// New styles that a style change brings, kept by the sink; false ends reading.
    virtual bool styles(SwfStyleSet&& set) = 0;
    /// A style change, after its new styles if it brought any (`newStyles` is then 0, else -1).
    virtual void change(const SwfShapeRecord& rec) = 0;
    /// A straight or curved edge from `from`; false ends reading.
    virtual bool edge(const SwfShapeRecord& rec, const QPointF& from) = 0;
};
/// Reads shape records (starting with the fill/line index bit counts) until the end record or bad data and
/// hands each to `sink` as it comes; `version` 0 means a shape without styles. When the sink says no, the
/// reader is left bad.
void DecodeShapeRecords(SwfReader& r, int version, SwfShapeRecordSink& sink);

/// DefineMorphShape (version 1) or DefineMorphShape2 (version 2).
struct SwfMorphShape {
    std::vector<SwfFillStyle> startFills, endFills;
    std::vector<SwfLineStyle> startLines, endLines;
    std::vector<SwfShapeRecord> startRecords, endRecords;

    /// The shape at `ratio` (0 start .. 65535 end).
    SwfShapeData at(int ratio) const;
};
SwfMorphShape ReadDefineMorphShape(SwfReader& r, int version, SwfBudget* budget = nullptr);
