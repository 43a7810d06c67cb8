#include "platform/ProfileFile.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <optional>

namespace {

// One parsed line of the file; `start`/`end` delimit its bytes without the line break.
struct Line {
    qsizetype start = 0;
    qsizetype end = 0;  // end of the line's text
    qsizetype next = 0; // start of the following line
    enum Kind { Other, Section, Key } kind = Other;
    QString name; // section or key name, trimmed (and decoded for an escaped key)
    qsizetype valueStart = 0;
    bool escaped = false; // a key line "=name=value" with both parts escaped (see plainKey)
};

struct Parsed {
    QByteArray bytes;
    QList<Line> lines;
    QByteArray newline = "\n";
};

bool storable(const QString& text) {
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

// A key whose name or value the plain line "key=value" cannot give back unchanged is written as
// "=name=value": the name might otherwise read as a section, a comment, a shorter name or another key, and
// the value would lose its line breaks and outer blanks. The plain form always has a name before its "=",
// so no file written before holds a line that begins with "=", and every such file reads as it did. In that
// form '%', '=', control characters and blanks at either end are written as %XX of their UTF-8 bytes.
QByteArray encode(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        const bool edge = i == 0 || i == bytes.size() - 1;
        if (c < 0x20 || c == 0x7f || c == '%' || c == '=' || (c == ' ' && edge))
            out += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
        else
            out += char(c);
    }
    return out;
}

QString decode(const QByteArray& field) {
    const QByteArray text = field.trimmed();
    const auto hex = [](char c) { return std::isxdigit(uchar(c)) != 0; };
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) && hex(text[i + 2])) {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return QString::fromUtf8(out);
}

// Whether the plain line "key=value" reads back as exactly this key (see encode).
bool plainKey(const QString& key) {
    return !key.isEmpty() && key == key.trimmed() && storable(key) && !key.contains(QLatin1Char('=')) &&
           !key.startsWith(QLatin1Char('[')) && !key.startsWith(QLatin1Char(';'));
}

bool plainValue(const QString& value) {
    return value == value.trimmed() && storable(value);
}

Parsed parse(const QByteArray& bytes) {
    Parsed p;
    p.bytes = bytes;
    if (bytes.contains("\r\n"))
        p.newline = "\r\n";
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        Line line;
        line.start = pos;
        qsizetype nl = bytes.indexOf('\n', pos);
        line.next = nl < 0 ? bytes.size() : nl + 1;
        line.end = nl < 0 ? bytes.size() : nl;
        if (line.end > line.start && bytes.at(line.end - 1) == '\r')
            --line.end;
        const QByteArray text = bytes.mid(line.start, line.end - line.start);
        const QByteArray trimmed = text.trimmed();
        if (text.startsWith('=')) {
            // Nothing but this form begins a line with "=": the plain form never did.
            const qsizetype eq = text.indexOf('=', 1);
            if (eq > 0) {
                line.kind = Line::Key;
                line.escaped = true;
                line.name = decode(text.mid(1, eq - 1));
                line.valueStart = line.start + eq + 1;
            }
        } else if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            if (close > 0) {
                line.kind = Line::Section;
                line.name = QString::fromUtf8(trimmed.mid(1, close - 1)).trimmed();
            }
        } else if (!trimmed.startsWith(';')) {
            const qsizetype eq = text.indexOf('=');
            if (eq > 0) {
                line.kind = Line::Key;
                line.name = QString::fromUtf8(text.left(eq)).trimmed();
                line.valueStart = line.start + eq + 1;
            }
        }
        p.lines.append(line);
        pos = line.next;
    }
    return p;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the section header line, or -1.
qsizetype findSection(const Parsed& p, const QString& section) {
    for (qsizetype i = 0; i < p.lines.size(); ++i)
        if (p.lines[i].kind == Line::Section && sameName(p.lines[i].name, section))
            return i;
    return -1;
}

// Index of the key's line within the section that starts at `sectionLine`, or -1.
qsizetype findKey(const Parsed& p, qsizetype sectionLine, const QString& key) {
    for (qsizetype i = sectionLine + 1; i < p.lines.size() && p.lines[i].kind != Line::Section; ++i)
        if (p.lines[i].kind == Line::Key && sameName(p.lines[i].name, key))
            return i;
    return -1;
}

