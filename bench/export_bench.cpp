// The base-data wizard's export of 10^5 finished goods (物料(产成品), the class's columns as the window
// exports them): how long 取消 pressed while the workbook is packed takes to give the window back, from the
// press to the wizard's last page, and of that how long the export took to see the stop (its last count).
// Run by hand under QT_QPA_PLATFORM=offscreen; not a test.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>

#include "basedata/basedatastore.h"
#include "bench/benchsupport.h"
#include "common/freedmemory.h"
#include "common/msgbox.h"
#include "common/session.h"
#include "setup/basedatatransfer.h"
#include "setup/frminoutport.h"
#include "ui/longjob.h"
#include "ui/waitwindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// The first three fields of /proc/loadavg are the 1, 5 and 15 minute load averages. Where that
// file can't be opened the result is "?", so the bench still runs without it.
QString load() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// `items` finished goods in 100 groups of the items' class, each with a model and pieces per box.
void loadItems(kv::Database& db, int items) {
    // Group ids run from 100000 to 100099 and item ids from 100100 up, so the two never meet. Item
    // i = 205 gets id 100305, group 5 (parent id 100005), short code 00002, code G005.00002 and
    // path .100005.100305.
    constexpr int groups = 100, first = 100000;
    std::vector<kv::Value> tree, icitems;
    for (int g = 0; g < groups; ++g) {
        const QString code = QStringLiteral("G%1").arg(g, 3, 10, QChar(u'0'));
        // Nine values in the order of the tblItem column list below. A group has parent 0, is no
        // detail row and stands at depth 1; its items are detail rows at depth 2.
        for (kv::Value v : {kv::Value(first + g), kv::Value(code), kv::Value(QStringLiteral("类别%1").arg(g)),
                            kv::Value(kv::basedata::kItems), kv::Value(0), kv::Value(0), kv::Value(1),
                            kv::Value(QStringLiteral(".%1.").arg(first + g)), kv::Value(code)})
            tree.push_back(v);
    }
    for (int i = 0; i < items; ++i) {
        const int id = first + groups + i, g = i % groups;
        // i / groups counts within a group while i % groups picks the group, so the pair, and with
        // it the full code, is unique. The five digits are a minimum width, not a limit.
        const QString shortCode = QStringLiteral("%1").arg(i / groups, 5, 10, QChar(u'0'));
        const QString code = QStringLiteral("G%1.%2").arg(g, 3, 10, QChar(u'0')).arg(shortCode);
        const QString name = QStringLiteral("物料%1 橡木纹").arg(i);
        for (kv::Value v :
             {kv::Value(id), kv::Value(code), kv::Value(name), kv::Value(kv::basedata::kItems),
              kv::Value(first + g), kv::Value(1), kv::Value(2),
              kv::Value(QStringLiteral(".%1.%2.").arg(first + g).arg(id)), kv::Value(shortCode)})
            tree.push_back(v);
        // The same id, code and name as the tblItem row, then the values of ICItem alone. The
        // model varies with i to give the export differing texts: i = 205 gives 1205*111*12.
        for (kv::Value v : {kv::Value(id), kv::Value(code), kv::Value(name), kv::Value(1),
                            kv::Value(QStringLiteral("%1*%2*12").arg(1000 + i % 400).arg(100 + i % 97)),
                            kv::Value(10), kv::Value(kv::Decimal::parse("0.24"))})
            icitems.push_back(v);
    }
    kv::Transaction tx(db);
    // The 9 has to match both the placeholders and the values pushed per row, since the list is
    // flat and has no row marks of its own. The same goes for the 7 below.
    benchsupport::insertRows(
        db,
        QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, "
                       "fisDetail, fDepth, fNBNumber, fShortNumber) VALUES "),
        QStringLiteral("(?,?,?,?,?,?,?,?,?)"), 9, tree);
    benchsupport::insertRows(
        db,
        QStringLiteral("INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fModel, fzsper, fzlper) VALUES "),
        QStringLiteral("(?,?,?,?,?,?,?)"), 7, icitems);
    tx.commit();
    // PostgreSQL plans from gathered statistics, and a table just filled in bulk may have none
    // yet.
    if (db.engine() == kv::Engine::PostgreSQL) db.exec(QStringLiteral("ANALYZE"));
}

// Times are in milliseconds. Both are -1 if the button was never pressed, and pressToSeen is also
// negative when the last count came before the press.
struct Run {
    double pressToFree = 0;  // 取消 pressed → the wizard's last page
    double pressToSeen = 0;  // 取消 pressed → the export's last count, when it looked at the stop
    QString shown;           // what the last page says
};

