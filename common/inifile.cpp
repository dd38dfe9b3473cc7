#include "common/inifile.h"

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStringList>
#include <QThread>

#include "common/appsettings.h"
#include "common/lockfiles.h"

namespace kv {

namespace {

constexpr int kMaxValueChars = 143;
constexpr QLatin1StringView kSettingsFileName("setupInfo.ini");

QString g_profile;

// A write takes milliseconds: a lock older than this is left by a holder that hangs, and is broken.
constexpr int kStaleLockMs = 10000;
constexpr int kLockWaitMs = 20000;

// One read-modify-write of the file at `path` at a time, between processes too (the main program and the
// manager share the settings file): each rewrites the whole file from what it read, so a write made meanwhile
// would be lost. The lock is a file beside it; one whose holder has ended (crashed too) is taken at once, as
// is one that names no holder.
class WriteLock {
public:
    explicit WriteLock(const QString& path) : lock_(path + QStringLiteral(".lock")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        lock_.setStaleLockTime(kStaleLockMs);
        // QLockFile's own wait sleeps 100 ms and longer between tries; the holder is done in a few
        QElapsedTimer waited;
        waited.start();
        while (!(held_ = lock_.tryLock(0)) && lock_.error() == QLockFile::LockFailedError &&
               waited.elapsed() < kLockWaitMs)
            if (!removedHolderlessLock(lock_)) QThread::msleep(2);
    }
    bool held() const { return held_; }

private:
    QLockFile lock_;
    bool held_ = false;
};

QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

bool isSection(const QString& line, QString* name) {
    QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']')) return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isKey(const QString& line, const QString& key, QString* value) {
    QString t = line.trimmed();
    if (t.startsWith(u';') || t.startsWith(u'#')) return false;
    int eq = t.indexOf(u'=');
    if (eq <= 0) return false;
    if (t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) return false;
    if (value) *value = t.mid(eq + 1).trimmed();
    return true;
}

// Puts `key=value` into `section` of `lines`: in place of the key, else after the section's last
// entry, else in a new section at the end.
void setEntry(QStringList& lines, const QString& section, const QString& key, const QString& value) {
    const QString entry = key + u'=' + value;
    int sectionAt = -1;
    int insertAt = -1;
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            if (inSection) break;
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) sectionAt = i, insertAt = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (isKey(lines[i], key, nullptr)) {
            lines[i] = entry;
            return;
        }
        if (!lines[i].trimmed().isEmpty()) insertAt = i + 1;
    }
    if (sectionAt < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << u'[' + section + u']' << entry;
    } else {
        lines.insert(insertAt, entry);
    }
}

QString entryOf(const QStringList& lines, const QString& section, const QString& key) {
    bool inSection = false;
    for (const QString& line : lines) {
        QString name;
        if (isSection(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && isKey(line, key, &value)) return value;
    }
    return {};
}

bool holdsSecret(const QStringList& lines) {
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        const int eq = t.indexOf(u'=');
        if (eq > 0 && !t.startsWith(u';') && !t.startsWith(u'#') &&
            isProtectedSecret(t.mid(eq + 1).trimmed()))
            return true;
    }
    return false;
}

// Replaces the file whole, so that a reader never sees half of it. The new file takes the old one's mode;
// one that holds a protected secret is the owner's alone, from its first byte, whichever write put it there.
bool saveLines(const QString& path, const QStringList& lines) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (holdsSecret(lines) && !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        f.cancelWriting();
        return false;
    }
    f.write((lines.join(u'\n') + u'\n').toUtf8());
    return f.commit();
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa = {};
    struct stat sb = {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Which value of a key both files hold is kept: that of the file written later. A file's modification time is
// that of its last write, whatever key that wrote; no time is kept per key, so the later file's value wins
// for every key both hold, and a key only one of them holds is kept, however old its file. An empty value is
// no value (GetIniS reads it as missing), so it never puts aside the other file's. On equal times `into`
// wins.
bool fromWrittenLater(const QString& from, const QString& into) {
    const QFileInfo f(from), i(into);
    return i.exists() && f.lastModified() > i.lastModified();
}

// The values of `from` taken into `into`, under the lock of `into`; then `from` is put aside under another
// name, so that it is read no more. When `into` cannot be written, `from` stays where it is. A process that
// finds `from` gone (another one took it over just before) does nothing.
void takeOver(const QString& from, const QString& into) {
    const WriteLock lock(into);
    if (!lock.held() || !QFileInfo::exists(from)) return;
    const bool fromWins = fromWrittenLater(from, into);
    QStringList target = readLines(into);
    QString section;
    bool changed = false;
    for (const QString& line : readLines(from)) {
        QString name;
        if (isSection(line, &name)) {
            section = name;
            continue;
        }
        const QString t = line.trimmed();
        const int eq = t.indexOf(u'=');
        if (section.isEmpty() || t.startsWith(u';') || t.startsWith(u'#') || eq <= 0) continue;
        const QString key = t.left(eq).trimmed(), value = t.mid(eq + 1).trimmed();
        const QString held = entryOf(target, section, key);
        if (value.isEmpty() || value == held || (!held.isEmpty() && !fromWins)) continue;
        setEntry(target, section, key, value);
        changed = true;
    }
    if (changed && !saveLines(into, target)) return;
    const QString aside = from + QStringLiteral(".old");
    QFile::remove(aside);
    QFile::rename(from, aside);
}

}  // namespace

QString IniFile::read(const QString& section, const QString& key) const {
    return entryOf(readLines(path_), section, key);
}

bool IniFile::write(const QString& section, const QString& key, const QString& value) const {
    const WriteLock lock(path_);
    if (!lock.held()) return false;
    QStringList lines = readLines(path_);
    setEntry(lines, section, key, value);
    return saveLines(path_, lines);
}

QString IniFile::readOrWrite(const QString& section, const QString& key, const QString& value,
                             bool* given) const {
    if (given) *given = false;
    const QString stored = read(section, key);
    if (!stored.isEmpty()) return stored;
    const WriteLock lock(path_);
    QStringList lines = readLines(path_);
    // another process may have written the key since it was read
    const QString now = entryOf(lines, section, key);
    if (!now.isEmpty()) return now;
    if (given) *given = true;
    if (lock.held()) {
        setEntry(lines, section, key, value);
        saveLines(path_, lines);
    }
    return value;
}

QString settingsFileIn(const QString& folder) {
    const QDir dir(folder);
    const QString main = dir.filePath(QString(kSettingsFileName));
    // name filters ignore letter case
    const QStringList names = dir.entryList({QString(kSettingsFileName)}, QDir::Files);
    for (const QString& name : names) {
        if (name == kSettingsFileName) continue;
        // on a file system that ignores case both names are the one file
        const QString other = dir.filePath(name);
        if (!sameFile(other, main)) takeOver(other, main);
    }
    return main;
}

void setAppProfileName(const QString& path) { g_profile = path; }

QString AppProfileName() { return g_profile; }

QString GetIniS(const QString& section, const QString& key, const QString& def) {
    return GetIniS(IniFile(AppProfileName()), section, key, def);
}

QString GetIniS(const IniFile& ini, const QString& section, const QString& key, const QString& def) {
    bool given = false;
    const QString v = ini.readOrWrite(section, key, def, &given);
    return given ? v : v.left(kMaxValueChars);
}

void SetIniS(const QString& section, const QString& key, const QString& value) {
    IniFile(AppProfileName()).write(section, key, value);
}

}  // namespace kv