// The file's bytes, empty when nothing is there. False when something is there that cannot be read as a
// file; a FIFO or device is never opened, so it cannot stall a read.
bool readFile(const QString& path, QByteArray* bytes) {
    bytes->clear();
    QFile f;
    if (!OpenRegularFile(f, path, QIODevice::ReadOnly))
        return !QFileInfo::exists(path);
    *bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

Parsed load(const QString& path) {
    QByteArray bytes;
    readFile(path, &bytes);
    return parse(bytes);
}

[[noreturn]] void unableToWrite(const QString& path) {
    throw AppError(QStringLiteral("Unable to write to %1").arg(path));
}

// Any byte of the file that cannot be read would be lost by rewriting it, so such a file is not written.
Parsed loadForWrite(const QString& path) {
    QByteArray bytes;
    if (!readFile(path, &bytes))
        unableToWrite(path);
    return parse(bytes);
}

void save(const QString& path, const QByteArray& bytes) {
    // A new file, synced to disk and then renamed over the old one: a failed write or a power cut leaves
    // the old file or the new one, never half a file.
    ReplacingFile f(path, ReplacingFile::Durability::Synced);
    if (!f.open() || !WriteFully(f.file(), bytes.constData(), bytes.size()) || !f.commit())
        unableToWrite(path);
}

// One change of the file at `path` that touches `section`: the name is checked (a line break would split it
// into lines of its own and corrupt the file), the write lock is held from the read to the rename (another
// writer in between would put back what it read before), and `change` makes the new bytes from what was
// read, or gives nothing when the file stays as it is.
template <class Change> void changeFile(const QString& path, const QString& section, Change change) {
    if (!storable(section) || section.contains(QLatin1Char(']')))
        unableToWrite(path);
    const WriteLock lock(path);
    if (!lock.locked())
        unableToWrite(path);
    if (const std::optional<QByteArray> out = change(loadForWrite(path)))
        save(path, *out);
}

bool lookup(const QString& path, const QString& section, const QString& key, QString* value) {
    const Parsed p = load(path);
    const qsizetype s = findSection(p, section);
    if (s < 0)
        return false;
    const qsizetype k = findKey(p, s, key);
    if (k < 0)
        return false;
    const Line& l = p.lines[k];
    const QByteArray field = p.bytes.mid(l.valueStart, l.end - l.valueStart);
    *value = l.escaped ? decode(field) : QString::fromUtf8(field).trimmed();
    return true;
}

} // namespace

QString ProfileFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    QString value;
    return lookup(m_path, section, key, &value) ? value : def;
}

int ProfileFile::ReadInteger(const QString& section, const QString& key, int def) const {
    QString text;
    if (!lookup(m_path, section, key, &text))
        return def;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : def;
}

bool ProfileFile::SectionExists(const QString& section) const {
    return findSection(load(m_path), section) >= 0;
}

bool ProfileFile::ValueExists(const QString& section, const QString& key) const {
    QString value;
    return lookup(m_path, section, key, &value);
}

QStringList ProfileFile::Sections() const {
    QStringList names;
    for (const Line& l : load(m_path).lines)
        if (l.kind == Line::Section)
            names.append(l.name);
    return names;
}

void ProfileFile::WriteString(const QString& section, const QString& key, const QString& value) {
    changeFile(m_path, section, [&](const Parsed& p) -> std::optional<QByteArray> {
        const bool plain = plainKey(key) && plainValue(value);
        const QByteArray v = value.toUtf8();
        const QByteArray keyLine = plain ? key.toUtf8() + '=' + v : '=' + encode(key) + '=' + encode(value);
        QByteArray out = p.bytes;
        const qsizetype s = findSection(p, section);
        if (s < 0) {
            if (!out.isEmpty() && !out.endsWith('\n'))
                out += p.newline;
            out += '[' + section.toUtf8() + ']' + p.newline + keyLine + p.newline;
        } else if (const qsizetype k = findKey(p, s, key); k >= 0) {
            const Line& l = p.lines[k];
            if (plain && !l.escaped)
                out.replace(l.valueStart, l.end - l.valueStart, v); // the key keeps its spelling
            else
                out.replace(l.start, l.end - l.start, keyLine);
        } else {
            // After the section's last non-blank line.
            qsizetype last = s;
            for (qsizetype i = s + 1; i < p.lines.size() && p.lines[i].kind != Line::Section; ++i)
                if (p.lines[i].end > p.lines[i].start &&
                    !p.bytes.mid(p.lines[i].start, p.lines[i].end - p.lines[i].start).trimmed().isEmpty())
                    last = i;
            const Line& l = p.lines[last];
            QByteArray insert = keyLine + p.newline;
            if (l.next == l.end) // last line of the file without a line break
                insert.prepend(p.newline);
            out.insert(l.next, insert);
        }
        return out;
    });
}

void ProfileFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void ProfileFile::CreateSection(const QString& section) {
    changeFile(m_path, section, [&](const Parsed& p) -> std::optional<QByteArray> {
        if (findSection(p, section) >= 0)
            return std::nullopt;
        QByteArray out = p.bytes;
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += p.newline;
        return out + '[' + section.toUtf8() + ']' + p.newline;
    });
}
