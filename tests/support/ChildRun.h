#pragma once
// Runs a piece of a test in a forked child, so that a hang, a crash or runaway memory fails that one case
// instead of stalling or exhausting the whole run; and the bits of hostile files the cases need.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildLimits {
    unsigned seconds = 20;       // a child still running after this long hangs, and is ended
    qint64 extraMemoryBytes = 0; // address space beyond what the process maps now; 0: no limit
    qint64 fileSizeBytes = -1;   // largest file the child may write, as on a full disk; -1: no limit
    bool asOtherUser = false;    // when run as root, run as "nobody" so that file permissions count
};

/// The exit code that `body` returns in a forked child under `limits`; -1 when the child was killed (a
/// crash, a hang ended by the time limit, memory exhausted) and 98 when `body` threw.
inline int runInChild(const std::function<int()>& body, const ChildLimits& limits = {}) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGALRM, SIG_DFL);
        ::alarm(limits.seconds);
        if (limits.extraMemoryBytes > 0) {
            long pages = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(f);
            }
            const rlim_t bytes =
                rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + rlim_t(limits.extraMemoryBytes);
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        if (limits.fileSizeBytes >= 0) {
            std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails as on a full disk
            const rlimit limit{rlim_t(limits.fileSizeBytes), rlim_t(limits.fileSizeBytes)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (limits.asOtherUser && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(97);
        int code = 98;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Makes a FIFO at `path`: opening it to read blocks until a writer comes.
inline bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
}

inline bool makeHardLink(const QString& existing, const QString& link) {
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()) == 0;
}

inline bool isFifo(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

/// Lets another user reach `folder` and make files in it: the folders above it up to `root` become
/// passable, the folder itself open to all.
inline bool letOtherUsersIn(const QString& root, const QString& folder) {
    for (QString dir = QFileInfo(folder).absolutePath(); dir.startsWith(root);
         dir = QFileInfo(dir).absolutePath())
        if (::chmod(QFile::encodeName(dir).constData(), 0755) != 0 || dir == root)
            break;
    return ::chmod(QFile::encodeName(folder).constData(), 0777) == 0;
}
