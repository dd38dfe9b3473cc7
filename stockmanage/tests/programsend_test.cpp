// The two programs as a session manager ends them at logout: two end signals a few milliseconds apart.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

namespace {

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
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), home.path());
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
            env.insert(QStringLiteral("VUSK_DATA_DIR"), home.path() + QStringLiteral("/vusk"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            QProcess p;
            p.setProcessEnvironment(env);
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
