/*
 * Checks settings reads and writes against real files in a temporary folder, comparing what the
 * calls return with the raw text on disk. The fixture names one settings file as the program's
 * profile, so the free functions and an IniFile opened on the same path see the same data. The
 * simple tests cover defaults, length and letter case; the later ones cover taking over a second
 * file, two processes writing together, and lock files in various states. The lock test runs its
 * write on another thread, because a kept lock makes that write wait until the test releases it.
 */
#include "common/inifile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "common/testsupport/kvtest.h"

namespace {

class IniTest : public ::testing::Test {
protected:
    // Only names the file and doesn't create it, so a test that skips writeFile starts with no
    // settings file at all. GetIniS and SetIniS take no path, hence the name must be set before
    // either is called.
    void SetUp() override {
        path = dir.path() + QStringLiteral("/setupInfo.ini");
        kv::setAppProfileName(path);
    }
    // Reads the bytes directly rather than through IniFile, so a test sees the layout on disk. A
    // file that can't be opened gives an empty string.
    QString fileText() {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // Replaces the whole content, since WriteOnly truncates; the text is flushed when f goes out
    // of scope, before a test reads it.
    void writeFile(const QString& text) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
    }
    // ReadWrite keeps the content, where WriteOnly alone would empty the file; setFileTime needs
    // the file open.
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

// The default replaces the empty entry on disk too: the second read passes no default and still
// gets 1, and the key's name occurs once, so no second line was added.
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

// The limit counts characters, not bytes: 143 of these take 429 bytes in UTF-8. For key b, 145
// characters go in and the first 143 come back.
TEST_F(IniTest, ValuesAreCutAt143Characters) {
    const QString v143(143, QChar(u'甲'));
    kv::SetIniS("S", "a", v143);
    EXPECT_EQ(kv::GetIniS("S", "a", "x"), v143);
    kv::SetIniS("S", "b", v143 + QStringLiteral("乙乙"));
    EXPECT_EQ(kv::GetIniS("S", "b", "x"), v143);
}

// The first read stores its default 0, so the second finds a value and its own default 3 goes
// unused.
TEST_F(IniTest, SecondDefaultDoesNotWin) {
    EXPECT_EQ(kv::GetIniS("KvERP", "iSaveIndex", "0"), "0");
    EXPECT_EQ(kv::GetIniS("KvERP", "iSaveIndex", "3"), "0");
}

// Sections and keys match in any letter case: writing X in section a changes x in [A] and leaves
// x=3 in [B]. The line takes the writer's spelling, X=9, while the header stays [A] and the
// leading comment survives.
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
    // Differs from path only in its first letter, so the test needs a file system that tells case
    // apart.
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
        // Times are set after both files are written, as writing would reset them. In the first
        // pass the old file is dated 3600 seconds back and the settings file 3540, so iSaveIndex
        // stays 2; in the second the dates swap and 6 wins.
        setWritten(oldWrittenLater ? path : old, earlier);
        setWritten(oldWrittenLater ? old : path, earlier.addSecs(60));

        // This call does the merging as well as returning the path, so it must come before the
        // reads below.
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
        // Clears the way for the second pass, whose check for the .old file would otherwise be met
        // by this leftover.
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
        // Points writeFile at this round's folder, so each round starts with a fresh pair of
        // files.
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
        // Both processes are started before either is waited for; otherwise their writes would not
        // overlap.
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
        // Gathers every missing value, so a failure lists them all: 2 sections × 15 numbers × 2
        // keys, 60 checks a round.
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

// The lock file beside the settings file as left behind: a holder that is alive keeps its lock, one that
// names no live holder is taken at once (not after the ten seconds of a stale lock), and one written on
// another computer is only broken when it has grown stale.
TEST_F(IniTest, ALockThatNamesNoLiveHolderIsTakenAtOnce) {
    const QString lockPath = path + QStringLiteral(".lock");
    const QString host = QSysInfo::machineHostName();
    const auto writeLock = [&](const QByteArray& text, int ageMs) {
        kvtest::leaveLockFile(lockPath, text, ageMs);
    };
    const qint64 deadPid = kvtest::endedProcessId();
    QProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    // Declared outside the cases, like sleeper and flockedFd, because leave takes the lock and
    // release lets it go later.
    QLockFile ownHolder(lockPath);
    int flockedFd = -1;

    // release stays empty where takenAtOnce is true; the loop calls it only for kept locks, and
    // calling an empty std::function throws.
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool takenAtOnce;
        std::function<void()> release;  // for a lock that is kept: its holder lets go
    };
    const std::vector<Case> cases = {
        {"empty, left by a kill", [&] { writeLock({}, 5000); }, true, {}},
        {"empty, just made", [&] { writeLock({}, 0); }, true, {}},
        {"unreadable", [&] { writeLock("not a lock\n", 5000); }, true, {}},
        {"of a process that has ended",
         [&] { writeLock(QByteArray::number(deadPid) + "\ntrue\n" + host.toUtf8() + "\n", 0); },
         true,
         {}},
        {"held by this process", [&] { ASSERT_TRUE(ownHolder.tryLock(0)); }, false,
         [&] { ownHolder.unlock(); }},
        {"of a live process",
         [&] { writeLock(QByteArray::number(sleeper.processId()) + "\nsleep\n" + host.toUtf8() + "\n", 0); },
         false,
         [&] {
             // Waiting also reaps the child; until then its process id would still exist.
             sleeper.kill();
             sleeper.waitForFinished();
         }},
        {"empty, its live maker about to write it",
         [&] {
             writeLock({}, 5000);
             // flock belongs to this opening of the file, so the writer's own opening conflicts
             // with it even within one process. The age of 5000 ms doesn't count against a held
             // lock.
             flockedFd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
             ASSERT_EQ(::flock(flockedFd, LOCK_EX | LOCK_NB), 0);
         },
         false,
         [&] {
             // Removed while still locked, so the writer never meets this empty file without a
             // holder.
             QFile::remove(lockPath);
             ::close(flockedFd);
         }},
        {"of another computer's process that has ended",
         [&] { writeLock(QByteArray::number(deadPid) + "\ntrue\nanother-computer\n", 0); }, false,
         [&] { setWritten(lockPath, QDateTime::currentDateTime().addSecs(-11)); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new value each round, so reading it back proves this round's write and not an earlier
        // one.
        const QString value = QString::number(++round);
        c.leave();
        QElapsedTimer took;
        took.start();
        auto written = std::async(std::launch::async,
                                  [&] { return kv::IniFile(path).write("Kvostrel", "Round", value); });
        if (c.takenAtOnce) {
            ASSERT_EQ(written.wait_for(std::chrono::seconds(5)), std::future_status::ready);
            EXPECT_LT(took.elapsed(), 2000);
        } else {
            // Still waiting after 600 ms means the lock is respected; the read that follows, with
            // the lock still held, shows nothing was written early.
            EXPECT_EQ(written.wait_for(std::chrono::milliseconds(600)), std::future_status::timeout);
            EXPECT_NE(kv::IniFile(path).read("Kvostrel", "Round"), value);
            c.release();
            ASSERT_EQ(written.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        }
        EXPECT_TRUE(written.get());
        EXPECT_EQ(kv::IniFile(path).read("Kvostrel", "Round"), value);
        // The writer removes its lock file, which also leaves the next case a clean start.
        EXPECT_FALSE(QFile::exists(lockPath));
    }
}

}  // namespace
