/*
 * Parses a movie's font and text tags into plain structures: glyph outlines per font, positioned
 * glyph runs for static text, and the settings and text of edit fields. Each reader walks its tag
 * body with one SwfReader in field order. It returns whatever it has gathered when the reader
 * fails or a check rejects a count or an offset. Glyph shapes are sliced out of the body by their
 * offset table and parsed by ReadShapeRecords and BuildGlyphOutline, each charged to the optional
 * budget first. HTML field text is flattened by a small tag and entity scanner.
 */
#include "player/SwfText.h"

#include "player/SwfFormat.h"
#include "player/SwfGeometry.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

QString decodeText(const QByteArray& bytes, int swfVersion) {
    // Movies before version 6 store text in the author's code page; Latin-1 is the closest guess.
    return swfVersion >= 6 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QPainterPath glyphOutline(QByteArrayView shapeBytes, SwfBudget* budget) {
    SwfReader r(shapeBytes);
    SwfShapeData data;
    // When the budget is overdrawn the glyph becomes an empty path, but callers still push it, so
    // later glyph indexes stay aligned.
    if (budget && !budget->charge(sizeof(QPainterPath)))
        return {};
    ReadShapeRecords(r, 0, data, budget);
    return BuildGlyphOutline(data);
}

} // namespace

SwfFont ReadDefineFont(int tagCode, QByteArrayView body, int swfVersion, SwfBudget* budget) {
    SwfFont font;
    SwfReader r(body);
    if (tagCode == SwfTag::DefineFont) {
        // Glyph count follows from the first offset; offsets count from the table's start.
        const qint64 first = r.u16();
        // The table holds one 16-bit entry per glyph and the first entry points just past it, so a
        // first offset of 8 means 4 glyphs; a table longer than the body yields no glyphs.
        const qint64 count = first / 2;
        if (!r.ok() || count * 2 > body.size())
            return font;
        std::vector<qint64> offsets{first};
        for (qint64 i = 1; i < count; ++i)
            offsets.push_back(r.u16());
        for (qint64 i = 0; i < count; ++i) {
            const qint64 start = offsets[size_t(i)];
            // The last glyph runs to the end of the body; offsets out of order or past the body
            // give an empty path in that slot.
            const qint64 end = i + 1 < count ? offsets[size_t(i) + 1] : body.size();
            font.glyphs.push_back(start < end && end <= body.size()
                                      ? glyphOutline(body.sliced(start, end - start), budget)
                                      : QPainterPath());
        }
        return font;
    }

    // Bit 3 selects 32-bit offsets, bit 1 italic, bit 0 bold.
    const quint8 flags = r.u8();
    const bool wideOffsets = flags & 0x08;
    font.italic = flags & 0x02;
    font.bold = flags & 0x01;
    r.u8(); // language
    const int nameLength = r.u8();
    QByteArray name = r.bytes(nameLength).toByteArray();
    // Trailing NUL bytes are not kept as part of the name.
    while (name.endsWith('\0'))
        name.chop(1);
    font.name = decodeText(name, swfVersion);
    const qint64 count = r.u16();
    const qint64 tableStart = r.pos();
    if (!r.ok() || count * (wideOffsets ? 4 : 2) > r.remaining())
        return font;
    std::vector<qint64> offsets;
    for (qint64 i = 0; i <= count; ++i) // the last entry is the code table's offset
        offsets.push_back(wideOffsets ? qint64(r.u32()) : qint64(r.u16()));
    font.emSize = tagCode == SwfTag::DefineFont3 ? 20480 : 1024;
    const qint64 tableBytes = body.size() - tableStart;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 start = offsets[size_t(i)];
        // Once the reader has failed, each glyph's end falls back to the end of the body.
        qint64 end = r.ok() ? offsets[size_t(i) + 1] : tableBytes;
        // Offsets count from the table's start, so the end is clamped to the bytes after it: with
        // tableStart 10 and a 110-byte body, no glyph ends past 100.
        end = std::min(end, tableBytes);
        font.glyphs.push_back(start < end ? glyphOutline(body.sliced(tableStart + start, end - start), budget)
                                          : QPainterPath());
    }
    return font;
}

SwfStaticText ReadDefineText(int tagCode, QByteArrayView body, SwfBudget* budget) {
    SwfStaticText text;
    SwfReader r(body);
    // The text bounds are read and dropped; only the matrix is kept.
    r.rect();
    text.matrix = r.matrix();
    const int glyphBits = r.u8();
    const int advanceBits = r.u8();
    // Widths above 32 bits are rejected, and the text keeps no runs.
    if (glyphBits > 32 || advanceBits > 32)
        return text;
    quint16 fontId = 0;
    double height = 0;
    QColor color = Qt::black;
    double x = 0, y = 0;
    // Each record starts with a flags byte, and 0 ends the list. Font, colour, position and height
    // carry over from record to record until one sets them again.
    while (r.ok()) {
        const quint8 flags = r.u8();
        if (flags == 0 || !r.ok())
            break;
        // Font id and height both come with bit 3, but colour and offsets sit between them, so
        // they are read in two steps.
        if (flags & 0x08)
            fontId = r.u16();
        if (flags & 0x04)
            color = tagCode == SwfTag::DefineText2 ? r.rgba() : r.rgb();
        if (flags & 0x01)
            x = r.s16();
        if (flags & 0x02)
            y = r.s16();
        if (flags & 0x08)
            height = r.u16();
        const int count = r.u8();
        SwfStaticText::Run run;
        run.fontId = fontId;
        run.height = height;
        run.color = color;
        run.y = y;
        // x keeps accumulating across records. With x 100 and advances 20 and 30, glyphs sit at
        // 100 and 120, and a next record without an x offset starts at 150.
        for (int i = 0; i < count && r.ok(); ++i) {
            SwfStaticText::Glyph g;
            g.index = int(r.ub(glyphBits));
            g.x = x;
            x += r.sb(advanceBits);
            run.glyphs.push_back(g);
        }
        // Glyph entries are bit-packed, and each record starts on a byte boundary.
        r.align();
        // A record cut short by the body's end, or one the budget cannot cover, is dropped along
        // with every record after it.
        if (!r.ok() || (budget && !budget->charge(sizeof(run) +
                                                  qint64(run.glyphs.size()) * sizeof(SwfStaticText::Glyph))))
            break;
        text.runs.push_back(std::move(run));
    }
    return text;
}

