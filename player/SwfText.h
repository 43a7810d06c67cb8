#pragma once

#include "player/SwfFormat.h"
#include "player/SwfReader.h"

#include <QPainterPath>
#include <QString>
#include <functional>
#include <vector>

/// Glyph outlines of DefineFont / DefineFont2 / DefineFont3, in font units (emSize units per em).
struct SwfFont {
    std::vector<QPainterPath> glyphs;
    double emSize = 1024; // DefineFont3 is 20 times finer
    QString name;
    bool bold = false;
    bool italic = false;
};

/// DefineText / DefineText2: runs of glyphs of embedded fonts.
struct SwfStaticText {
    struct Glyph {
        int index = 0;
        double x = 0;
    };
    struct Run {
        quint16 fontId = 0;
        double height = 0; // twips
        QColor color = Qt::black;
        double y = 0;
        std::vector<Glyph> glyphs;
    };
    QTransform matrix;
    std::vector<Run> runs;
};

/// DefineEditText, drawn with a system font.
struct SwfEditText {
    QRectF bounds;
    quint16 fontId = 0;
    bool hasFont = false;
    double height = 240;
    QColor color = Qt::black;
    int align = 0; // 0 left, 1 right, 2 center, 3 justify
    double leftMargin = 0, rightMargin = 0;
    bool multiline = false;
    bool wordWrap = false;
    QString text;
};

using SwfFontLookup = std::function<const SwfFont*(quint16)>;

/// Tag bodies after the character id. `tagCode` DefineFont, DefineFont2 or DefineFont3; DefineText or
/// DefineText2. What they keep is charged to `budget` (when given); reading stops once it is overdrawn.
SwfFont ReadDefineFont(int tagCode, QByteArrayView body, int swfVersion, SwfBudget* budget = nullptr);
SwfStaticText ReadDefineText(int tagCode, QByteArrayView body, SwfBudget* budget = nullptr);
SwfEditText ReadDefineEditText(QByteArrayView body, int swfVersion);
/// Plain text of an HTML text field: tags dropped, line breaks kept, entities decoded.
QString SwfHtmlToPlainText(const QString& html);
