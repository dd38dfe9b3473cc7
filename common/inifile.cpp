#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace kv {

namespace {

constexpr int kMaxValueChars = 143;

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

}  // namespace

QString IniFile::read(const QString& section, const QString& key) const {
    const QStringList lines = readLines(path_);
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

bool IniFile::write(const QString& section, const QString& key, const QString& value) const {
    QStringList lines = readLines(path_);
    const QString entry = key + u'=' + value;
    int sectionAt = -1;
    int insertAt = -1;
    bool inSection = false;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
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
            done = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionAt < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
            lines << u'[' + section + u']' << entry;
        } else {
            lines.insert(insertAt, entry);
        }
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write((lines.join(u'\n') + u'\n').toUtf8());
    return f.commit();
}

void setAppProfileName(const QString& path) { g_profile = path; }

QString AppProfileName() { return g_profile; }

QString GetIniS(const QString& section, const QString& key, const QString& def) {
    IniFile ini(AppProfileName());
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
