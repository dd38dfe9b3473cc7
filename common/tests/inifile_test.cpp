#include "common/inifile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "common/testsupport/kvtest.h"

namespace {

class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.path() + QStringLiteral("/setupInfo.ini");
        kv::setAppProfileName(path);
    }
    QString fileText() {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    void writeFile(const QString& text) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }
    static void setWritten(const QString& file, const QDateTime& when) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(IniTest, MissingKeyWritesDefaultBack) {
    EXPECT_EQ(kv::GetIniS("Kvostrel", "StockServer", "(local)"), "(local)");
    EXPECT_TRUE(fileText().contains("StockServer=(local)"));
}

TEST_F(IniTest, EmptyValueReadsAsMissing) {
    writeFile("[Kvostrel]\nRZType=\n");
    EXPECT_EQ(kv::GetIniS("Kvostrel", "RZType", "1"), "1");
    EXPECT_EQ(kv::IniFile(path).read("Kvostrel", "RZType"), "1");
    EXPECT_EQ(fileText().count("RZType"), 1);
}

TEST_F(IniTest, EmptyDefaultLeavesEmptyKey) {
    EXPECT_EQ(kv::GetIniS("Kvostrel", "LoginUserName", ""), "");
    EXPECT_TRUE(fileText().contains("LoginUserName=\n"));
}

TEST_F(IniTest, ValuesAreCutAt143Characters) {
    const QString v143(143, QChar(u'甲'));
    kv::SetIniS("S", "a", v143);
    EXPECT_EQ(kv::GetIniS("S", "a", "x"), v143);
    kv::SetIniS("S", "b", v143 + QStringLiteral("乙乙"));
    EXPECT_EQ(kv::GetIniS("S", "b", "x"), v143);
}

TEST_F(IniTest, SecondDefaultDoesNotWin) {
    EXPECT_EQ(kv::GetIniS("KvERP", "iSaveIndex", "0"), "0");
    EXPECT_EQ(kv::GetIniS("KvERP", "iSaveIndex", "3"), "0");
}

TEST_F(IniTest, WriteKeepsOtherSectionsAndReplacesInPlace) {
    writeFile("; comment\n[A]\nx=1\ny=2\n\n[B]\nx=3\n");
    kv::SetIniS("a", "X", "9");
    kv::SetIniS("B", "z", "4");
    kv::SetIniS("C", "k", "v");
    kv::IniFile ini(path);
    EXPECT_EQ(ini.read("A", "x"), "9");
    EXPECT_EQ(ini.read("A", "y"), "2");
    EXPECT_EQ(ini.read("B", "x"), "3");
    EXPECT_EQ(ini.read("B", "z"), "4");
    EXPECT_EQ(ini.read("C", "k"), "v");
    EXPECT_TRUE(fileText().startsWith("; comment\n[A]\nX=9\n"));
}

