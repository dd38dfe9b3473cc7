// Opening the items window and the item picker over 10^5 items, finding a code there, and the list
// commands (审核, 反审核, 作废, 反作废, 删除) on 500 and 1,000 marked bills of 20 lines
// (lists_bench_commands.cpp). Run by hand under QT_QPA_PLATFORM=offscreen; not a test.
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <optional>

#include "basedata/basedatastore.h"
#include "basedata/window/basedatawindow.h"
#include "basedata/window/detaillistmodel.h"
#include "bench/benchsupport.h"
#include "bench/lists_bench_commands.h"
#include "bills/framework/accountset.h"
#include "bills/framework/billkind.h"
#include "bills/framework/billstate.h"
#include "bills/framework/querycondition.h"
#include "bills/framework/testsupport/storedposting.h"
#include "bills/framework/window/billfindwindow.h"
#include "bills/framework/window/billresultwindow.h"
#include "common/freedmemory.h"
#include "common/msgbox.h"
#include "common/procregistry.h"
#include "common/rowreader.h"
#include "common/schema/accountschema.h"
#include "common/session.h"
#include "common/stock/stockprocs.h"

namespace {

using benchsupport::median;
using benchsupport::timed;
using kv::basedata::BaseDataWindow;

constexpr int kGroups = 100;
constexpr int kBills = 500;
constexpr int kLinesPerBill = listcommands::kReceiptLines;

QString load() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

void report(const char* what, const std::vector<double>& ms, const QString& figure) {
    std::printf("  %-40s min %8.1f  median %8.1f ms  load %s  %s\n", what,
                *std::min_element(ms.begin(), ms.end()), median(ms), qPrintable(load()), qPrintable(figure));
    std::fflush(stdout);
}

// 100 groups of the items' class with `items` items spread over them, every fifth a raw material.
void loadItems(kv::Database& db, int items, bool analyse = true) {
    const int first = 100000;
    std::vector<kv::Value> groups, details, icitems;
    for (int g = 0; g < kGroups; ++g) {
        const int id = first + g;
        const QString code = QStringLiteral("G%1").arg(g, 3, 10, QChar(u'0'));
        for (kv::Value v : {kv::Value(id), kv::Value(code), kv::Value(QStringLiteral("类别%1").arg(g)),
                            kv::Value(kv::basedata::kItems), kv::Value(0), kv::Value(0), kv::Value(1),
                            kv::Value(QStringLiteral(".%1.").arg(id)), kv::Value(code)})
            groups.push_back(v);
    }
    for (int i = 0; i < items; ++i) {
        const int id = first + kGroups + i;
        const int g = i % kGroups;
        const QString shortCode = QStringLiteral("%1").arg(i / kGroups, 5, 10, QChar(u'0'));
        const QString code = QStringLiteral("G%1.%2").arg(g, 3, 10, QChar(u'0')).arg(shortCode);
        const QString name = QStringLiteral("物料%1 橡木纹").arg(i);
        for (kv::Value v :
             {kv::Value(id), kv::Value(code), kv::Value(name), kv::Value(kv::basedata::kItems),
              kv::Value(first + g), kv::Value(1), kv::Value(2),
              kv::Value(QStringLiteral(".%1.%2.").arg(first + g).arg(id)), kv::Value(shortCode)})
            details.push_back(v);
        for (kv::Value v : {kv::Value(id), kv::Value(code), kv::Value(name), kv::Value(i % 5 == 4 ? 2 : 1),
                            kv::Value(10), kv::Value(kv::Decimal::parse("0.24"))})
            icitems.push_back(v);
    }
    const QString head = QStringLiteral(
        "INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, fDepth, "
        "fNBNumber, "
        "fShortNumber) VALUES ");
    kv::Transaction tx(db);
    benchsupport::insertRows(db, head, QStringLiteral("(?,?,?,?,?,?,?,?,?)"), 9, groups);
    benchsupport::insertRows(db, head, QStringLiteral("(?,?,?,?,?,?,?,?,?)"), 9, details);
    benchsupport::insertRows(
        db,
        QStringLiteral("INSERT INTO ICItem (fitemid, fnumber, fname, ftype, fzsper, fzlper) "
                       "VALUES "),
        QStringLiteral("(?,?,?,?,?,?)"), 6, icitems);
    kv::fillCodeKeys(db);  // the codes' keys, as the store writes them
    tx.commit();
    if (analyse && db.engine() == kv::Engine::PostgreSQL) db.exec(QStringLiteral("ANALYZE"));
}

// Opens the window as the program does (built, first load, shown and drawn), then `then` runs in it.
double openWindow(kv::Database& db, int mode, bool fromLine, const std::function<void(BaseDataWindow&)>& then,
                  QString* figure) {
    kv::basedata::BaseDataStore store(db);
    const kv::basedata::ClassInfo cls = *store.classInfo(kv::basedata::kItems);
    QElapsedTimer t;
    t.start();
    BaseDataWindow w(kv::basedata::DbSource(&db, QString()), cls, mode, QStringLiteral("fNumber"), QString(),
                     fromLine);
    if (fromLine) w.setItemType(1);
    w.reload();
    w.show();
    QApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    auto* grid = w.findChild<QTableView*>(QStringLiteral("gridDetail"));
    *figure = QStringLiteral("rows %1, pages read %2, first %3")
                  .arg(grid->model()->rowCount())
                  .arg(static_cast<kv::basedata::DetailListModel*>(grid->model())->pagesRead())
                  .arg(grid->model()->index(0, 0).data().toString());
    if (then) then(w);
    w.close();
    return ms;
}

void itemSteps(kv::Database& db, int runs) {
    std::vector<double> window, picker, fromLine, find, findLower, toEnd, barToEnd;
    QString wf, pf, lf, ff, fl, ef, bf;
    const QString wanted = QStringLiteral("G073.00734");  // item 73,473: far down the list
    for (int i = 0; i < runs; ++i) {
        window.push_back(openWindow(db, 0, false, {}, &wf));
        picker.push_back(openWindow(db, 1, false, {}, &pf));
        fromLine.push_back(openWindow(db, 1, true, {}, &lf));
        // typed as stored and in lower case, which finds the same item
        for (const bool lower : {false, true})
            openWindow(
                db, 1, false,
                [&](BaseDataWindow& w) {
                    auto* seek = w.findChild<QLineEdit*>(QStringLiteral("txtSeek"));
                    auto* grid = w.findChild<QTableView*>(QStringLiteral("gridDetail"));
                    seek->setText(lower ? wanted.toLower() : wanted);
                    (lower ? findLower : find).push_back(timed([&] {
                        QTest::keyClick(seek, Qt::Key_Return);
                        QApplication::processEvents();
                    }));
                    (lower ? fl : ff) = QStringLiteral("on %1 (typed %2)")
                                            .arg(grid->currentIndex().data().toString(), seek->text());
                },
                &pf);
        openWindow(
            db, 1, false,
            [&](BaseDataWindow& w) {
                auto* grid = w.findChild<QTableView*>(QStringLiteral("gridDetail"));
                auto* model = static_cast<kv::basedata::DetailListModel*>(grid->model());
                grid->setFocus();
                const int before = model->pagesRead();
                toEnd.push_back(timed([&] {
                    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
                    QApplication::processEvents();
                }));
                ef = QStringLiteral("on row %1 of %2 (%3), pages read %4")
                         .arg(grid->currentIndex().row() + 1)
                         .arg(model->rowCount())
                         .arg(grid->currentIndex().data().toString())
                         .arg(model->pagesRead() - before);
            },
            &pf);
        openWindow(
            db, 1, false,
            [&](BaseDataWindow& w) {
                auto* grid = w.findChild<QTableView*>(QStringLiteral("gridDetail"));
                auto* model = static_cast<kv::basedata::DetailListModel*>(grid->model());
                const int before = model->pagesRead();
                barToEnd.push_back(timed([&] {
                    grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
                    QApplication::processEvents();
                }));
                const int bottom = grid->rowAt(grid->viewport()->height() - 2);
                bf = QStringLiteral("bottom row %1 of %2 (%3), pages read %4")
                         .arg(bottom + 1)
                         .arg(model->rowCount())
                         .arg(model->index(bottom, 0).data().toString())
                         .arg(model->pagesRead() - before);
            },
            &pf);
    }
    report("items window open", window, wf);
    report("picker open, nothing typed", picker, pf);
    report("picker open from a bill line", fromLine, lf);
    report("find a code", find, ff);
    report("find a code typed in lower case", findLower, fl);
    report("Ctrl+End to the last item", toEnd, ef);
    report("scroll bar to its end", barToEnd, bf);
}

// The codes' keys over the items: a sign-in that finds every key in place, a code typed in another case
// looked up (as a bill cell does) and found in the picker (typed, Enter); then the same with the 1,000
// items of one group stored without their keys (as an earlier release leaves the codes it writes), the
// wanted one among them, and the sign-in that writes their keys. The picker's find of a prefix that every
// item's code starts with reads its first page of all of them. Last, the first sign-in of an account set
// as the release that added the keys left it (a code an earlier release changed since with its stale key):
// it checks every key against its code once.
void codeSteps(kv::Database& db, int runs) {
    const QString typed = QStringLiteral("g073.00734");
    kv::basedata::BaseDataStore store(db);
    const bool pg = db.engine() == kv::Engine::PostgreSQL;
    std::vector<double> signIn, lookUp, find, findAll, lookUpKeyless, findKeyless, signInKeyless,
        signInChecking;
    QString lf, ff, faf, lkf, fkf, sf, cf;
    auto lookUpOnce = [&](std::vector<double>& into, QString* figure) {
        std::optional<kv::basedata::Record> r;
        into.push_back(
            timed([&] { r = store.findDetail(kv::basedata::kItems, QStringLiteral("fNumber"), typed); }));
        *figure = r ? QStringLiteral("found %1").arg(r->number) : QStringLiteral("NOT FOUND");
    };
    auto findOnce = [&](std::vector<double>& into, QString* figure, const QString& text) {
        QString opened;
        openWindow(
            db, 1, false,
            [&](BaseDataWindow& w) {
                auto* seek = w.findChild<QLineEdit*>(QStringLiteral("txtSeek"));
                auto* grid = w.findChild<QTableView*>(QStringLiteral("gridDetail"));
                seek->setText(text);
                into.push_back(timed([&] {
                    QTest::keyClick(seek, Qt::Key_Return);
                    QApplication::processEvents();
                }));
                *figure = QStringLiteral("on %1 of %2 rows")
                              .arg(grid->currentIndex().data().toString())
                              .arg(grid->model()->rowCount());
            },
            &opened);
    };
    auto keyless = [&] {
        return db.scalar(QStringLiteral("SELECT count(*) FROM tblItem WHERE fNumberKey IS NULL")).toInt();
    };
    for (int i = 0; i < runs; ++i) {
        signIn.push_back(timed([&] { kv::upgradeAccountSet(db); }));
        lookUpOnce(lookUp, &lf);
        findOnce(find, &ff, typed);
        findOnce(findAll, &faf, QStringLiteral("g0"));
        db.exec(
            QStringLiteral("UPDATE tblItem SET fNumberKey = NULL WHERE fitemclassid = ? AND fisDetail = 1 "
                           "AND fNumber LIKE 'G073.%'"),
            {kv::basedata::kItems});
        const int without = keyless();
        lookUpOnce(lookUpKeyless, &lkf);
        findOnce(findKeyless, &fkf, typed);
        signInKeyless.push_back(timed([&] { kv::upgradeAccountSet(db); }));
        sf = QStringLiteral("%1 keys written, %2 left without").arg(without).arg(keyless());
        // as the release that added the keys left the account set: no trigger, no index of their prefixes
        for (const char* table : {"tblItem", "tblSubType"})
            db.exec((pg ? QStringLiteral("DROP TRIGGER tr_%1_numberkey ON %1")
                        : QStringLiteral("DROP TRIGGER tr_%1_numberkey"))
                        .arg(QLatin1String(table)));
        db.exec(QStringLiteral("DROP INDEX ix_tblItem_numberkey_prefix"));
        db.exec(QStringLiteral("UPDATE tblItem SET fNumber = 'G073.00734x' WHERE fNumber = 'G073.00734'"));
        signInChecking.push_back(timed([&] { kv::upgradeAccountSet(db); }));
        cf = QStringLiteral("%1 left without their code's key")
                 .arg(db.scalar(
                            QStringLiteral("SELECT count(*) FROM tblItem WHERE fNumber = 'G073.00734x' AND "
                                           "fNumberKey = 'g073.00734x'"))
                                  .toInt() == 1
                          ? QStringLiteral("none")
                          : QStringLiteral("SOME"));
        db.exec(
            QStringLiteral("UPDATE tblItem SET fNumber = 'G073.00734', fNumberKey = 'g073.00734' WHERE "
                           "fNumber = 'G073.00734x'"));
    }
    report("sign-in, every key in place", signIn, {});
    report("look-up of a code in another case", lookUp, lf);
    report("picker find of it", find, ff);
    report("picker find of every code's prefix", findAll, faf);
    report("look-up, 1,000 codes without keys", lookUpKeyless, lkf);
    report("picker find, 1,000 codes without keys", findKeyless, fkf);
    report("sign-in writing those keys", signInKeyless, sf);
    report("first sign-in checking every key", signInChecking, cf);
}

// `count` purchase receipts of 20 lines, posted as saved, dated by `dateOf` (the bill's place, from 0).
QList<qint64> loadBills(kv::Database& db, const bills::BillKindDef& kind, qint64 firstId, int count = kBills,
                        const std::function<QDate(int)>& dateOf = {}) {
    return listcommands::loadReceipts(
        db, kind, firstId, count, QStringLiteral("LB"),
        [](int line) { return 100000 + kGroups + (line + 1) % 1000; }, dateOf);
}

// The backdrop of a company's size: `lines` lines of purchase receipts of kLinesPerBill lines, first the
// warehouses and suppliers made up to a company's (the demo's among them), the bills spread over them one
// after another and over the days of the current period after the day of the commands' bills, their
// lines over all items as listcommands::placedItem places them, written by one INSERT ... SELECT per table
// in one transaction; then current stock rebuilt from the bills and the suppliers' balances raised by
// their receipts, so that stock and balances agree with the bills as a posting would have left them.
constexpr qint64 kBackdropFirstId = 2000000;
constexpr int kBackdropFirstWarehouse = 790000;
constexpr int kBackdropFirstSupplier = 700000;

// Records of `table` (and tblItem, class `cls`) from `firstId` on, named `prefix` and a number, until the
// table holds `total`.
void fillUpTo(kv::Database& db, const QString& table, int cls, int firstId, const QString& prefix,
              const QString& name, int total, const QString& extraColumns = {},
              const QString& extraValues = {}) {
    const int missing = total - db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    if (missing <= 0) return;
    const QString numbers =
        db.engine() == kv::Engine::PostgreSQL
            ? QStringLiteral("generate_series(0, ? - 1) n")
            : QStringLiteral(
                  "(WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n + 1 < "
                  "?) SELECT n FROM r)");
    db.exec(
        QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, "
                       "fDepth, fNBNumber, fShortNumber) SELECT ? + n, ? || CAST(n AS TEXT), ? || CAST(n "
                       "AS TEXT), ?, 0, 1, 1, '.' || CAST(? + n AS TEXT) || '.', ? || CAST(n AS TEXT) "
                       "FROM %1")
            .arg(numbers),
        {firstId, prefix, name, cls, firstId, prefix, missing});
    db.exec(QStringLiteral("INSERT INTO %1 (fitemid, fnumber, fname%2) SELECT fitemid, fNumber, fName%3 FROM "
                           "tblItem WHERE fitemid >= ? AND fitemid < ?")
                .arg(table, extraColumns, extraValues),
            {firstId, firstId + missing});
}

