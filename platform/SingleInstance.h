#pragma once

#include <QString>

/// A named lock held for the life of the process: a lock file of that name in the runtime folder, locked
/// with flock(2). The kernel drops the lock when its holder dies, so a dead process's lock does not count.
class NamedMutex {
public:
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    /// True when another live process holds the name.
    bool AlreadyExists() const { return m_alreadyExists; }

private:
    int m_fd = -1;
    bool m_alreadyExists = false;
};
