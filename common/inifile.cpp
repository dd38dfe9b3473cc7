#include "common/inifile.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace kv {

namespace {

constexpr int kMaxValueChars = 143;
constexpr QLatin1StringView kSettingsFileName("setupInfo.ini");

QString g_profile;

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

bool saveLines(const QString& path, const QStringList& lines) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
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

// The values of `from` that `into` lacks (missing or empty, as GetIniS reads them) written into it;
// then `from` is put aside under another name, so that it is read no more. When `into` cannot be
// written, `from` stays where it is.
void takeOver(const QString& from, const QString& into) {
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
        if (value.isEmpty() || !entryOf(target, section, key).isEmpty()) continue;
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
    QStringList lines = readLines(path_);
    setEntry(lines, section, key, value);
    return saveLines(path_, lines);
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
    QString v = ini.read(section, key);
    if (v.isEmpty()) {
        ini.write(section, key, def);
        return def;
    }
    return v.left(kMaxValueChars);
}

void SetIniS(const QString& section, const QString& key, const QString& value) {
    IniFile(AppProfileName()).write(section, key, value);
}

}  // namespace kv