int loadBackdrop(kv::Database& db, int lines, int items) {
    const int bills = lines / kLinesPerBill;
    if (bills <= 0) return 0;
    if (items < 1000) {
        std::printf("  (no backdrop: it needs 1,000 items or more, and there are %d)\n", items);
        return 0;
    }
    const bool pg = db.engine() == kv::Engine::PostgreSQL;
    const kv::Value first = qlonglong(kBackdropFirstId);
    {
        kv::Transaction tx(db);
        fillUpTo(db, QStringLiteral("tblStock"), kv::basedata::kWarehouses, kBackdropFirstWarehouse,
                 QStringLiteral("CK"), QStringLiteral("仓库"), listcommands::kCompanyWarehouses);
        fillUpTo(db, QStringLiteral("tblSupply"), kv::basedata::kSuppliers, kBackdropFirstSupplier,
                 QStringLiteral("GS"), QStringLiteral("供应商"), listcommands::kCompanySuppliers,
                 QStringLiteral(", famount, fInitAmount"), QStringLiteral(", 0, 0"));
        const int warehouses = db.scalar(QStringLiteral("SELECT count(*) FROM tblStock")).toInt();
        const int suppliers = db.scalar(QStringLiteral("SELECT count(*) FROM tblSupply")).toInt();
        // each bill's supplier and warehouse by their places in id order, found by an index on the place
        auto ordered = [](const char* table, const char* alias) {
            return QStringLiteral(
                       "(SELECT fitemid, row_number() OVER (ORDER BY fitemid) - 1 AS r FROM %1) %2")
                .arg(QLatin1String(table), QLatin1String(alias));
        };
        const QString places = QStringLiteral("%1 ON s.r = b % ? JOIN %2 ON w.r = b % ?")
                                   .arg(ordered("tblSupply", "s"), ordered("tblStock", "w"));
        db.exec(
            pg ? QStringLiteral(
                     "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, "
                     "ftrantype, frob, fstatus, fcancellation, fstockid1, fsupplyid, fOperator) SELECT ? + "
                     "b, 'BD' || CAST(? + b AS VARCHAR), CAST(? + b AS VARCHAR), DATE '2026-01-06' + b % 26, "
                     "2026, 1, 2, 0, 0, 0, w.fitemid, s.fitemid, 1 FROM generate_series(0, ? - 1) b JOIN %1")
                     .arg(places)
               : QStringLiteral(
                     "WITH RECURSIVE n(b) AS (SELECT 0 UNION ALL SELECT b + 1 FROM n WHERE b + 1 < ?) "
                     "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, "
                     "ftrantype, frob, fstatus, fcancellation, fstockid1, fsupplyid, fOperator) SELECT ? + "
                     "b, 'BD' || (? + b), CAST(? + b AS TEXT), date('2026-01-06', '+' || (b % 26) || ' "
                     "days'), "
                     "2026, 1, 2, 0, 0, 0, w.fitemid, s.fitemid, 1 FROM n JOIN %1")
                     .arg(places),
            pg ? kv::Params{first, first, first, bills, suppliers, warehouses}
               : kv::Params{bills, first, first, first, suppliers, warehouses});
        const QString item =
            listcommands::placedItemSql(QStringLiteral("(h.finterid - ?)"), QStringLiteral("l"));
        // the item's values, the bill's place bound before each of its two uses
        const kv::Params v = listcommands::placedItemValues(warehouses, items);
        kv::Params values{v[0], first, v[1], v[2], first, v[3], v[4]};
        if (pg) {
            values.insert(values.end(), {kLinesPerBill, first});
        } else {
            values.insert(values.begin(), kLinesPerBill);
            values.push_back(first);
        }
        db.exec(
            pg ? QStringLiteral(
                     "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, fzs, "
                     "fweight, famount) SELECT h.finterid, l, l, %1, 0, 2, 0, 0, 20 FROM icstockbill h CROSS "
                     "JOIN generate_series(1, ?) l WHERE h.finterid >= ? ORDER BY h.finterid, l")
                     .arg(item)
               : QStringLiteral(
                     "WITH RECURSIVE n(l) AS (SELECT 1 UNION ALL SELECT l + 1 FROM n WHERE l < ?) INSERT "
                     "INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, fzs, "
                     "fweight, famount) SELECT h.finterid, l, l, %1, 0, 2, 0, 0, 20 FROM icstockbill h CROSS "
                     "JOIN n WHERE h.finterid >= ? ORDER BY h.finterid, l")
                     .arg(item),
            values);
        // the bills' amounts summed per supplier once
        db.exec(
            QStringLiteral(
                "UPDATE tblSupply SET famount = round(coalesce(famount, 0) + t.amount, 6) FROM (SELECT "
                "h.fsupplyid, sum(e.famount) AS amount FROM icstockbill h JOIN icstockbillentry e ON "
                "e.finterid = h.finterid WHERE h.finterid >= ? GROUP BY h.fsupplyid) t WHERE t.fsupplyid = "
                "tblSupply.fitemid"),
            {first});
        tx.commit();
    }
    const kv::ProcResult rebuilt = kv::ProcRegistry::call(db, QStringLiteral("sp_QT_adjustTimeStock"));
    if (rebuilt.ret != 1) std::fprintf(stderr, "rebuild: %s\n", qPrintable(rebuilt.message));
    // as autovacuum leaves a server after so many rows
    if (pg) db.exec(QStringLiteral("VACUUM ANALYZE"));
    return bills;
}

