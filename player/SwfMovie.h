#pragma once

#include "player/SwfFormat.h"
#include "player/SwfShape.h"
#include "player/SwfText.h"

#include <memory>
#include <unordered_map>
#include <vector>

/// One display-list change of a frame: PlaceObject 1/2/3 or RemoveObject 1/2.
struct SwfPlaceOp {
    enum Kind : quint8 { Place, Remove };
    Kind kind = Place;
    bool move = false;
    bool hasCharacter = false;
    bool hasMatrix = false;
    bool hasCxForm = false;
    bool hasRatio = false;
    bool hasClipDepth = false;
    quint16 depth = 0;
    quint16 characterId = 0;
    quint16 ratio = 0;
    quint16 clipDepth = 0;
    QTransform matrix;
    SwfCxForm cxform;
};

struct SwfFrame {
    std::vector<SwfPlaceOp> ops;
    std::vector<QByteArray> actions; // DoAction bodies in tag order
};

/// A timeline as the file defines it: the main movie's or a sprite's.
struct SwfTimeline {
    int frameCount = 1;           // at least 1
    std::vector<SwfFrame> frames; // may hold fewer than frameCount: later frames change nothing
    std::vector<std::pair<QByteArray, int>> labels;

    /// The frame a label names (exact match first, then ignoring case), or -1.
    int frameOfLabel(const QByteArray& label) const;
};

struct SwfButton {
    struct Record {
        quint16 characterId = 0;
        quint16 depth = 0;
        QTransform matrix;
        SwfCxForm cxform;
    };
    std::vector<Record> upState; // in depth order
};

/// A bitmap definition as the file holds it; decoded when first drawn.
struct SwfBitmapTag {
    int code = 0;    // SwfTag code of the definition
    QByteArray body; // after the character id
};

/// A morph shape definition as the file holds it, read when first drawn.
struct SwfMorphTag {
    QByteArrayView body; // after the character id, inside the movie's data
    int version = 1;     // DefineMorphShape 1 or 2
};

/// A parsed movie: header, dictionary of characters and the main timeline. Read-only after parse(): what
/// drawing works out from it is kept by the one who draws (SwfRenderer).
class SwfMovie {
public:
    enum class Kind { None, Shape, Morph, Sprite, Font, Text, EditText, Button, Bitmap };

    /// Decompresses and parses a whole movie file. nullptr when the bytes hold no movie (`error` says why),
    /// also when parsing it would take more than kMaxParsedBytes.
    static std::unique_ptr<SwfMovie> parse(const QByteArray& bytes, QString* error);

    const SwfHeader& header() const { return m_header; }
    /// Top-level tags before End (End not counted).
    int tagCount() const { return m_tagCount; }
    QColor backgroundColor() const { return m_background; }
    const SwfTimeline& mainTimeline() const { return m_main; }

    Kind kind(quint16 id) const;
    /// Shapes and morph shapes as the file holds them: drawing geometry is built by the one who draws.
    const SwfShapeTag* shape(quint16 id) const;
    const SwfMorphTag* morph(quint16 id) const;
    const SwfTimeline* sprite(quint16 id) const;
    const SwfFont* font(quint16 id) const;
    const SwfStaticText* text(quint16 id) const;
    const SwfEditText* editText(quint16 id) const;
    const SwfButton* button(quint16 id) const;
    const SwfBitmapTag* bitmap(quint16 id) const;
    /// The body of the movie's JPEGTables tag, which its DefineBits pictures share; may be empty.
    const QByteArray& jpegTables() const { return m_jpegTables; }

private:
    SwfMovie() = default;
    /// Reads a timeline's tags; returns the number of frames the data actually holds.
    int readTags(QByteArrayView data, SwfTimeline& timeline, bool topLevel);
    void defineCharacter(int code, QByteArrayView body);
    bool claim(quint16 id, Kind kind);
    /// Charges the budget for the room `v` takes when it grows by one; false when it is overdrawn.
    template <typename T> bool chargeGrowth(const std::vector<T>& v);
    /// A tag body that stays with the movie, without copying it out of m_data.
    QByteArray keep(QByteArrayView body) const;

    SwfHeader m_header;
    QByteArray m_data; // the uncompressed movie: tag bodies that are kept point into it
    SwfBudget m_budget{kMaxParsedBytes};
    int m_tagCount = 0;
    QColor m_background = Qt::white;
    bool m_backgroundSet = false;
    SwfTimeline m_main;
    QByteArray m_jpegTables;
    std::unordered_map<quint16, Kind> m_kinds;
    std::unordered_map<quint16, SwfShapeTag> m_shapes;
    std::unordered_map<quint16, SwfMorphTag> m_morphs;
    std::unordered_map<quint16, SwfTimeline> m_sprites;
    std::unordered_map<quint16, SwfFont> m_fonts;
    std::unordered_map<quint16, SwfStaticText> m_texts;
    std::unordered_map<quint16, SwfEditText> m_editTexts;
    std::unordered_map<quint16, SwfButton> m_buttons;
    std::unordered_map<quint16, SwfBitmapTag> m_bitmaps;
};
