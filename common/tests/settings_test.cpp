/*
 * Exercises the settings store, the protection of secrets kept in it, and message boxes answered
 * by a script. The secret tests build on each other: first the protect and unprotect pair, then
 * the key file behind it, then the ini functions that store protected text, and last the
 * permissions of the resulting file. Several tests change state that outlives them (the data
 * directory variable, the umask, the settings file name) and reset it at their end. File modes are
 * read with POSIX stat.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/appsettings.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/testsupport/kvtest.h"

TEST(AppSettings, RoundTripInUserScope) {
    kv::saveAppSetting("Kvostrel", "SystemSetup", "msgTitle", QStringLiteral("TovrelVX8系列(地板)"));
    EXPECT_EQ(kv::getAppSetting("Kvostrel", "SystemSetup", "msgTitle"),
              QStringLiteral("TovrelVX8系列(地板)"));
    EXPECT_EQ(kv::getAppSetting("Kvostrel", "SystemSetup", "missing", "d"), "d");
}

TEST(Secrets, ProtectedPasswordIsNotPlainAndComesBack) {
    const QString stored = kv::protectSecret(QStringLiteral("s3cret-密码"));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    EXPECT_NE(stored, kv::protectSecret(QStringLiteral("s3cret-密码")));  // fresh nonce each time
    EXPECT_EQ(kv::unprotectSecret(stored), QStringLiteral("s3cret-密码"));
    // Text that was never protected gives an empty string instead of being passed through as if it
    // were the secret.
    EXPECT_EQ(kv::unprotectSecret(QStringLiteral("s3cret")), QString());
    QString tampered = stored;
    // An 'A' becomes 'B' and anything else becomes 'A', so exactly one character differs and the
    // length stays the same.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == u'A' ? u'B' : u'A';
    EXPECT_EQ(kv::unprotectSecret(tampered), QString());
}

// The key file is owner-only from its first byte: a new key goes into a fresh private file that is
// renamed into place, so no one who had opened an old, readable file ever sees it.
TEST(Secrets, KeyFileIsPrivateFromItsFirstByte) {
    // The destructor also runs when a failed ASSERT returns early, so later tests do not keep
    // using the scratch directory.
    struct RestoreDataDir {
        QByteArray saved = qgetenv("VUSK_DATA_DIR");
        ~RestoreDataDir() { qputenv("VUSK_DATA_DIR", saved); }
    } restore;
    for (const bool damagedBefore : {false, true}) {
        SCOPED_TRACE(damagedBefore ? "a damaged key before" : "no key before");
        const QString dir = kvtest::scratchDir() + QStringLiteral("/keydata");
        // Each pass starts from an empty directory; otherwise the second would find the key made
        // by the first.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        qputenv("VUSK_DATA_DIR", dir.toLocal8Bit());
        const QString path = dir + QStringLiteral("/.kvsecret");
        // Declared outside the block so that the handle opened there stays open while the key is
        // made.
        QFile other(path);
        if (damagedBefore) {
            // readable by everyone, and another user holds it open
            QFile damaged(path);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write("bad");
            damaged.close();
            ASSERT_TRUE(QFile::setPermissions(
                path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
            ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        }
        const mode_t oldMask = umask(0);  // nothing narrows what the program asks for
        const QString stored = kv::protectSecret(QStringLiteral("服务器密码"));
        umask(oldMask);

        if (damagedBefore) {
            // The old handle still reads the three old bytes. A key written over the old file in
            // place would show up here.
            EXPECT_EQ(other.readAll(), QByteArray("bad"));
        }
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(QFileInfo(path).size(), 32);
        // Hidden entries are listed because the key's name starts with a dot. A temporary file
        // left behind would appear as a second name.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{".kvsecret"});
        // the key stays: what it protected comes back later
        EXPECT_EQ(kv::unprotectSecret(stored), QStringLiteral("服务器密码"));
        // Protecting something else must reuse the existing key: a new one here would make the
        // next check of the first secret fail.
        EXPECT_EQ(kv::unprotectSecret(kv::protectSecret(QStringLiteral("x"))), QStringLiteral("x"));
        EXPECT_EQ(kv::unprotectSecret(stored), QStringLiteral("服务器密码"));
    }
}

TEST(Secrets, LongProtectedSecretIsReadWholeWhileSettingsKeepTheirLimit) {
    kv::setAppProfileName(kvtest::scratchDir() + QStringLiteral("/secret.ini"));
    // Five characters of three bytes, a hyphen and 72 letters make 88 bytes in UTF-8. The
    // protected form has to exceed 143 characters, or the two readers below could not be told
    // apart.
    const QString longPassword = QStringLiteral("服务器密码-") + QString(72, u'k');
    ASSERT_GE(longPassword.toUtf8().size(), 64);
    kv::SetIniSecret("Kvostrel", "DBPassword", longPassword);
    EXPECT_GT(kv::IniFile(kv::AppProfileName()).read("Kvostrel", "DBPassword").size(), 143);
    EXPECT_EQ(kv::GetIniSecret("Kvostrel", "DBPassword"), longPassword);
    EXPECT_EQ(kv::GetIniS("Kvostrel", "DBPassword", "").size(), 143);  // the ordinary reader keeps its limit

    // Storing an empty secret leaves an empty value, not the protected form of an empty text.
    kv::SetIniSecret("Kvostrel", "DBPassword", QString());
    EXPECT_EQ(kv::IniFile(kv::AppProfileName()).read("Kvostrel", "DBPassword"), QString());
    EXPECT_EQ(kv::GetIniSecret("Kvostrel", "Missing"), QString());
    kv::setAppProfileName(QString());
}

// The program's settings file holds the protected server password: it is the owner's alone, also when
// an older file was readable by everyone.
TEST(Secrets, TheSettingsFileOfAProtectedPasswordIsTheOwnersAlone) {
    const QString path = kvtest::scratchDir() + QStringLiteral("/private.ini");
    // A file from an earlier run could already be 0600, and the 0644 check needs a newly made one.
    QFile::remove(path);
    kv::setAppProfileName(path);
    // EXPECT is used because ASSERT returns without a value, which a lambda returning the mode
    // cannot do.
    auto mode = [&] {
        struct stat st {};
        EXPECT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        return st.st_mode & 0777;
    };
    // With this mask a file asked for as 0666 comes out as 0644, so the later 0600 has to come
    // from the settings code.
    const mode_t oldMask = umask(022);
    kv::SetIniS("Kvostrel", "StockServer", "server");  // no secret yet
    EXPECT_EQ(mode(), 0644u);
    kv::SetIniSecret("Kvostrel", "DBPassword", QStringLiteral("服务器密码"));
    EXPECT_EQ(mode(), 0600u);
    // An ordinary write after the secret must not bring the wider mode back.
    kv::SetIniS("Kvostrel", "StockServer", "other");
    EXPECT_EQ(mode(), 0600u);
    umask(oldMask);
    EXPECT_EQ(kv::GetIniSecret("Kvostrel", "DBPassword"), QStringLiteral("服务器密码"));
    EXPECT_EQ(kv::GetIniS("Kvostrel", "StockServer", ""), QStringLiteral("other"));
    kv::setAppProfileName(QString());
}

// A settings file that holds a protected password is the owner's alone whichever path wrote it: the take-over
// of an owner-only file of another case (an earlier release's), or an ordinary write into a file that holds
// one.
TEST(Secrets, ASettingsFileHoldingAProtectedPasswordIsTheOwnersAloneWhoeverWroteIt) {
    const QString folder = kvtest::scratchDir() + QStringLiteral("/takeover");
    const QString path = folder + QStringLiteral("/setupInfo.ini");
    // A failed ASSERT in here leaves only the lambda, not the test that called it.
    auto writeFile = [](const QString& file, const QString& text, QFile::Permissions mode) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        ASSERT_TRUE(f.setPermissions(mode));
    };
    const QFile::Permissions readable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // Protected directly, without SetIniSecret, so that the narrowing must come from the path
    // under test.
    const QString secret = QStringLiteral("DBPassword=") + kv::protectSecret(QStringLiteral("服务器密码"));
    for (const bool takenOver : {true, false}) {
        SCOPED_TRACE(takenOver ? "taken over" : "an ordinary write");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        if (takenOver) {
            // The two names differ only in case. The readable file has the server and the private
            // one the password, so the result must combine both and still be private.
            writeFile(path, QStringLiteral("[Kvostrel]\nStockServer=server\n"), readable);
            writeFile(folder + QStringLiteral("/SetupInfo.ini"),
                      QStringLiteral("[Kvostrel]\n") + secret + u'\n', QFile::ReadOwner | QFile::WriteOwner);
        } else {
            writeFile(path, QStringLiteral("[Kvostrel]\n") + secret + u'\n', readable);
        }
        const mode_t oldMask = umask(022);
        // The take-over must be complete once these calls return, since the mode is checked before
        // any setting is read.
        kv::setAppProfileName(kv::settingsFileIn(folder));
        if (!takenOver) kv::SetIniS("Kvostrel", "StockServer", "server");
        umask(oldMask);

        EXPECT_EQ(kv::AppProfileName(), path);
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(kv::GetIniSecret("Kvostrel", "DBPassword"), QStringLiteral("服务器密码"));
        EXPECT_EQ(kv::GetIniS("Kvostrel", "StockServer", ""), QStringLiteral("server"));
    }
    kv::setAppProfileName(QString());
}

TEST(MsgBox, ScriptRecordsAndAnswers) {
    kv::MsgBoxScript script;
    kv::setMsgTitle(QStringLiteral("TovrelVX8系列(地板)"));
    // Only the first box has a queued answer. The second then gives Ok, and the third gives No,
    // the default button passed to it.
    script.answer(QMessageBox::No);
    EXPECT_EQ(
        kv::msgBox("单据已经改变，是否保存？", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No),
        QMessageBox::No);
    EXPECT_EQ(kv::msgBox("数据保存成功！"), QMessageBox::Ok);
    EXPECT_EQ(kv::msgBox("q", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
              QMessageBox::No);
    // Boxes without a queued answer are recorded too, in the order they were shown.
    ASSERT_EQ(script.shown().size(), 3);
    EXPECT_EQ(script.shown()[0].title, QStringLiteral("TovrelVX8系列(地板)"));
    EXPECT_EQ(script.shown()[0].icon, QMessageBox::Question);
    EXPECT_EQ(script.texts()[1], QStringLiteral("数据保存成功！"));
}