// Audit of `count` bills of the backdrop at once, then its undo, as the list's commands run them through
// the state service (the list holds no more than its cap of lines, fewer than these bills have).
void auditSteps(kv::Database& db, int backdropBills, int count, int runs) {
    if (count <= 0 || backdropBills < count) return;
    const bills::BillKindDef& kind = *bills::billKind(bills::kPurchaseReceipt);
    QList<qint64> ids;
    for (int b = 0; b < count; ++b) ids << kBackdropFirstId + b;
    std::vector<double> audits, undos;
    QString auditFigure, undoFigure;
    const kv::Params range{qlonglong(kBackdropFirstId), qlonglong(kBackdropFirstId + count)};
    auto audited = [&] {
        return db
            .scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE finterid >= ? AND finterid < ? "
                                   "AND fstatus = 1"),
                    range)
            .toInt();
    };
    for (int run = 0; run < runs; ++run) {
        bills::OpResult r;
        audits.push_back(
            timed([&] { r = bills::BillStateService(db, kind, 1).run(bills::BillOp::Audit, ids); }));
        auditFigure = QStringLiteral("%1 of %2 bills audited (%3)")
                          .arg(audited())
                          .arg(count)
                          .arg(r.ok ? QStringLiteral("ok") : r.message);
        undos.push_back(
            timed([&] { r = bills::BillStateService(db, kind, 1).run(bills::BillOp::UndoAudit, ids); }));
        undoFigure = QStringLiteral("%1 of %2 bills audited (%3)")
                         .arg(audited())
                         .arg(count)
                         .arg(r.ok ? QStringLiteral("ok") : r.message);
    }
    std::printf(" %d bills of the backdrop at once, through the state service\n", count);
    report("审核", audits, auditFigure);
    report("反审核", undos, undoFigure);
}

