#include "appsettings.h"

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "inifile.h"

namespace kv {

std::unique_ptr<QSettings> appSettings(const QString& appName) {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kOrganization), appName);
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

void setDataFolder(const QString& folder) {
    saveAppSetting(QStringLiteral("Vusk"), QStringLiteral("Paths"), QStringLiteral("DataFolder"), folder);
}

namespace {

QByteArray secretKey() {
    if (sodium_init() < 0) return {};
    QString path = dataFolder() + QStringLiteral("/.kvsecret");
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray k = f.readAll();
        if (k.size() == crypto_secretbox_KEYBYTES) return k;
        f.close();
    }
    QByteArray k(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(k.data()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(k);
    return k;
}

constexpr QLatin1StringView kPrefix("enc1:");

}  // namespace

QString protectSecret(const QString& plain) {
    if (plain.isEmpty()) return {};
    QByteArray key = secretKey();
    if (key.isEmpty()) return {};
    QByteArray msg = plain.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + msg.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(msg.constData()), msg.size(), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(msg.data(), msg.size());
    return kPrefix + QString::fromLatin1(out.toBase64());
}

QString unprotectSecret(const QString& stored) {
    if (!stored.startsWith(kPrefix)) return {};
    QByteArray key = secretKey();
    QByteArray in = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    if (key.isEmpty() || in.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) return {};
    const auto* nonce = reinterpret_cast<const unsigned char*>(in.constData());
    QByteArray msg(in.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(msg.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   in.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return {};
    return QString::fromUtf8(msg);
}

QString GetIniSecret(const QString& section, const QString& key) {
    const IniFile ini(AppProfileName());
    const QString stored = ini.read(section, key);
    if (stored.isEmpty()) {
        ini.write(section, key, QString());
        return {};
    }
    return unprotectSecret(stored);
}

void SetIniSecret(const QString& section, const QString& key, const QString& plain) {
    IniFile(AppProfileName()).write(section, key, plain.isEmpty() ? QString() : protectSecret(plain));
}

}  // namespace kv
