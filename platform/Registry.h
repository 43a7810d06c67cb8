#pragma once

#include <QString>

/// The per-user registry: HKEY_CURRENT_USER and HKEY_CLASSES_ROOT, each kept as a profile-format file under
/// the user's config folder (velmora/registry). A key path is a section; key paths and value names match
/// without regard to letter case. The default value of a key has the empty name.
class Registry {
public:
    enum class Root { CurrentUser, ClassesRoot };

    explicit Registry(Root root = Root::CurrentUser) : m_root(root) {}

    Root RootKey() const { return m_root; }
    void SetRootKey(Root root) { m_root = root; }

    /// Opens `key` (backslash-separated, a leading backslash ignored). Without `canCreate` a missing key
    /// gives false; with it the key is made. A key that cannot be made raises AppError.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey();
    bool KeyExists(const QString& key) const;
    const QString& CurrentPath() const { return m_key; }

    bool ValueExists(const QString& name) const;
    /// A missing value reads as "". A value that is not text raises AppError "Invalid data type for
    /// '<name>'".
    QString ReadString(const QString& name) const;
    /// Raises AppError "Failed to set data for '<name>'" when no key is open or the store cannot be written.
    void WriteString(const QString& name, const QString& value);
    /// Integers are kept as a second data type, so reading one as text is an error, as on Windows.
    void WriteInteger(const QString& name, int value);
    int ReadInteger(const QString& name) const;

    /// The folder the stores live in.
    static QString storeFolder();

private:
    QString storeFile() const;
    QString raw(const QString& name) const;
    void writeRaw(const QString& name, const QString& stored);

    Root m_root;
    QString m_key;
    bool m_open = false;
};