SwfEditText ReadDefineEditText(QByteArrayView body, int swfVersion) {
    SwfEditText t;
    SwfReader r(body);
    t.bounds = r.rect();
    const quint8 f1 = r.u8();
    const quint8 f2 = r.u8();
    const bool hasText = f1 & 0x80;
    t.wordWrap = f1 & 0x40;
    t.multiline = f1 & 0x20;
    const bool hasColor = f1 & 0x04;
    const bool hasMaxLength = f1 & 0x02;
    t.hasFont = f1 & 0x01;
    const bool hasFontClass = f2 & 0x80;
    const bool hasLayout = f2 & 0x20;
    const bool html = f2 & 0x02;
    if (t.hasFont)
        t.fontId = r.u16();
    // Optional fields come in a fixed order, so those not kept (font class, maximum length,
    // indent, leading) are still read to reach the next.
    if (hasFontClass)
        r.string();
    // A height follows whenever a font id or a font class is given.
    if (t.hasFont || hasFontClass)
        t.height = r.u16();
    if (hasColor)
        t.color = r.rgba();
    if (hasMaxLength)
        r.u16();
    if (hasLayout) {
        t.align = r.u8();
        t.leftMargin = r.u16();
        t.rightMargin = r.u16();
        r.u16(); // indent
        r.s16(); // leading
    }
    // The variable name is skipped; the initial text follows it.
    r.string(); // variable name
    if (hasText && r.ok()) {
        t.text = decodeText(r.string(), swfVersion);
        if (html)
            t.text = SwfHtmlToPlainText(t.text);
    }
    return t;
}

QString SwfHtmlToPlainText(const QString& html) {
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    // Set at the first closing paragraph tag and never cleared, so every later opening one starts
    // a line: "<p>a</p><p>b</p>" gives "a\nb".
    bool afterParagraph = false;
    while (i < n) {
        const QChar c = html[i];
        if (c == '<') {
            // An unclosed '<' drops the rest of the text as one tag.
            qsizetype end = html.indexOf('>', i);
            if (end < 0)
                end = n - 1;
            const QString tag = html.mid(i + 1, end - i - 1).trimmed().toLower();
            // The name is the first word with slashes skipped, so "<br/>" and "</br>" both give
            // "br" and a line break.
            const QString tagName =
                tag.section(QRegularExpression(QStringLiteral("[\\s/>]")), 0, 0, QString::SectionSkipEmpty);
            if (tagName == u"br") {
                out += '\n';
            } else if (tagName == u"p" && !tag.startsWith('/')) {
                if (afterParagraph)
                    out += '\n';
            } else if (tag.startsWith(u"/p")) {
                afterParagraph = true;
            } else if (tagName == u"li" && !tag.startsWith('/') && !out.isEmpty() && !out.endsWith('\n')) {
                out += '\n';
            }
            i = end + 1;
            continue;
        }
        if (c == '&') {
            const qsizetype semi = html.indexOf(';', i);
            // Entities are looked for only within 10 characters of the '&'. An unknown or
            // malformed one leaves the '&' as ordinary text, and scanning goes on after it.
            if (semi > i && semi - i <= 10) {
                const QString entity = html.mid(i + 1, semi - i - 1);
                QString decoded;
                if (entity == u"lt")
                    decoded = QStringLiteral("<");
                else if (entity == u"gt")
                    decoded = QStringLiteral(">");
                else if (entity == u"amp")
                    decoded = QStringLiteral("&");
                else if (entity == u"quot")
                    decoded = QStringLiteral("\"");
                else if (entity == u"apos")
                    decoded = QStringLiteral("'");
                else if (entity == u"nbsp")
                    decoded = QString(QChar(0xA0));
                else if (entity.startsWith('#')) {
                    bool ok = false;
                    // Numeric references are decimal, or hexadecimal after "#x": "&#65;" and
                    // "&#x41;" both give "A".
                    const uint code = entity.startsWith(u"#x", Qt::CaseInsensitive)
                                          ? entity.mid(2).toUInt(&ok, 16)
                                          : entity.mid(1).toUInt(&ok, 10);
                    // Zero and values beyond the Unicode range are not decoded.
                    if (ok && code > 0 && code <= 0x10FFFF) {
                        const char32_t cp = code;
                        decoded = QString::fromUcs4(&cp, 1);
                    }
                }
                if (!decoded.isEmpty()) {
                    out += decoded;
                    i = semi + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}