// A digest of every cell the list shows, so that two ways of listing can be compared.
QString shownDigest(const bills::BillResultWindow& w) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    const QAbstractItemModel* m = w.model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            h.addData(m->index(r, c).data().toString().toUtf8());
            h.addData(QByteArrayView("\t"));
        }
    return QString::fromLatin1(h.result().toHex().left(12));
}

// The bill list of this year as it opens: 1,001 receipts of 20 lines spread over the year, more than
// the list's cap of lines, so it shows the first 20,000 lines and the totals row.
void yearSteps(kv::Database& db, int runs) {
    bills::LibrarySettings s;
    s.kind = *bills::billKind(bills::kPurchaseReceipt);
    s.billCaption = s.kind.caption;
    s.db = &db;
    kv::session().userId = 1;
    kv::session().isAdmin = true;
    kv::MsgBoxScript box;
    const int year = QDate::currentDate().year();
    constexpr int kYearBills = 1001;
    const qint64 firstId = 900000;
    loadBills(db, s.kind, firstId, kYearBills,
              [year](int b) { return QDate(year, 1, 1).addDays(b * 360 / kYearBills); });
    if (db.engine() == kv::Engine::PostgreSQL) db.exec(QStringLiteral("ANALYZE"));
    // the window's defaults: 今年, 作废 正常
    auto choose = [](bills::BillFindWindow& find) {
        find.clearCriteria();
        find.periodBox()->setCurrentIndex(3);  // 今年
    };
    // the list's own statement with the values the query window binds
    kv::Params params;
    QString sql;
    {
        bills::BillFindWindow find(s);
        choose(find);
        sql =
            bills::BillQuery(db, s.kind, bills::Viewer::fromSession())
                .statement({}, bills::buildMainCondition(db, find.choices(), QDate::currentDate()), &params);
    }
    // hand-written SQL of the same rows: the columns the list reads, the year's lines in the list's
    // order, the first of them
    kv::Params handParams;
    QString hand;
    {
        bills::BillFindWindow find(s);
        choose(find);
        const bills::ConditionSql main = bills::buildMainCondition(db, find.choices(), QDate::currentDate());
        const QString columns = bills::BillQuery(db, s.kind, bills::Viewer::fromSession()).readColumns();
        hand = QStringLiteral("SELECT %1 FROM %2 WHERE 1=1%3 ORDER BY finterid, forderid, fentryid LIMIT %4")
                   .arg(columns, s.kind.view, main.sql)
                   .arg(bills::BillQuery::kLineCap + 1);
        handParams = main.params;
    }
    // PostgreSQL: a statement's own time on the server (planned and run), as EXPLAIN ANALYZE gives it
    // without timing each step; the values are the year's two days
    auto withDates = [](QString text, const kv::Params& values) -> std::optional<QString> {
        for (const kv::Value& v : values) {
            if (v.v.metaType().id() != QMetaType::QDate) return std::nullopt;
            text.replace(text.indexOf(u'?'), 1,
                         QStringLiteral("DATE '%1'").arg(v.v.toDate().toString(Qt::ISODate)));
        }
        return text;
    };
    auto onServer = [&](const QString& statement, const kv::Params& values) -> std::optional<double> {
        const std::optional<QString> text = withDates(statement, values);
        if (!text) return std::nullopt;
        kv::Rows e = db.exec(QStringLiteral("EXPLAIN (ANALYZE, TIMING OFF) ") + *text);
        double ms = 0;
        while (e.next()) {
            const QString line = e.value(0).toString().trimmed();
            if (line.startsWith(QLatin1String("Planning Time:")) ||
                line.startsWith(QLatin1String("Execution Time:")))
                ms += line.section(u':', 1).trimmed().section(u' ', 0, 0).toDouble();
        }
        return ms;
    };
    // each statement's plan, once: SQLite's EXPLAIN QUERY PLAN, PostgreSQL's EXPLAIN ANALYZE
    auto printPlan = [&](const char* what, const QString& statement, const kv::Params& values) {
        std::printf("  plan of %s:\n", what);
        if (db.engine() == kv::Engine::PostgreSQL) {
            const std::optional<QString> text = withDates(statement, values);
            if (!text) return;
            kv::Rows e = db.exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS, TIMING OFF) ") + *text);
            while (e.next()) std::printf("    %s\n", qPrintable(e.value(0).toString()));
        } else {
            kv::Rows e = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, values);
            while (e.next()) std::printf("    %s\n", qPrintable(e.value(3).toString()));
        }
    };
    std::vector<double> opens, statements, hands, servers, handServers, queries, shows;
    QString figure, statementFigure, handFigure;
    for (int run = 0; run < runs; ++run) {
        bills::BillFindWindow find(s);
        choose(find);
        bills::BillResultWindow* w = find.resultWindow();
        box.clear();
        opens.push_back(timed([&] {
            if (!find.runQuery()) return;
            w->show();
            QApplication::processEvents();
        }));
        // what any list of these rows costs at least: every value of every row read once, by
        // position, the figures into decimals and summed
        auto readByPosition = [&](const QString& statement, const kv::Params& values, QString* out) {
            kv::RowReader r(db, statement, values);
            const QSqlRecord rec = r.query().record();
            std::vector<bool> figures;
            for (int i = 0; i < r.columnCount(); ++i)
                figures.push_back(rec.field(i).metaType().id() == QMetaType::Double);
            const int amount = r.column(QStringLiteral("famount"));
            figures[size_t(amount)] = true;  // SQLite gives a view's figure no type
            int rows = 0;
            kv::Decimal amounts;
            while (r.next()) {
                ++rows;
                for (int i = 0; i < r.columnCount(); ++i) {
                    if (!figures[size_t(i)]) {
                        (void)r.value(i);
                        continue;
                    }
                    const kv::Decimal d = r.decimal(i);
                    if (i == amount) amounts = amounts + d;
                }
            }
            *out = QStringLiteral("rows %1, amount %2").arg(rows).arg(amounts.toString());
        };
        statements.push_back(timed([&] { readByPosition(sql, params, &statementFigure); }));
        hands.push_back(timed([&] { readByPosition(hand, handParams, &handFigure); }));
        if (db.engine() == kv::Engine::PostgreSQL) {
            if (const std::optional<double> ms = onServer(sql, params)) servers.push_back(*ms);
            if (const std::optional<double> ms = onServer(hand, handParams)) handServers.push_back(*ms);
        }
        std::optional<bills::QueryResult> again;
        queries.push_back(timed([&] { again = find.requery(); }));
        if (again) shows.push_back(timed([&] { w->setResult(std::move(*again)); }));
        figure = QStringLiteral("rows %1, shown %2, %3")
                     .arg(w->model()->rowCount())
                     .arg(shownDigest(*w), w->countLabel()->text().section(u'(', 0, 0));
        w->hide();
    }
    std::printf(" the bill list of a year (%d bills of %d lines)\n", kYearBills, kLinesPerBill);
    report("list opened (query, rows shown, drawn)", opens, figure);
    report("  its statement, read by position", statements, statementFigure);
    report("  hand-written SQL of the same rows, read so", hands, handFigure);
    report("  the query", queries, QString());
    if (!shows.empty()) report("  showing its rows", shows, QString());
    if (!servers.empty()) report("  its statement on the server", servers, QStringLiteral("EXPLAIN ANALYZE"));
    if (!handServers.empty())
        report("  the hand-written SQL on the server", handServers, QStringLiteral("EXPLAIN ANALYZE"));
    std::printf("  list opened over its statement read by position: %.2f",
                median(opens) / median(statements));
    if (!servers.empty()) std::printf(", over it on the server: %.2f", median(opens) / median(servers));
    std::printf("; over the hand-written SQL: %.2f (target: at most 1.3, and at most 300 ms)\n",
                median(opens) / median(hands));
    printPlan("the list's statement", sql, params);
    printPlan("the hand-written SQL", hand, handParams);
    std::fflush(stdout);
}

