// The wizard's import in a program of its own, ended by a signal as a session manager ends a program at
// logout.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "common/spreadsheet/spreadsheet.h"
#include "common/testsupport/kvtest.h"

namespace {

constexpr int kRows = 100000;

QString code(int i) { return QStringLiteral("K%1").arg(i, 6, 10, QChar(u'0')); }

// Customers K000001 on, one to a row from sheet row 2; sheet row 3 repeats the code of row 2, which the
// import refuses.
kv::SheetTable customers() {
    kv::SheetTable t{{QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("是否为分类")}, {}};
    for (int i = 1; i <= kRows; ++i)
        t.rows << QStringList{code(i), QStringLiteral("客户%1").arg(i), QString()};
    t.rows[1][0] = code(1);
    return t;
}

}  // namespace

// SIGTERM 100 to 900 ms into an import of 100,000 rows: the program ends within two seconds with exit
// code 0, and what is stored is every good row of the sheet before one row, each record with its class
// row, and nothing from that row on; the last page counts the rows as stored and says from which row on
// nothing was imported.
TEST(ImportEnd, ASignalEndsTheImportAtARow) {
    const QRegularExpression stopped(
        QStringLiteral("^导入已取消，其中(\\d+)条正确，(\\d+)条失败，从第(\\d+)行起的(\\d+)条未导入$"));
    for (const int signalAtMs : {100, 400, 900}) {
        SCOPED_TRACE("signal at " + std::to_string(signalAtMs) + " ms");
        kvtest::AccountSet set;
        QTemporaryDir home;
        const QString sheet = home.filePath(QStringLiteral("customers.txt"));
        ASSERT_EQ(kv::exportText(customers(), sheet), QString());
        QProcessEnvironment env = kvtest::programEnvironmentIn(home);
        env.insert(QStringLiteral("KV_IMPORT_PASSWORD"), set.password());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/importprogram"),
                {set.uri(), sheet, QStringLiteral("客户")});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!out.contains("importing\n") && p.state() == QProcess::Running &&
               std::chrono::steady_clock::now() < until) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("importing\n")) << p.readAllStandardError().toStdString();
        // the moment of the signal, not a wait for the work
        std::this_thread::sleep_for(std::chrono::milliseconds(signalAtMs));
        ::kill(pid_t(p.processId()), SIGTERM);
        QElapsedTimer ending;
        ending.start();
        ASSERT_TRUE(p.waitForFinished(60000));
        const qint64 endedAfterMs = ending.elapsed();
        EXPECT_LT(endedAfterMs, 2000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        out += p.readAllStandardOutput();
        kv::Database db = set.open();
        // the stored records: every one whole, and the good rows of the sheet up to the last one stored,
        // none missing (code 2 is in no row)
        const int stored = db.scalar("SELECT count(*) FROM tblItem WHERE fitemclassid = 1").toInt();
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblItem t JOIN tblOrganization c ON c.fitemid = t.fitemid "
                            "AND c.fnumber = t.fNumber WHERE t.fitemclassid = 1")
                      .toInt(),
                  stored);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM tblOrganization").toInt(), stored);
        const int highest =
            db.scalar("SELECT max(fNumber) FROM tblItem WHERE fitemclassid = 1").toString().mid(1).toInt();
        EXPECT_EQ(stored, highest >= 3 ? highest - 1 : highest)
            << "a row before the last one stored is missing";
        EXPECT_LT(stored, kRows - 1) << "the import ran on to its end";

        // the last page counts them as stored, and nothing is stored from the row it names on
        const QString label = QString::fromUtf8(out).section(u'\n', 1, 1);
        const QRegularExpressionMatch m = stopped.match(label);
        EXPECT_TRUE(m.hasMatch()) << label.toStdString();
        if (m.hasMatch()) {
            const int correct = m.captured(1).toInt(), failed = m.captured(2).toInt(),
                      fromRow = m.captured(3).toInt(), left = m.captured(4).toInt();
            EXPECT_EQ(correct, stored);
            EXPECT_EQ(correct + failed + left, kRows);
            EXPECT_EQ(fromRow, kRows - left + 2);
            EXPECT_EQ(failed, fromRow > 3 ? 1 : 0);
            EXPECT_EQ(stored, fromRow - 2 - failed);  // sheet row r holds code r - 1
        }
        EXPECT_LE(db.scalar("SELECT max(fitemid) FROM tblItem").toInt(),
                  db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'tblitem'").toInt());
    }
}
