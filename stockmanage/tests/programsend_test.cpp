// The two programs as a session manager ends them: at logout, two end signals a few milliseconds apart;
// at any moment of their start.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "common/testsupport/kvtest.h"

namespace {

// The files under `home`, by their paths inside it.
QSet<QString> filesIn(const QTemporaryDir& home) {
    QSet<QString> files;
    for (QDirIterator i(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); i.hasNext();)
        files << i.next().mid(home.path().size());
    return files;
}

// True while the process has a file mapped whose path holds `part`: it has come that far in its start.
bool hasMapped(qint64 pid, const char* part) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

// True once the process catches SIGTERM: its ProgramEnd is in place.
bool catchesTerm(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

}  // namespace

// Whichever two of SIGTERM, SIGINT and SIGHUP come, a few milliseconds apart, while the program shows its
// first window, it ends as the first asked, with exit code 0: the second changes nothing.
TEST(ProgramsEnd, ASecondSignalChangesNothing) {
    const int pairs[][2] = {{SIGTERM, SIGTERM}, {SIGTERM, SIGINT}, {SIGINT, SIGHUP}, {SIGHUP, SIGTERM}};
    for (const char* program : {"KvStockManage", "Vusk"}) {
        for (int round = 0; round < 12; ++round) {
            const auto& [first, second] = pairs[round % 4];
            const int apartMs = round % 6;
            SCOPED_TRACE(std::string(program) + " round " + std::to_string(round));
            QTemporaryDir home;
            QProcess p;
            p.setProcessEnvironment(kvtest::programEnvironmentIn(home));
            p.start(QCoreApplication::applicationDirPath() + u'/' + QLatin1String(program), {});
            ASSERT_TRUE(p.waitForStarted());
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!catchesTerm(p.processId()) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(catchesTerm(p.processId()));
            // its first window shows by now
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid_t(p.processId()), first);
            std::this_thread::sleep_for(std::chrono::milliseconds(apartMs));
            ::kill(pid_t(p.processId()), second);
            ASSERT_TRUE(p.waitForFinished(20000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by signal " << p.exitCode();
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
    }
}

// An end signal that comes while a program starts, from the moment it loads its libraries to its first
// window, ends it as one that comes later does: exit code 0, and no file left that an end after the first
// window leaves not (a lock file, a settings file half written).
TEST(ProgramsEnd, ASignalWhileTheProgramStartsEndsItCleanly) {
    const struct {
        const char* what;
        const char* mapped;  // the moment: once the process has mapped a file whose path holds this
        int laterMs;         // and this long after it
    } moments[] = {
        // the dynamic loader links its libraries for tens of milliseconds before any code of the program runs
        {"loading its libraries", "/libQt6Core.so", 0},
        {"loading its libraries", "/libQt6Core.so", 1},
        {"loading its libraries", "/libQt6Core.so", 3},
        {"loading its libraries", "/libQt6Core.so", 8},
        // the platform plugin is first mapped as the application object is being made
        {"making its application", "/platforms/libqoffscreen", 0},
        {"making its application", "/platforms/libqoffscreen", 0},
        {"making its application", "/platforms/libqoffscreen", 1},
        {"making its application", "/platforms/libqoffscreen", 2},
        {"making its application", "/platforms/libqoffscreen", 5},
        {"on to its first window", "/platforms/libqoffscreen", 13},
        {"on to its first window", "/platforms/libqoffscreen", 34},
        {"on to its first window", "/platforms/libqoffscreen", 89},
    };
    const int endSignals[] = {SIGTERM, SIGINT, SIGHUP};
    // each program as its file starts it, and the program proper started by itself: no code of its own runs
    // before its libraries are linked, but from then on it holds the signals back itself
    for (const char* program : {"KvStockManage", "Vusk", "KvStockManage.bin", "Vusk.bin"}) {
        const bool proper = QByteArrayView(program).endsWith(".bin");
        const QString path = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(program);
        // what an end once the first window shows leaves
        QSet<QString> leftByALaterEnd;
        {
            QTemporaryDir home;
            QProcess p;
            p.setProcessEnvironment(kvtest::programEnvironmentIn(home));
            p.start(path, {});
            ASSERT_TRUE(p.waitForStarted());
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!catchesTerm(p.processId()) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid_t(p.processId()), SIGTERM);
            ASSERT_TRUE(p.waitForFinished(20000));
            ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
            leftByALaterEnd = filesIn(home);
        }
        for (size_t round = 0; round < std::size(moments); ++round) {
            const auto& m = moments[round];
            if (proper && QByteArrayView(m.mapped) == "/libQt6Core.so") continue;
            SCOPED_TRACE(std::string(program) + " " + m.what + ", " + std::to_string(m.laterMs) +
                         " ms after " + m.mapped);
            QTemporaryDir home;
            QProcess p;
            p.setProcessEnvironment(kvtest::programEnvironmentIn(home));
            p.start(path, {});
            ASSERT_TRUE(p.waitForStarted());
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            bool there = false;
            while (!(there = hasMapped(p.processId(), m.mapped)) && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            ASSERT_TRUE(there);
            std::this_thread::sleep_for(std::chrono::milliseconds(m.laterMs));
            ::kill(pid_t(p.processId()), endSignals[round % std::size(endSignals)]);
            ASSERT_TRUE(p.waitForFinished(20000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by signal " << p.exitCode();
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            const QSet<QString> left = filesIn(home) - leftByALaterEnd;
            EXPECT_TRUE(left.isEmpty()) << QStringList(left.begin(), left.end()).join(u' ').toStdString();
        }
    }
}
