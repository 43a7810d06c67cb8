/*
 * Reads and writes string keys of the GNOME background schema by running the gsettings program and
 * waiting for it to finish. Every call first checks XDG_CURRENT_DESKTOP and looks up gsettings on
 * PATH, so off GNOME nothing runs. Values are put into gsettings' quoted form on the way in. They
 * are unquoted from its printed form on the way out.
 */
#include "platform/GnomeBackground.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace GnomeBackground {
namespace {
const QString kSchema = QStringLiteral("org.gnome.desktop.background");

bool isGnomeDesktop() {
    // The variable may list several names split by colons, such as "ubuntu:GNOME"; GNOME counts in
    // any letter case.
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops)
        if (desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The gsettings program where the desktop is GNOME's; "" elsewhere.
QString settingsProgram() {
    return isGnomeDesktop() ? QStandardPaths::findExecutable(QStringLiteral("gsettings")) : QString();
}

// One run of gsettings; its output, or nothing when it failed. It may not hang the program.
std::optional<QByteArray> run(const QStringList& arguments) {
    const QString gsettings = settingsProgram();
    if (gsettings.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(gsettings, arguments);
    // After 5 seconds the process is killed and waited on briefly so that it is reaped; the call
    // then gives nothing.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // A crash, or a non-zero exit such as gsettings gives for an unknown key, counts as failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// A string as gsettings prints it: in single or double quotes, with backslash escapes.
QString fromPrintedString(const QByteArray& printed) {
    const QString text = QString::fromUtf8(printed).trimmed();
    // Text not wrapped in a matching pair of quotes is returned trimmed but otherwise unchanged.
    if (text.size() < 2 || (text.front() != QLatin1Char('\'') && text.front() != QLatin1Char('"')) ||
        text.back() != text.front())
        return text;
    QString value;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        const QChar c = text.at(i);
        // A backslash just before the closing quote has nothing to escape, so it is kept as is.
        if (c != QLatin1Char('\\') || i + 1 >= text.size() - 1) {
            value += c;
            continue;
        }
        const QChar e = text.at(++i);
        static const QString kFrom = QStringLiteral("abfnrtv"), kTo = QStringLiteral("\a\b\f\n\r\t\v");
        const qsizetype control = kFrom.indexOf(e);
        const int digits = e == QLatin1Char('u') ? 4 : e == QLatin1Char('U') ? 8 : 0;
        if (control >= 0) {
            value += kTo.at(control);
        } else if (digits > 0 && i + digits < text.size() - 1) {
            const char32_t code = text.mid(i + 1, digits).toUInt(nullptr, 16);
            value += QString::fromUcs4(&code, 1);
            i += digits;
        } else {
            value += e;
        }
    }
    return value;
}

// A string as gsettings takes it: quoted, so that no value is read as another kind.
QString toPrintedString(const QString& value) {
    QString text = value;
    // Backslashes are doubled before quotes are escaped; in the other order, each quote's new
    // backslash would be doubled too. For example, it's becomes 'it\'s'.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}
} // namespace

bool Available() {
    return !settingsProgram().isEmpty();
}

std::optional<QString> Get(const QString& key) {
    const std::optional<QByteArray> printed = run({QStringLiteral("get"), kSchema, key});
    return printed ? std::optional<QString>(fromPrintedString(*printed)) : std::nullopt;
}

void Set(const QString& key, const QString& value) {
    run({QStringLiteral("set"), kSchema, key, toPrintedString(value)});
}

QString FileUri(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}
} // namespace GnomeBackground