// ---- The bill list at a company's size, as the query window opens it ----
// 10^4 suppliers and 50,000 purchase receipts of 20 lines (10^6 lines), dated over the four and a half
// years up to today, so that this year holds some 11,000 bills; every 97th bill voided, every 389th
// stored as void with -1, every third audited. Their own account set rows, removed when the step ends.
constexpr int kListSuppliers = 10000;
constexpr int kListFirstSupplier = 400000;
constexpr int kListBills = 50000;
constexpr int kListDays = 1643;
constexpr qint64 kListFirstId = 3000000;

struct ListData {
    QString rareItemCode;  // the code of an item on one line of the year
    QString partnerName;   // a supplier of a bill or two of the year
};

// The bill of the list data dated on day `day` from the first day (the first of that day).
int listBillOfDay(int day) { return int((qint64(day) * kListBills + kListDays - 1) / kListDays); }

ListData loadListData(kv::Database& db, int items) {
    const bool pg = db.engine() == kv::Engine::PostgreSQL;
    const QDate today = QDate::currentDate();
    const QDate first = today.addDays(-(kListDays - 1));
    const int stock = db.scalar(QStringLiteral("SELECT min(fitemid) FROM tblStock")).toInt();
    const int firstItem = 100000 + kGroups;
    // the last item is left out of the spread, and put on one line of the year below
    const int rareItem = firstItem + items - 1;
    const QString numbers =
        pg ? QStringLiteral("generate_series(0, ? - 1) n")
           : QStringLiteral(
                 "(WITH RECURSIVE r(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM r WHERE n + 1 < ?) "
                 "SELECT n FROM r)");
    kv::Transaction tx(db);
    db.exec(
        QStringLiteral("INSERT INTO tblItem (fitemid, fNumber, fName, fitemclassid, fParentid, fisDetail, "
                       "fDepth, fNBNumber, fShortNumber) SELECT ? + n, 'GY' || CAST(n AS TEXT), '供应商' || "
                       "CAST(n AS TEXT), ?, 0, 1, 1, '.' || CAST(? + n AS TEXT) || '.', 'GY' || CAST(n AS "
                       "TEXT) FROM %1")
            .arg(numbers),
        {kListFirstSupplier, int(kv::basedata::kSuppliers), kListFirstSupplier, kListSuppliers});
    db.exec(QStringLiteral(
                "INSERT INTO tblSupply (fitemid, fnumber, fname, famount, fInitAmount) SELECT fitemid, "
                "fNumber, fName, 0, 0 FROM tblItem WHERE fitemid >= ? AND fitemid < ?"),
            {kListFirstSupplier, kListFirstSupplier + kListSuppliers});
    const QString day = pg ? QStringLiteral("CAST(? AS DATE) + CAST(n * %1 / %2 AS INTEGER)")
                           : QStringLiteral("date(?, '+' || (n * %1 / %2) || ' days')");
    db.exec(
        QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, "
                       "ftrantype, frob, fstatus, fchecker, fcancellation, fstockid1, fsupplyid, fOperator) "
                       "SELECT ? + n, 'YL' || CAST(? + n AS TEXT), CAST(? + n AS TEXT), %1, 2026, 1, 2, 0, "
                       "CASE WHEN n % 3 = 0 THEN 1 ELSE 0 END, CASE WHEN n % 3 = 0 THEN 1 END, CASE WHEN n "
                       "% 389 = 0 THEN -1 WHEN n % 97 = 0 THEN 1 ELSE 0 END, ?, ? + n % ?, 1 FROM %2")
            .arg(day.arg(kListDays).arg(kListBills), numbers),
        {qlonglong(kListFirstId), qlonglong(kListFirstId), qlonglong(kListFirstId), first, stock,
         kListFirstSupplier, kListSuppliers, kListBills});
    db.exec(
        QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, "
                       "fzs, fweight, fprice, famount) SELECT ? + n / %1, n % %1 + 1, n % %1 + 1, ? + "
                       "CAST((CAST(n AS BIGINT) * 7919) % ? AS INTEGER), 0, 2, 0, 0, 10, 20 FROM %2")
            .arg(kLinesPerBill)
            .arg(numbers),
        {qlonglong(kListFirstId), firstItem, items - 1, kListBills * kLinesPerBill});
    // a bill in the middle of this year, not void, holds the one line of the rare item
    const int yearDay = int(first.daysTo(QDate(today.year(), 1, 1)));
    int mid = listBillOfDay(std::max(0, yearDay) + int(QDate(today.year(), 1, 1).daysTo(today)) / 2);
    while (mid % 97 == 0 || mid % 389 == 0) ++mid;
    db.exec(QStringLiteral("UPDATE icstockbillentry SET fitemid = ? WHERE finterid = ? AND fentryid = 7"),
            {rareItem, qlonglong(kListFirstId + mid)});
    tx.commit();
    ListData d;
    d.rareItemCode =
        db.scalar(QStringLiteral("SELECT fnumber FROM ICItem WHERE fitemid = ?"), {rareItem}).toString();
    d.partnerName = db.scalar(QStringLiteral("SELECT fname FROM tblSupply WHERE fitemid = ?"),
                              {kListFirstSupplier + (mid + 3) % kListSuppliers})
                        .toString();
    return d;
}

