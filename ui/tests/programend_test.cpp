// The end of a program by a signal, each in a process of its own (kvprogramendprobe).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <string>

namespace {

struct Ended {
    QProcess::ExitStatus status;
    int code;
    std::string said;  // its lines, joined by '|'
};

Ended runProbe(const QString& how) {
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kvprogramendprobe"), {how});
    EXPECT_TRUE(probe.waitForFinished(30000)) << how.toStdString();
    const QString out = QString::fromLocal8Bit(probe.readAllStandardOutput());
    return {probe.exitStatus(), probe.exitCode(),
            out.split(u'\n', Qt::SkipEmptyParts).join(u'|').toStdString()};
}

}  // namespace

// A signal that comes while the window's thread is held: what was queued for it meanwhile (a call, a
// timer, a key) never runs, and the program ends with its code.
TEST(ProgramEnd, NothingQueuedRunsOnceASignalCame) {
    const Ended e = runProbe(QStringLiteral("queued"));
    EXPECT_EQ(e.status, QProcess::NormalExit);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.said, "ended 0");
}

// Once the end has begun, end signals change nothing, also after ProgramEnd has gone as main returns.
TEST(ProgramEnd, FurtherSignalsChangeNothing) {
    const Ended e = runProbe(QStringLiteral("twice"));
    EXPECT_EQ(e.status, QProcess::NormalExit);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.said, "alive|ended 0");
}

// A signal that comes before the main event loop has started ends the program as soon as it has.
TEST(ProgramEnd, ASignalBeforeTheLoopEndsItOnceItRuns) {
    const Ended e = runProbe(QStringLiteral("early"));
    EXPECT_EQ(e.status, QProcess::NormalExit);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.said, "ended 0");
}
