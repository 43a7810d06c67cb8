#include "platform/SystemFolders.h"

#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <QFileInfo>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString g_appFolderOverride;
OsVersion g_osVersion;
bool g_osVersionSet = false;

QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
} // namespace

QString TempFolder() {
    // Qt gives "" for a TMPDIR that names no folder: the files would then be made in "/".
    const QString folder = QDir::tempPath();
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    if (folder.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        ::access(name.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("/tmp/");
    return withSlash(folder);
}

namespace {
// What a temporary copy's name holds between its number and the process id: no one names a file so.
constexpr char kTempMarker[] = ".velmora~";

// The process id of a name "<3 characters><1 to 4 hex digits>.velmora~<pid>.tmp", or 0 for any other name.
pid_t tempFileWriter(const char* name) {
    const size_t length = std::strlen(name);
    if (length < 3 + 1 + sizeof kTempMarker - 1 + 1 + 4 || std::strcmp(name + length - 4, ".tmp") != 0)
        return 0;
    const char* p = name + 3;
    int digits = 0;
    while (std::isxdigit(uchar(p[digits])) && !std::islower(uchar(p[digits])))
        ++digits;
    if (digits < 1 || digits > 4 || std::strncmp(p + digits, kTempMarker, sizeof kTempMarker - 1) != 0)
        return 0;
    const char* pid = p + digits + sizeof kTempMarker - 1;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(pid, &end, 10);
    if (*pid < '1' || *pid > '9' || errno != 0 || value > INT_MAX || std::strcmp(end, ".tmp") != 0)
        return 0;
    return pid_t(value);
}
} // namespace

QString GetTempFileName(const QString& folder, const QString& prefix) {
    const QString dir = withSlash(folder);
    const QString tail = QLatin1String(kTempMarker) + QString::number(::getpid()) + QStringLiteral(".tmp");
    // Start from a value that differs between processes and calls, then take the first free name.
    static quint32 counter = quint32(QDateTime::currentMSecsSinceEpoch()) ^ quint32(getpid() << 8);
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        const quint32 n = (counter++ & 0xFFFF);
        if (n == 0)
            continue;
        const QString path = dir + prefix.left(3) + QString::number(n, 16).toUpper() + tail;
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

void RemoveLeftoverTempFiles(const QString& folder) {
    RemoveFilesOfGoneWriters(folder, [](const char* name) { return qint64(tempFileWriter(name)); });
}

void TemporaryCopy::Hold(const QString& path) {
    if (path == m_path)
        return;
    if (!m_path.isEmpty())
        ::unlink(QFile::encodeName(m_path).constData());
    m_path = path;
}

QString SystemFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/velmora/system");
    QDir().mkpath(folder);
    return folder;
}

QString ProgramFolder() {
    if (!g_appFolderOverride.isEmpty())
        return withSlash(g_appFolderOverride);
    return withSlash(QCoreApplication::applicationDirPath());
}

namespace {
const char kSelf[] = "/proc/self/exe";

// Where a command of a bare name was found: the first file in the folders of PATH that may be run, as the
// shell looks (an empty entry is the current folder, no PATH the system's default).
QString foundOnPath(const QString& name) {
    const QByteArray path = qEnvironmentVariableIsSet("PATH") ? qgetenv("PATH") : QByteArray("/bin:/usr/bin");
    for (const QByteArray& folder : path.split(':')) {
        const QByteArray candidate =
            (folder.isEmpty() ? QByteArray(".") : folder) + '/' + QFile::encodeName(name);
        struct stat st {};
        if (::stat(candidate.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.constData(), X_OK) == 0)
            return QFile::decodeName(candidate);
    }
    return QString();
}
} // namespace

QString OwnProgramPath() {
    // The command's own name: a link the user started the program through stays that link's name, and so
    // does the link that a bare name found on PATH.
    const QStringList arguments = QCoreApplication::arguments();
    QString started = arguments.isEmpty() ? QString() : arguments.constFirst();
    if (!started.isEmpty() && !started.contains(QLatin1Char('/')))
        started = foundOnPath(started);
    if (!started.isEmpty()) {
        struct stat a {
        }, b{};
        const QString absolute = QFileInfo(started).absoluteFilePath();
        if (::stat(QFile::encodeName(absolute).constData(), &a) == 0 && ::stat(kSelf, &b) == 0 &&
            a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return absolute;
    }
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(kSelf, target.data(), size_t(target.size()));
    if (length <= 0)
        return QCoreApplication::applicationFilePath();
    target.truncate(length);
    if (target.endsWith(" (deleted)"))
        target.chop(10);
    return QFile::decodeName(target);
}

namespace {
// A folder of this user's that no one else may enter or change, and no link.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}
} // namespace

QString RuntimeFolder() {
    // Qt's own fallback for a missing XDG_RUNTIME_DIR follows an unusable TMPDIR into "/" and makes a folder
    // there; this one stays in the temporary folder, which is never "/".
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        return QFile::decodeName(runtime);
    const QByteArray own =
        QFile::encodeName(TempFolder() + QStringLiteral("velmora-") + QString::number(::geteuid()));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(own) ? QFile::decodeName(own) : QString();
}

void UseSafeTempAndRuntimeFolders() {
    const QString temp = TempFolder();
    if (temp != withSlash(QDir::tempPath()))
        qputenv("TMPDIR", QFile::encodeName(temp.chopped(1)));
    const QString runtime = RuntimeFolder();
    if (!runtime.isEmpty() && qgetenv("XDG_RUNTIME_DIR") != QFile::encodeName(runtime))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

QString OwnProgramFile() {
    if (::access(kSelf, R_OK) == 0)
        return QString::fromLatin1(kSelf);
    return QCoreApplication::applicationFilePath();
}

QString OwnProgramName() {
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(kSelf, target.data(), size_t(target.size()));
    if (length <= 0)
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    target.truncate(length);
    // A program replaced while it runs (an update) still goes by its name.
    if (target.endsWith(" (deleted)"))
        target.chop(10);
    return QFile::decodeName(target.mid(target.lastIndexOf('/') + 1));
}

QString AppFolderFor(const QString& programFolder) {
    // Writing is tried rather than read off the permissions, which say nothing of read-only mounts.
    QTemporaryFile probe(withSlash(programFolder) + QStringLiteral(".velmora-XXXXXX"));
    if (probe.open())
        return withSlash(programFolder);
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/velmora/");
    QDir().mkpath(folder);
    return folder;
}

QString AppFolder() {
    if (!g_appFolderOverride.isEmpty())
        return withSlash(g_appFolderOverride);
    static const QString folder = AppFolderFor(ProgramFolder());
    return folder;
}

void SetAppFolderForTests(const QString& folder) {
    g_appFolderOverride = folder;
}

OsVersion GetOsVersion() {
    return g_osVersionSet ? g_osVersion : OsVersion{};
}

void SetOsVersionForTests(OsVersion version) {
    g_osVersion = version;
    g_osVersionSet = true;
}