void removeListData(kv::Database& db) {
    kv::Transaction tx(db);
    const kv::Params bills{qlonglong(kListFirstId), qlonglong(kListFirstId + kListBills)};
    db.exec(QStringLiteral("DELETE FROM icstockbillentry WHERE finterid >= ? AND finterid < ?"), bills);
    db.exec(QStringLiteral("DELETE FROM icstockbill WHERE finterid >= ? AND finterid < ?"), bills);
    const kv::Params suppliers{kListFirstSupplier, kListFirstSupplier + kListSuppliers};
    db.exec(QStringLiteral("DELETE FROM tblSupply WHERE fitemid >= ? AND fitemid < ?"), suppliers);
    db.exec(QStringLiteral("DELETE FROM tblItem WHERE fitemid >= ? AND fitemid < ?"), suppliers);
    tx.commit();
}

// The tables the list reads, whose statistics the step keeps apart.
const char* const kListTables[] = {"icstockbill", "icstockbillentry", "tblSupply", "tblItem", "ICItem"};

// How many columns of the list's tables have statistics (PostgreSQL's pg_stats, SQLite's sqlite_stat1).
int statisticsRows(kv::Database& db) {
    QStringList names;
    for (const char* t : kListTables) names << QStringLiteral("'%1'").arg(QString::fromLatin1(t).toLower());
    if (db.engine() == kv::Engine::PostgreSQL)
        return db
            .scalar(
                QStringLiteral("SELECT count(*) FROM pg_stats WHERE tablename IN (%1)").arg(names.join(u',')))
            .toInt();
    if (db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_stat1'")).toInt() ==
        0)
        return 0;
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE lower(tbl) IN (%1)")
                    .arg(names.join(u',')))
        .toInt();
}

// Every value of every row read once, by position, the figures into decimals; the rows' bill and line
// ids, in their order, into `ids`. On PostgreSQL in a transaction of its own with the list's settings
// (not compiled, its sort in memory), as the list runs its statement.
void readListRows(kv::Database& db, const QString& statement, const kv::Params& values,
                  QList<QPair<qint64, qint64>>* ids) {
    std::optional<kv::Transaction> tx;
    if (db.engine() == kv::Engine::PostgreSQL) {
        tx.emplace(db);
        for (const QString& setting : bills::BillQuery::postgresSettings()) db.exec(setting);
    }
    kv::RowReader r(db, statement, values);
    const QSqlRecord rec = r.query().record();
    const int bill = r.column(QStringLiteral("finterid"));
    const int entry = r.column(QStringLiteral("fentryid"));
    std::vector<bool> figures;
    for (int i = 0; i < r.columnCount(); ++i)
        figures.push_back(rec.field(i).metaType().id() == QMetaType::Double);
    ids->clear();
    while (r.next()) {
        ids->append(qMakePair(r.integer(bill), r.integer(entry)));
        for (int i = 0; i < r.columnCount(); ++i) {
            if (figures[size_t(i)])
                (void)r.decimal(i);
            else
                (void)r.value(i);
        }
    }
}

// The rows a list shows of these: cut before the bill the cap would split.
QList<QPair<qint64, qint64>> cutAtCap(QList<QPair<qint64, qint64>> rows) {
    const qsizetype cap = bills::BillQuery::kLineCap;
    if (rows.size() <= cap) return rows;
    qsizetype keep = cap;
    while (keep > 0 && rows[keep - 1].first == rows[cap].first) --keep;
    rows.resize(keep == 0 ? cap : keep);
    return rows;
}

void printListPlan(kv::Database& db, const char* what, const QString& statement, const kv::Params& values) {
    std::printf("    plan of %s:\n", what);
    if (db.engine() == kv::Engine::PostgreSQL) {
        QString text = statement;
        for (const kv::Value& v : values) {
            const QString literal =
                v.v.metaType().id() == QMetaType::QDate
                    ? QStringLiteral("DATE '%1'").arg(v.v.toDate().toString(Qt::ISODate))
                    : QStringLiteral("'%1'").arg(v.v.toString().replace(u'\'', QStringLiteral("''")));
            text.replace(text.indexOf(u'?'), 1, literal);
        }
        // with the list's settings, as the list runs it
        kv::Transaction tx(db);
        for (const QString& setting : bills::BillQuery::postgresSettings()) db.exec(setting);
        kv::Rows e = db.exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + text);
        while (e.next()) std::printf("      %s\n", qPrintable(e.value(0).toString()));
    } else {
        kv::Rows e = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, values);
        while (e.next()) std::printf("      %s\n", qPrintable(e.value(3).toString()));
    }
}

// One list the user asks for: the window's defaults (今年, 作废 正常, 审核 and 红蓝字 全部) with a period
// and at most one criterion; beside it the hand-written statements of its rows, the best of which the
// list is measured against.
struct ListCase {
    const char* name;
    int period = 3;  // index in the period box: 1 本月, 3 今年
    int field = 0;   // criterion's query field (1-based), 0 none
    const char* word = "";
    QString value;
    std::function<QList<QPair<QString, kv::Params>>(const QString& columns, const QDate& from,
                                                    const QDate& to)>
        hand;
};

