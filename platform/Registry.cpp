/*
 * Keeps each registry root in its own profile-format file: a key path is a section, and each value
 * is a line whose text begins with a type tag. Key paths are made uniform by normalKey before any
 * lookup, and value names pass through storedName, so the default value and names that begin with
 * "=" never collide. A Registry object remembers only the open key path: OpenKey sets it, CloseKey
 * clears it, and raw and writeRaw open the file anew on each call. A failed write in ProfileFile
 * is raised again as an AppError that names the value.
 */
#include "platform/Registry.h"

#include "platform/Errors.h"
#include "platform/ProfileFile.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Example: "/Software//Vel/" becomes "\Software\\Vel\" and then "Software\\Vel"; only the outer
// separators are dropped, and a doubled inner one stays.
QString normalKey(QString key) {
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (key.startsWith(QLatin1Char('\\')))
        key.remove(0, 1);
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key;
}

// The default value has the empty name and is kept as "@", as stores already written hold it. A value
// really named "@" therefore goes under "=@", and a name that begins with "=" gets one "=" more, so that no
// two names meet; no store written before holds a name that begins with "=".
QString storedName(const QString& name) {
    // Example: "" becomes "@", "@" becomes "=@", "=x" becomes "==x", and every other name is kept
    // as it is.
    if (name.isEmpty())
        return QStringLiteral("@");
    if (name == QLatin1String("@") || name.startsWith(QLatin1Char('=')))
        return QLatin1Char('=') + name;
    return name;
}

const QString kText = QStringLiteral("sz:");
const QString kDword = QStringLiteral("dword:");

// Values may hold any character; line breaks and '%' are escaped so each value stays on its line.
QString escape(const QString& v) {
    QString out;
    for (QChar c : v) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("%0A");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("%0D");
        else
            out += c;
    }
    return out;
}

QString unescape(const QString& v) {
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        // A '%' needs two characters after it to be decoded, so a '%' at the end stays literal.
        // Example: "a%0Ab" becomes "a", a line break, "b".
        if (v[i] == QLatin1Char('%') && i + 2 < v.size()) {
            bool ok = false;
            const int code = v.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += v[i];
    }
    return out;
}

} // namespace

QString Registry::storeFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/velmora/registry/");
}

QString Registry::storeFile() const {
    return storeFolder() + (m_root == Root::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER.reg")
                                                        : QStringLiteral("HKEY_CLASSES_ROOT.reg"));
}

bool Registry::KeyExists(const QString& key) const {
    const QString k = normalKey(key);
    // The empty path is the root itself, which always exists.
    if (k.isEmpty())
        return true;
    // Every Windows user profile has these; the programs open them without creating them.
    static const QStringList builtIn{QStringLiteral("Control Panel"),
                                     QStringLiteral("Control Panel\\Desktop"), QStringLiteral("Software")};
    if (m_root == Root::CurrentUser && builtIn.contains(k, Qt::CaseInsensitive))
        return true;
    // A key also exists when only a deeper key was made, so a section "Software\\Vel\\Sub" makes
    // "Software\\Vel" exist. The trailing backslash stops "Software\\Velx" from matching.
    const QString prefix = k + QLatin1Char('\\');
    for (const QString& s : ProfileFile(storeFile()).Sections())
        if (s.compare(k, Qt::CaseInsensitive) == 0 || s.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

bool Registry::OpenKey(const QString& key, bool canCreate) {
    // Closing first means a failed open leaves no key open, whether it returns false or throws.
    CloseKey();
    const QString k = normalKey(key);
    if (!KeyExists(k)) {
        if (!canCreate)
            return false;
        // The store's folder is made before the key's section is written into its file.
        if (!QDir().mkpath(storeFolder()))
            throw AppError(QStringLiteral("Failed to create key %1").arg(key));
        try {
            ProfileFile(storeFile()).CreateSection(k);
        } catch (const AppError&) {
            throw AppError(QStringLiteral("Failed to create key %1").arg(key));
        }
    }
    m_key = k;
    m_open = true;
    return true;
}

void Registry::CloseKey() {
    m_key.clear();
    m_open = false;
}

QString Registry::raw(const QString& name) const {
    if (!m_open)
        return QString();
    return ProfileFile(storeFile()).ReadString(m_key, storedName(name));
}

bool Registry::ValueExists(const QString& name) const {
    return m_open && ProfileFile(storeFile()).ValueExists(m_key, storedName(name));
}

QString Registry::ReadString(const QString& name) const {
    // This check makes a missing value read as "". ReadInteger has no such check: a missing value
    // or a closed key gives "" from raw, which fails the dword test and raises.
    if (!ValueExists(name))
        return QString();
    const QString stored = raw(name);
    if (!stored.startsWith(kText))
        throw AppError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return unescape(stored.mid(kText.size()));
}

int Registry::ReadInteger(const QString& name) const {
    const QString stored = raw(name);
    bool ok = false;
    // Example: "dword:42" gives 42. The prefix is tested after parsing, and both tests must pass.
    const int v = stored.mid(kDword.size()).toInt(&ok);
    if (!stored.startsWith(kDword) || !ok)
        throw AppError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v;
}

void Registry::writeRaw(const QString& name, const QString& stored) {
    if (!m_open)
        throw AppError(QStringLiteral("Failed to set data for '%1'").arg(name));
    // Any AppError from the write is raised again in the same wording as the no-open-key case.
    try {
        QDir().mkpath(storeFolder());
        ProfileFile(storeFile()).WriteString(m_key, storedName(name), stored);
    } catch (const AppError&) {
        throw AppError(QStringLiteral("Failed to set data for '%1'").arg(name));
    }
}

void Registry::WriteString(const QString& name, const QString& value) {
    // Example: "a\nb" is stored as "sz:a%0Ab".
    writeRaw(name, kText + escape(value));
}

void Registry::WriteInteger(const QString& name, int value) {
    writeRaw(name, kDword + QString::number(value));
}
