#include "common/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

// One settings file whatever the letter case of its name: the values that only a file of another case
// holds (an earlier release wrote SetupInfo.ini) are taken over, and that file is put aside.
TEST_F(IniTest, TheSettingsFileTakesOverAFileNamedInAnotherCase) {
    const QString old = dir.path() + QStringLiteral("/SetupInfo.ini");
    writeFile("[KvERP]\niSaveIndex=2\n[Print]\nPrint2=\n");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[KvERP]\niSaveIndex=6\n[Print]\nPrint2=0\n[BillMainLockCols]\nLock2=3\n");
    }
    EXPECT_EQ(kv::settingsFileIn(dir.path()), path);
    kv::IniFile ini(path);
    EXPECT_EQ(ini.read("KvERP", "iSaveIndex"), "2");  // what the file holds stays
    EXPECT_EQ(ini.read("Print", "Print2"), "0");      // an empty value counts as missing
    EXPECT_EQ(ini.read("BillMainLockCols", "Lock2"), "3");
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(old + QStringLiteral(".old")));

    // once: later changes are the settings file's alone
    kv::SetIniS("Print", "Print2", "1");
    EXPECT_EQ(kv::settingsFileIn(dir.path()), path);
    EXPECT_EQ(ini.read("Print", "Print2"), "1");
    EXPECT_EQ(fileText().count("Lock2"), 1);
}

TEST_F(IniTest, TheSettingsFileAloneIsLeftAsItIs) {
    writeFile("[A]\nx=1\n");
    EXPECT_EQ(kv::settingsFileIn(dir.path()), path);
    EXPECT_EQ(fileText(), "[A]\nx=1\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("setupInfo.ini")});
}

}  // namespace