void listCase(kv::Database& db, bills::LibrarySettings& s, const ListCase& c, int runs,
              kv::MsgBoxScript& box) {
    auto choose = [&](bills::BillFindWindow& find) {
        find.clearCriteria();
        find.periodBox()->setCurrentIndex(c.period);
        if (c.field > 0) {
            find.chooseField(1, c.field);
            find.chooseWord(1, QString::fromUtf8(c.word));
            find.setValue(1, c.value);
        }
    };
    // the window's own statement, to name the columns the hand-written SQL reads and show its plan
    QString sql, voidChoice;
    kv::Params params;
    bills::ConditionSql main;
    {
        bills::BillFindWindow find(s);
        choose(find);
        voidChoice = find.voidBox()->currentText();
        main = bills::buildMainCondition(db, find.choices(), QDate::currentDate());
        const bills::ConditionSql seek = bills::ConditionBuilder(bills::loadQueryFields(db, s.kind.kind))
                                             .build(bills::trimmedRows(find.rows()));
        sql = bills::BillQuery(db, s.kind, bills::Viewer::fromSession()).statement(seek, main, &params);
    }
    const QDate today = QDate::currentDate();
    const QDate from = c.period == 1 ? QDate(today.year(), today.month(), 1) : QDate(today.year(), 1, 1);
    const QDate to = c.period == 1 ? from.addMonths(1) : from.addYears(1);
    const QString columns = bills::BillQuery(db, s.kind, bills::Viewer::fromSession()).readColumns();
    const QList<QPair<QString, kv::Params>> hands = c.hand(columns, from, to);

    std::vector<double> opens, rereads, statements;
    QList<QPair<qint64, qint64>> statementRows;
    std::vector<std::vector<double>> handTimes(size_t(hands.size()));
    QList<QPair<qint64, qint64>> shown;
    std::vector<QList<QPair<qint64, qint64>>> handRows(size_t(hands.size()));
    QString countText;
    for (int run = 0; run < runs; ++run) {
        bills::BillFindWindow find(s);
        choose(find);
        bills::BillResultWindow* w = find.resultWindow();
        box.clear();
        opens.push_back(timed([&] {
            if (!find.runQuery()) return;
            w->show();
            QApplication::processEvents();
        }));
        std::optional<bills::QueryResult> again;
        rereads.push_back(timed([&] {
            again = find.requery();
            if (again) w->setResult(std::move(*again));
            QApplication::processEvents();
        }));
        shown.clear();
        for (const bills::ResultLine& l : w->model()->result().lines) shown << qMakePair(l.billId, l.entryId);
        countText = w->countLabel()->text().section(u'(', 0, 0);
        statements.push_back(timed([&] { readListRows(db, sql, params, &statementRows); }));
        for (qsizetype h = 0; h < hands.size(); ++h)
            handTimes[size_t(h)].push_back(
                timed([&] { readListRows(db, hands[h].first, hands[h].second, &handRows[size_t(h)]); }));
        w->hide();
    }
    size_t best = 0;
    for (size_t h = 1; h < handTimes.size(); ++h)
        if (median(handTimes[h]) < median(handTimes[best])) best = h;
    bool agree = true;
    for (const auto& rows : handRows) agree = agree && cutAtCap(rows) == shown;
    std::printf("   %s (作废 %s)\n", c.name, qPrintable(voidChoice));
    report("    list opened (query, shown, drawn)", opens, countText);
    report("    list read again (query, shown)", rereads, QString());
    report("    its statement, read by position", statements,
           QStringLiteral("%1 rows").arg(statementRows.size()));
    for (size_t h = 0; h < handTimes.size(); ++h)
        report(h == best ? "    best hand-written SQL, read by position" : "    other hand-written SQL",
               handTimes[h], QStringLiteral("%1 rows").arg(handRows[h].size()));
    std::printf(
        "    over the best hand-written: opened %.2f, read again %.2f, its statement %.2f; rows as the "
        "hand-written: %s\n",
        median(opens) / median(handTimes[best]), median(rereads) / median(handTimes[best]),
        median(statements) / median(handTimes[best]),
        agree && cutAtCap(statementRows) == shown ? "yes" : "NO");
    if (qEnvironmentVariableIntValue("KV_BENCH_PLANS") > 0) {
        printListPlan(db, "the list's statement", sql, params);
        printListPlan(db, "the best hand-written SQL", hands[qsizetype(best)].first,
                      hands[qsizetype(best)].second);
    }
    std::fflush(stdout);
}

struct Options {
    int items = 100000, runs = 5, backdropLines = 0, auditBills = 40000;
    bool commandsOnTheirDay = false;
};

// The list's cases at the window's defaults, before the first ANALYZE and with statistics.
void listSteps(kv::Database& db, const Options& o) {
    if (o.items < 1000) {
        std::printf("  (no bill list at a company's size: it needs 1,000 items or more)\n");
        return;
    }
    const bool pg = db.engine() == kv::Engine::PostgreSQL;
    // nothing analyses the list's tables behind the step's back
    if (pg)
        for (const char* t : kListTables)
            db.exec(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)")
                        .arg(QString::fromLatin1(t)));
    ListData data;
    const double loaded = timed([&] { data = loadListData(db, o.items); });
    const QDate today = QDate::currentDate();
    const int yearBills =
        db.scalar(QStringLiteral(
                      "SELECT count(*) FROM icstockbill WHERE finterid >= ? AND fdate >= ? AND fdate < ?"),
                  {qlonglong(kListFirstId), QDate(today.year(), 1, 1), QDate(today.year() + 1, 1, 1)})
            .toInt();
    std::printf(
        " the bill list at a company's size: %d suppliers, %d bills of %d lines over %d days to today, "
        "%d bills this year (loaded in %.0f ms)\n",
        kListSuppliers, kListBills, kLinesPerBill, kListDays, yearBills, loaded);
    bills::LibrarySettings s;
    s.kind = *bills::billKind(bills::kPurchaseReceipt);
    s.billCaption = s.kind.caption;
    s.db = &db;
    kv::session().userId = 1;
    kv::session().isAdmin = true;
    kv::MsgBoxScript box;
    const QString order =
        QStringLiteral(" ORDER BY finterid, forderid, fentryid LIMIT %1").arg(bills::BillQuery::kLineCap + 1);
    const QString view = s.kind.view;
    // the plain statement of the rows, the year's bills not void by the stored column
    auto plain = [=](const QString& columns, const QString& where, kv::Params p, const QDate& from,
                     const QDate& to) {
        p.insert(p.begin(), {from, to});
        return qMakePair(
            QStringLiteral("SELECT %1 FROM %2 WHERE fdate >= ? AND fdate < ? AND fcancellation = 0%3")
                    .arg(columns, view, where) +
                order,
            p);
    };
    // the range's bills not void in their order, their lines up to the cap: on PostgreSQL read bill by
    // bill, a plan that does not hang on how many lines the engine guesses the range holds; on SQLite
    // the first lines' bills by the header and line tables, then their lines
    auto billsFirst = [=](const QString& columns, const QDate& from, const QDate& to) {
        const QString bills = QStringLiteral(
            "SELECT finterid FROM icstockbill WHERE ftrantype = 2 AND fdate >= ? AND fdate < ? AND "
            "fcancellation = 0 ORDER BY finterid");
        if (!pg)
            return qMakePair(
                QStringLiteral(
                    "SELECT %1 FROM %2 WHERE finterid IN (SELECT h.finterid FROM (%3) h CROSS JOIN "
                    "icstockbillentry e ON e.finterid = h.finterid ORDER BY h.finterid LIMIT %4)")
                        .arg(columns, view, bills)
                        .arg(bills::BillQuery::kLineCap + 1) +
                    order,
                kv::Params{from, to});
        QString outer = columns;
        outer.replace(QRegularExpression(QStringLiteral("\\b(\\w+)\\b")), QStringLiteral("v.\\1"));
        return qMakePair(
            QStringLiteral(
                "SELECT %1 FROM (%2) h CROSS JOIN LATERAL (SELECT %3, forderid AS lineorder FROM %4 "
                "WHERE finterid = h.finterid OFFSET 0) v ORDER BY h.finterid, v.lineorder, "
                "v.fentryid LIMIT %5")
                .arg(outer, bills, columns, view)
                .arg(bills::BillQuery::kLineCap + 1),
            kv::Params{from, to});
    };
    using Hands = QList<QPair<QString, kv::Params>>;
    const QString like = QStringLiteral(" AND lower(CAST(fitemidNumber AS TEXT)) LIKE lower(?) ESCAPE '\\'");
    const QString likeItems = QStringLiteral(
        "SELECT fitemid FROM ICItem WHERE lower(CAST(fnumber AS TEXT)) LIKE lower(?) ESCAPE '\\'");
    const QString pattern = QStringLiteral("%G07%");
    const ListCase cases[] = {
        {"今年",
         3,
         0,
         "",
         {},
         [=](const QString& cols, const QDate& from, const QDate& to) {
             return Hands{plain(cols, {}, {}, from, to), billsFirst(cols, from, to)};
         }},
        {"本月",
         1,
         0,
         "",
         {},
         [=](const QString& cols, const QDate& from, const QDate& to) {
             return Hands{plain(cols, {}, {}, from, to), billsFirst(cols, from, to)};
         }},
        {"今年, 供应商 等于 one supplier", 3, 3, "等于", data.partnerName,
         [=](const QString& cols, const QDate& from, const QDate& to) {
             const QString suppliers = QStringLiteral("SELECT fitemid FROM tblSupply WHERE fname = ?");
             return Hands{plain(cols, QStringLiteral(" AND fsupplyidName = ?"), {data.partnerName}, from, to),
                          plain(cols,
                                pg ? QStringLiteral(" AND fsupplyid = ANY(ARRAY(%1))").arg(suppliers)
                                   : QStringLiteral(" AND fsupplyid IN (%1)").arg(suppliers),
                                {data.partnerName}, from, to)};
         }},
        {"今年, 物料代码 等于 an item on one line", 3, 5, "等于", data.rareItemCode,
         [=](const QString& cols, const QDate& from, const QDate& to) {
             const QString bills = QStringLiteral(
                 "SELECT e.finterid FROM icstockbillentry e JOIN ICItem i ON i.fitemid = e.fitemid WHERE "
                 "i.fnumber = ?");
             return Hands{
                 plain(cols, QStringLiteral(" AND fitemidNumber = ?"), {data.rareItemCode}, from, to),
                 plain(cols,
                       (pg ? QStringLiteral(" AND finterid = ANY(ARRAY(%1))")
                           : QStringLiteral(" AND finterid IN (%1)"))
                               .arg(bills) +
                           QStringLiteral(" AND fitemidNumber = ?"),
                       {data.rareItemCode, data.rareItemCode}, from, to)};
         }},
        {"今年, 物料代码 包含 G07 (a tenth of the lines)", 3, 5, "包含", QStringLiteral("G07"),
         [=](const QString& cols, const QDate& from, const QDate& to) {
             return Hands{plain(cols, like, {pattern}, from, to),
                          plain(cols,
                                like + (pg ? QStringLiteral(" AND (fitemid IN (%1)) IS TRUE")
                                           : QStringLiteral(" AND fitemid IN (%1)"))
                                           .arg(likeItems),
                                {pattern, pattern}, from, to)};
         }},
    };
    for (const bool analysed : {false, true}) {
        if (analysed) db.exec(QStringLiteral("ANALYZE"));
        std::printf("  %s (%d columns of the list's tables with statistics)\n",
                    analysed ? "with statistics (after ANALYZE)" : "before the first ANALYZE",
                    statisticsRows(db));
        for (const ListCase& c : cases)
            if (QString::fromUtf8(c.name).contains(qEnvironmentVariable("KV_BENCH_LIST_CASE")))
                listCase(db, s, c, o.runs, box);
    }
    if (qEnvironmentVariableIntValue("KV_BENCH_KEEP_LIST") > 0) return;
    removeListData(db);
    if (pg) {
        for (const char* t : kListTables)
            db.exec(QStringLiteral("ALTER TABLE %1 RESET (autovacuum_enabled)").arg(QString::fromLatin1(t)));
        db.exec(QStringLiteral("ANALYZE"));
    } else {
        // the file goes on as the program leaves it, without statistics
        db.exec(QStringLiteral("DROP TABLE IF EXISTS sqlite_stat1"));
        db.exec(QStringLiteral("DROP TABLE IF EXISTS sqlite_stat4"));
    }
}

