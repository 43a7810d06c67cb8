/*
 * Writes a program's desktop entry and makes it the user's default opener for file types.
 * EntryText builds the entry's text: the program path is quoted for the Exec key, and its values
 * are then escaped. Register writes that text in one piece through ReplacingFile, and only then
 * names the entry in both mimeapps.list sections through ProfileFile. A failure at any step makes
 * Register return false.
 */
#include "platform/DesktopAssociation.h"

#include "platform/FileSystem.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QStandardPaths>

namespace DesktopAssociation {
namespace {
const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");

// Escapes of the entry format's string values, applied after the Exec key's own quoting.
QString escapeValue(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Puts `entry` first in a ";"-separated list of desktop entries, once.
QString withEntryFirst(const QString& list, const QString& entry) {
    QStringList entries{entry};
    for (const QString& e : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (e.trimmed() != entry)
            entries.append(e.trimmed());
    return entries.join(QLatin1Char(';')) + QLatin1Char(';');
}

bool writeWhole(const QString& path, const QByteArray& bytes) {
    // ReplacingFile writes a temporary file and renames it over the path only on commit, so a
    // failed write leaves any earlier entry as it was.
    ReplacingFile file(path);
    return file.open() && file.file().write(bytes) == bytes.size() && file.commit();
}
} // namespace

QString QuoteExecArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        // Example: the path /x/50%$ becomes "/x/50%%\$". Escaping then doubles the added backslash
        // in the written file.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%'); // a literal percent sign is doubled
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString EntryText(const QString& programPath, const QString& name, const QString& comment,
                  const QStringList& mimeTypes) {
    // The Exec value is quoted before it is escaped, so each backslash the quoting adds is written
    // as two. The mime types go in unescaped.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Comment=%2\n"
                          "Exec=%3 %f\n"
                          "MimeType=%4;\n"
                          "Terminal=false\n"
                          "Categories=AudioVideo;Player;\n")
        .arg(escapeValue(name), escapeValue(comment), escapeValue(QuoteExecArgument(programPath)),
             mimeTypes.join(QLatin1Char(';')));
}

QString ApplicationsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications");
}

QString MimeAppsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

bool Register(const QString& entryFileName, const QString& programPath, const QString& name,
              const QString& comment, const QStringList& mimeTypes) {
    const QString folder = ApplicationsFolder();
    if (!QDir().mkpath(folder) || !writeWhole(folder + QLatin1Char('/') + entryFileName,
                                              EntryText(programPath, name, comment, mimeTypes).toUtf8()))
        return false;
    // The entry is already written when this fails and stays in place.
    if (!QDir().mkpath(QFileInfo(MimeAppsPath()).absolutePath()))
        return false;
    // A std::exception from reading or writing the list makes Register return false. Types handled
    // before it keep what was written for them.
    try {
        ProfileFile list(MimeAppsPath());
        for (const QString& type : mimeTypes) {
            // The default line is overwritten, while the added line keeps its other entries behind
            // this one.
            list.WriteString(kDefaults, type, entryFileName);
            list.WriteString(kAdded, type, withEntryFirst(list.ReadString(kAdded, type), entryFileName));
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
} // namespace DesktopAssociation