// One export started from the wizard's export page, 取消 pressed `intoPackingMs` after every row was written.
Run cancelWhilePacking(vusksetup::FrmInOutport& w, const QString& path, int intoPackingMs) {
    // The window is reused between runs, so each one goes back to the first page and takes the
    // same two steps to the export page.
    w.restart();
    QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
    QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
    w.PC0->setCurrentIndex(w.PC0->findData(vusksetup::kFinishedGoods));
    w.txtOutFileName->setText(path);
    // Atomic, so that the progress hook may run on another thread than the timers which read the
    // flag.
    std::atomic<bool> allWritten{false};
    std::optional<Clock::time_point> pressedAt;
    std::atomic<Clock::rep> lastCount{0};
    kvui::LongJob::onProgress() = [&](qint64 done, qint64 total) {
        // The check on total keeps a first report of 0 of 0 from passing for a finished count.
        if (total > 0 && done == total) allWritten = true;
        lastCount = Clock::now().time_since_epoch().count();
    };
    QTimer poll;
    kvui::LongJob::onWait() = [&](kvui::WaitWindow* wait) {
        // The wait window is the context object, so the callback dies with it. The pointer is
        // captured by value because the hook's parameter is gone by the time the timer fires.
        QObject::connect(&poll, &QTimer::timeout, wait, [&, wait] {
            if (!allWritten) return;
            // Stopped before the single shot is set, or each further tick would schedule another
            // press.
            poll.stop();
            QTimer::singleShot(intoPackingMs, wait, [&, wait] {
                pressedAt = Clock::now();
                wait->cancelButton()->click();
            });
        });
        poll.start(2);
    };
    // The measurement relies on this click returning only when the export has ended and the wizard
    // is free; until then the timers above run from the event loop of the wait.
    QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
    const auto freeAt = Clock::now();
    // The hooks hold references to locals of this function, so they are cleared before it returns.
    kvui::LongJob::onProgress() = {};
    kvui::LongJob::onWait() = {};
    Run r;
    const auto ms = [&](Clock::time_point at) {
        return pressedAt ? std::chrono::duration<double, std::milli>(at - *pressedAt).count() : -1;
    };
    r.pressToFree = ms(freeAt);
    // lastCount holds raw clock ticks, turned back into a time point here.
    r.pressToSeen = ms(Clock::time_point(Clock::duration(lastCount.load())));
    r.shown = w.Label7->text();
    return r;
}

void runOn(const char* engine, kv::Database& db, int items, int runs) {
    loadItems(db, items);
    kv::session().isAdmin = true;
    kv::MsgBoxScript boxes;
    QTemporaryDir out;
    vusksetup::FrmInOutport w(&db);
    w.show();
    QApplication::processEvents();
    std::printf("%s, %d items, load %s\n", engine, items, qPrintable(load()));
    std::vector<double> free, seen;
    QStringList shown;
    for (int i = 0; i < runs; ++i) {
        const Run r = cancelWhilePacking(w, out.filePath(QStringLiteral("items.xlsx")), 100);
        free.push_back(r.pressToFree);
        seen.push_back(r.pressToSeen);
        // Differing texts are kept once each, so more than one in the printout means that the runs
        // did not all end alike.
        if (!shown.contains(r.shown)) shown << r.shown;
    }
    // min_element is dereferenced unchecked, which needs at least one run; main keeps runs at 1 or
    // more.
    std::printf("  取消 while packing -> window free   min %7.1f  median %7.1f ms  (%s)\n",
                *std::min_element(free.begin(), free.end()), benchsupport::median(free),
                qPrintable(shown.join(u'|')));
    std::printf("  of that, until the export saw it   min %7.1f  median %7.1f ms  load %s\n",
                *std::min_element(seen.begin(), seen.end()), benchsupport::median(seen), qPrintable(load()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    kv::keepFreedMemory();
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int items = 100000, runs = 7;
    bool pg = false, sqlite = true;
    QString pgUri;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--pg-only")) {
            sqlite = false;
            pg = true;
        } else if (a == QLatin1String("--pg")) {
            pg = true;
            // The next argument is taken as the URI only if it starts with "postgres"; otherwise
            // the loop reads it as an option of its own.
            if (i + 1 < args.size() && args[i + 1].startsWith(QLatin1String("postgres"))) pgUri = args[++i];
        } else if (a == QLatin1String("--runs") && i + 1 < args.size()) {
            // toInt gives 0 for text that is no number, which becomes 1 run here and 100 items,
            // one per group, below.
            runs = std::max(1, args[++i].toInt());
        } else if (a == QLatin1String("--items") && i + 1 < args.size()) {
            items = std::max(100, args[++i].toInt());
        } else {
            std::fprintf(stderr, "usage: export_bench [--items N] [--runs N] [--pg-only] [--pg [URI]]\n");
            return 2;
        }
    }
    std::printf("export_bench: 取消 pressed 100 ms into the packing, %d runs, wall-clock\n", runs);
    try {
        if (sqlite) {
            // Declared before the database, so it is destroyed after it and the directory goes
            // only once the database object is gone. The same order holds for target and db below.
            QTemporaryDir dir;
            std::optional<kv::Database> opened = benchsupport::newSqliteAccountSet(
                dir.filePath(QStringLiteral("export.kv")), kv::AccountTemplate::Empty);
            if (!opened) return 1;
            runOn("SQLite", *opened, items, runs);
        }
        if (pg) {
            std::optional<benchsupport::PgDatabase> target =
                benchsupport::PgDatabase::make(pgUri, "kvexport");
            if (!target) return 1;
            kv::Database db = target->open();
            bills::buildAccountSet(db, kv::AccountTemplate::Empty);
            runOn("PostgreSQL", db, items, runs);
        }
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