void runOn(const char* engine, kv::Database& db, const Options& o) {
    std::printf("%s, %d items in %d groups, %d bills of %d lines\n", engine, o.items, kGroups, kBills,
                kLinesPerBill);
    // the list's step measures its tables before their first ANALYZE too: it analyses them itself
    const bool list = benchsupport::wanted(QStringLiteral("list"));
    const double loaded = timed([&] { loadItems(db, o.items, !list); });
    std::printf("  (items loaded in %.0f ms)\n", loaded);
    if (list) listSteps(db, o);
    int backdrop = 0;
    if (o.backdropLines > 0) {
        const double filled = timed([&] { backdrop = loadBackdrop(db, o.backdropLines, o.items); });
        std::printf(
            "  (backdrop of %d lines over %d bills loaded, stock rebuilt, in %.0f ms; %d stock rows)\n",
            backdrop * kLinesPerBill, backdrop, filled,
            db.scalar(QStringLiteral("SELECT count(*) FROM tblTimeStock")).toInt());
    }
    if (benchsupport::wanted(QStringLiteral("items"))) itemSteps(db, o.runs);
    if (benchsupport::wanted(QStringLiteral("codes"))) codeSteps(db, o.runs);
    if (benchsupport::wanted(QStringLiteral("bills")))
        listcommands::commandSteps(db, o.runs, o.items, backdrop > 0, o.commandsOnTheirDay);
    if (benchsupport::wanted(QStringLiteral("audit"))) auditSteps(db, backdrop, o.auditBills, o.runs);
    if (benchsupport::wanted(QStringLiteral("year"))) yearSteps(db, o.runs);
}

}  // namespace

int main(int argc, char** argv) {
    kv::keepFreedMemory();
    kv::registerStockProcedures();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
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
            if (i + 1 < args.size() && args[i + 1].startsWith(QLatin1String("postgres"))) pgUri = args[++i];
        } else if (a == QLatin1String("--runs") && i + 1 < args.size()) {
            o.runs = std::max(1, args[++i].toInt());
        } else if (a == QLatin1String("--items") && i + 1 < args.size()) {
            o.items = std::max(kGroups, args[++i].toInt());
        } else if (a == QLatin1String("--backdrop-lines") && i + 1 < args.size()) {
            o.backdropLines = std::max(0, args[++i].toInt());
        } else if (a == QLatin1String("--audit-bills") && i + 1 < args.size()) {
            o.auditBills = std::max(0, args[++i].toInt());
        } else if (a == QLatin1String("--commands-on-their-day")) {
            o.commandsOnTheirDay = true;
        } else {
            std::fprintf(stderr,
                         "usage: lists_bench [--items N] [--runs N] [--backdrop-lines N] [--audit-bills N] "
                         "[--commands-on-their-day] [--pg-only] [--pg [URI]]\n");
            return 2;
        }
    }
    std::printf("lists_bench: medians of %d runs, wall-clock (milliseconds)\n", o.runs);
    try {
        if (sqlite) {
            QTemporaryDir dir;
            std::optional<kv::Database> opened = benchsupport::newSqliteAccountSet(
                qEnvironmentVariable("KV_BENCH_SQLITE_FILE", dir.filePath(QStringLiteral("lists.kv"))),
                kv::AccountTemplate::Demo);
            if (!opened) return 1;
            kv::Database& db = *opened;
            runOn("SQLite", db, o);
        }
        if (pg) {
            std::optional<benchsupport::PgDatabase> target = benchsupport::PgDatabase::make(pgUri, "kvlists");
            if (!target) return 1;
            kv::Database db = target->open();
            bills::buildAccountSet(db, kv::AccountTemplate::Demo);
            runOn("PostgreSQL", db, o);
        }
    } catch (const kv::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
