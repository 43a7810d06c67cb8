#pragma once

#include <QString>
#include <QStringList>

/// A settings file in the Windows profile (INI) format. Every call opens, reads or writes, and closes the
/// file, so nothing is kept between calls. Section and key names match without regard to letter case.
/// A write changes only its own line (or appends the key at the end of its section, or the section at the
/// end of the file); every other byte of the file stays as it was. The file is replaced atomically and synced
/// to disk; a failed write leaves it as it was. Writers of several processes take turns (WriteLock), so
/// none loses another's change; readers always see one whole file.
class ProfileFile {
public:
    explicit ProfileFile(QString path) : m_path(std::move(path)) {}

    const QString& fileName() const { return m_path; }

    /// The value, or `def` when the file, section or key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
    /// The value as a whole decimal number; `def` when missing or not a whole number.
    int ReadInteger(const QString& section, const QString& key, int def = 0) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    /// Section names in file order.
    QStringList Sections() const;

    /// Any key and any value are stored and read back unchanged (line breaks, blanks at either end, "=",
    /// a leading "[" or ";" included); such a key line is escaped. Raises AppError "Unable to write to
    /// <path>" when the write cannot be done, or when the section name holds "]" or a line break.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    /// Makes the section (empty) when it is missing. Raises like WriteString.
    void CreateSection(const QString& section);

private:
    QString m_path;
};
