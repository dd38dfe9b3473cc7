#pragma once

#include <QString>

namespace kv {

// Small private-profile file: "[section]" headers and "key=value" lines, UTF-8.
// Section and key names compare case-insensitively; the rest of the file is kept as it was.
class IniFile {
public:
    explicit IniFile(QString path) : path_(std::move(path)) {}
    // Missing file, section or key give an empty text.
    QString read(const QString& section, const QString& key) const;
    // Creates the file, section or key as needed. False when the file cannot be written.
    // Writes of one file are serialised between processes, and each replaces the file whole; a file
    // that holds a protected secret is written readable by its owner only.
    bool write(const QString& section, const QString& key, const QString& value) const;
    // The value of `key`; when it is missing or empty, `value` is written there and returned (`*given`),
    // unless another process has written the key meanwhile.
    QString readOrWrite(const QString& section, const QString& key, const QString& value,
                        bool* given = nullptr) const;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The settings file of the program whose data folder is `folder`: setupInfo.ini there. On Linux a
// name that differs only in letter case (SetupInfo.ini, written by earlier releases) is another file:
// its values are taken over (where both files hold a key, the value of the file written later), and
// it is renamed to <name>.old so that no one reads it again; once, also when two programs start at once.
QString settingsFileIn(const QString& folder);

// The current settings file of this program (set once the program folder is known).
void setAppProfileName(const QString& path);
QString AppProfileName();

// Reads `key`; a missing or empty value writes `def` back and returns it.
// At most 143 characters of a stored value are seen.
QString GetIniS(const QString& section, const QString& key, const QString& def);
// The same for a given file, leaving the program's settings file as it is.
QString GetIniS(const IniFile& ini, const QString& section, const QString& key, const QString& def);
void SetIniS(const QString& section, const QString& key, const QString& value);

}  // namespace kv