// One settings file whatever the letter case of its name: the values of a file of another case (an earlier
// release wrote SetupInfo.ini) are taken over, and that file is put aside. Where both hold a key, the value
// of the file written later stays; a key only one holds is kept, and an empty value puts no other aside.
TEST_F(IniTest, TheSettingsFileTakesOverAFileNamedInAnotherCase) {
    const QString old = dir.path() + QStringLiteral("/SetupInfo.ini");
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
    for (const bool oldWrittenLater : {false, true}) {
        SCOPED_TRACE(oldWrittenLater ? "SetupInfo.ini written later" : "setupInfo.ini written later");
        writeFile(
            "[KvERP]\niSaveIndex=2\n[Print]\nPrint2=\n[Kvostrel]\nLoginUserName=张三\nStockServer=server\n");
        {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(
                "[KvERP]\niSaveIndex=6\n[Print]\nPrint2=0\n[BillMainLockCols]\nLock2=3\n[Kvostrel]\n"
                "LoginUserName=\n");
        }
        setWritten(oldWrittenLater ? path : old, earlier);
        setWritten(oldWrittenLater ? old : path, earlier.addSecs(60));

        EXPECT_EQ(kv::settingsFileIn(dir.path()), path);
        kv::IniFile ini(path);
        EXPECT_EQ(ini.read("KvERP", "iSaveIndex"), oldWrittenLater ? "6" : "2");
        EXPECT_EQ(ini.read("Print", "Print2"), "0");  // an empty value counts as missing
        EXPECT_EQ(ini.read("BillMainLockCols", "Lock2"), "3");
        EXPECT_EQ(ini.read("Kvostrel", "LoginUserName"), "张三");
        EXPECT_EQ(ini.read("Kvostrel", "StockServer"), "server");
        EXPECT_FALSE(QFile::exists(old));
        EXPECT_TRUE(QFile::exists(old + QStringLiteral(".old")));

        // once: later changes are the settings file's alone
        kv::SetIniS("Print", "Print2", "1");
        EXPECT_EQ(kv::settingsFileIn(dir.path()), path);
        EXPECT_EQ(ini.read("Print", "Print2"), "1");
        EXPECT_EQ(fileText().count("Lock2"), 1);
        QFile::remove(old + QStringLiteral(".old"));
    }
}

// The main program and the manager start at once on one data folder: each takes the file of another case
// over and writes its own section many times, as each rewrites the whole file. Every value either wrote is
// there, and the file put aside stays.
TEST_F(IniTest, TwoProgramsAtOnceLoseNoValue) {
    constexpr int kRounds = 3;
    constexpr int kWrites = 15;
    const QStringList sections = {QStringLiteral("Kvostrel"), QStringLiteral("KvStock2007")};
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString folder = dir.path() + QStringLiteral("/round%1").arg(round);
        ASSERT_TRUE(QDir().mkpath(folder));
        path = folder + QStringLiteral("/setupInfo.ini");
        const QString old = folder + QStringLiteral("/SetupInfo.ini");
        writeFile("[Kvostrel]\nStockServer=server\n");
        {
            QFile f(old);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("[KvERP]\niSaveIndex=6\n");
        }
        // both start their writes at one moment, whatever their start-up took
        const QString startAt = QString::number(QDateTime::currentMSecsSinceEpoch() + 300);
        std::vector<std::unique_ptr<QProcess>> programs;
        for (const QString& section : sections) {
            programs.push_back(std::make_unique<QProcess>());
            programs.back()->setProcessChannelMode(QProcess::ForwardedChannels);
            programs.back()->start(QStringLiteral(KV_SETTINGS_WRITER),
                                   {folder, section, QString::number(kWrites), startAt});
        }
        for (auto& p : programs) {
            ASSERT_TRUE(p->waitForFinished(60000));
            ASSERT_EQ(p->exitStatus(), QProcess::NormalExit);
            ASSERT_EQ(p->exitCode(), 0);
        }

        const kv::IniFile ini(path);
        QStringList lost;
        for (const QString& section : sections)
            for (int i = 0; i < kWrites; ++i)
                for (const QString& key :
                     {QStringLiteral("Value%1").arg(i), QStringLiteral("Default%1").arg(i)})
                    if (ini.read(section, key) != QString::number(i)) lost << section + u'/' + key;
        EXPECT_EQ(lost, QStringList());
        EXPECT_EQ(ini.read("Kvostrel", "StockServer"), "server");
        EXPECT_EQ(ini.read("KvERP", "iSaveIndex"), "6");
        EXPECT_FALSE(QFile::exists(old));
        EXPECT_TRUE(QFile::exists(old + QStringLiteral(".old")));
    }
}

TEST_F(IniTest, TheSettingsFileAloneIsLeftAsItIs) {
    writeFile("[A]\nx=1\n");
    EXPECT_EQ(kv::settingsFileIn(dir.path()), path);
    EXPECT_EQ(fileText(), "[A]\nx=1\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("setupInfo.ini")});
}

}  // namespace
