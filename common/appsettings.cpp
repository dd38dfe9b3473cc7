/*
 * Reads and writes per-user settings, picks the data folder and encrypts secrets before they go
 * into a settings file. SetIniSecret sends the plain text through protectSecret, and GetIniSecret
 * reverses that through unprotectSecret; both get their key from secretKey, which keeps it in a
 * file under dataFolder(). That folder can itself come from a setting, so a redirected settings
 * root changes where the key is looked for. The key is not cached: each use reads it from disk
 * again.
 */
#include "common/appsettings.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "common/inifile.h"

namespace kv {

std::unique_ptr<QSettings> appSettings(const QString& appName) {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kOrganization), appName);
}

namespace {

// Makes `path` readable and writable by its owner only, creating it empty so when it is missing.
void keepOwnerOnly(const QString& path) {
    if (path.isEmpty()) return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Without O_TRUNC an existing file keeps its content, and O_NOFOLLOW makes the open fail on a
    // symbolic link. The mode given here counts just for a file being created, so fchmod sets it
    // again for one that already existed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return;
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
}

}  // namespace

std::unique_ptr<QSettings> privateAppSettings(const QString& appName) {
    // The first settings object serves to give the file name; the returned one is built after the
    // mode is set.
    keepOwnerOnly(appSettings(appName)->fileName());
    return appSettings(appName);
}

QString getAppSetting(const QString& app, const QString& section, const QString& key, const QString& def) {
    auto s = appSettings(app);
    return s->value(section + u'/' + key, def).toString();
}

void saveAppSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    auto s = appSettings(app);
    s->setValue(section + u'/' + key, value);
    s->sync();
}

// QSettings::setPath does not affect objects that already exist, so call this before opening any
// settings.
void setAppSettingsRoot(const QString& folder) {
    QDir().mkpath(folder);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString dataFolder() {
    QString env = qEnvironmentVariable("VUSK_DATA_DIR");
    QString dir = env;
    if (dir.isEmpty())
        dir = getAppSetting(QStringLiteral("Vusk"), QStringLiteral("Paths"), QStringLiteral("DataFolder"));
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/Tovrel/Vusk");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// Moves no files. The key is looked up in the current data folder, so secrets stored earlier open
// after a change just when their .kvsecret is there too. VUSK_DATA_DIR still wins over the value
// saved here.
void setDataFolder(const QString& folder) {
    saveAppSetting(QStringLiteral("Vusk"), QStringLiteral("Paths"), QStringLiteral("DataFolder"), folder);
}

namespace {

enum class KeyFile { Found, Missing, Damaged, Unreadable };

KeyFile readKey(const QString& path, QByteArray* key) {
    QFile f(path);
    if (!f.exists()) return KeyFile::Missing;
    if (!f.open(QIODevice::ReadOnly)) return KeyFile::Unreadable;
    *key = f.read(crypto_secretbox_KEYBYTES + 1);
    // The read asks for one byte more than a key, so a file longer than 32 bytes gives 33 and
    // counts as damaged instead of being cut to a plausible key.
    if (key->size() == int(crypto_secretbox_KEYBYTES)) return KeyFile::Found;
    sodium_memzero(key->data(), key->size());
    key->clear();
    return KeyFile::Damaged;
}

bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Puts a new key in place, private from its first byte: written to a fresh owner-only file in the
// same folder, synced, then moved over `path`. Without `replace`, a key already there (another
// session's, made meanwhile) stays and false is returned.
bool writeKey(const QString& path, const QByteArray& key, bool replace) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + QByteArrayLiteral(".XXXXXX");
    // mkostemp replaces the X's inside `temp` itself, so the calls below use the real name.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key) && ::fsync(fd) == 0;
    // close() stands first so that the descriptor is closed even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = replace ? ::rename(temp.constData(), target.constData()) == 0
                     : ::link(temp.constData(), target.constData()) == 0;
    // link leaves the file under two names, so the temporary one goes on success too; a successful
    // rename has already removed it.
    if (!ok || !replace) ::unlink(temp.constData());
    if (ok) {
        const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return ok;
}

QByteArray secretKey() {
    if (sodium_init() < 0) return {};
    const QString path = dataFolder() + QStringLiteral("/.kvsecret");
    QByteArray k;
    const KeyFile state = readKey(path, &k);
    if (state == KeyFile::Found) return k;
    if (state == KeyFile::Unreadable) return {};  // not ours to replace
    k = QByteArray(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(k.data()));
    // A missing key is put in place through link, which fails if another session got there first.
    // This session then wipes its own key and reads the one in place, so both encrypt with the
    // same key.
    if (writeKey(path, k, state == KeyFile::Damaged)) return k;
    sodium_memzero(k.data(), k.size());
    k.clear();
    return readKey(path, &k) == KeyFile::Found ? k : QByteArray();
}

constexpr QLatin1StringView kPrefix("enc1:");

}  // namespace

QString protectSecret(const QString& plain) {
    if (plain.isEmpty()) return {};
    QByteArray key = secretKey();
    if (key.isEmpty()) return {};
    QByteArray msg = plain.toUtf8();
    // Holds the nonce, the tag and the ciphertext, in that order. A 10-byte password gives 24 + 16
    // + 10 = 50 bytes, which is 68 characters of Base64 and 73 with the prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + msg.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A fresh nonce for each call: secretbox must not see one twice under the same key. Equal
    // passwords therefore give different stored texts.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(msg.constData()), msg.size(), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(msg.data(), msg.size());
    return kPrefix + QString::fromLatin1(out.toBase64());
}

bool isProtectedSecret(const QString& stored) { return stored.startsWith(kPrefix); }

QString unprotectSecret(const QString& stored) {
    if (!stored.startsWith(kPrefix)) return {};
    QByteArray key = secretKey();
    QByteArray in = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // Input under 40 bytes cannot hold a nonce and a tag, and the message size computed below
    // would be negative.
    if (key.isEmpty() || in.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(in.constData());
    QByteArray msg(in.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    // Non-zero means another key or altered bytes; the caller gets an empty string, as for a value
    // without the prefix.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(msg.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   in.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return {};
    return QString::fromUtf8(msg);
}

QString GetIniSecret(const QString& section, const QString& key) {
    return unprotectSecret(IniFile(AppProfileName()).readOrWrite(section, key, QString()));
}

void SetIniSecret(const QString& section, const QString& key, const QString& plain) {
    keepOwnerOnly(AppProfileName());
    IniFile(AppProfileName()).write(section, key, plain.isEmpty() ? QString() : protectSecret(plain));
}

}  // namespace kv
