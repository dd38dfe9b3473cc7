// Opening the items window and the item picker over 10^5 items, finding a code there, and the list
// commands (审核, 反审核, 作废, 恢复, 删除) on 500 bills whose 10,000 lines were marked one by one or
// one line per bill. Run by hand under QT_QPA_PLATFORM=offscreen; not a test.
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "basedata/basedatastore.h"
#include "basedata/basedatawindow.h"
#include "basedata/detaillistmodel.h"
#include "bench/benchsupport.h"
#include "bills/framework/accountset.h"
#include "bills/framework/billfindwindow.h"
#include "bills/framework/billkind.h"
#include "bills/framework/billresultwindow.h"
#include "bills/framework/billstate.h"
#include "bills/framework/querycondition.h"
#include "bills/framework/testsupport/storedposting.h"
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
constexpr int kLinesPerBill = 20;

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
void loadItems(kv::Database& db, int items) {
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
    if (db.engine() == kv::Engine::PostgreSQL) db.exec(QStringLiteral("ANALYZE"));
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

// `count` purchase receipts of 20 lines, posted as saved, dated by `dateOf` (the bill's place, from 0).
QList<qint64> loadBills(kv::Database& db, const bills::BillKindDef& kind, qint64 firstId, int count = kBills,
                        const std::function<QDate(int)>& dateOf = {}) {
    const int stock = db.scalar(QStringLiteral("SELECT min(fitemid) FROM tblStock")).toInt();
    const int supplier = db.scalar(QStringLiteral("SELECT min(fitemid) FROM tblSupply")).toInt();
    QList<qint64> ids;
    std::vector<kv::Value> heads, lines;
    for (int b = 0; b < count; ++b) {
        const qint64 id = firstId + b;
        ids << id;
        for (kv::Value v :
             {kv::Value(qlonglong(id)), kv::Value(QStringLiteral("LB%1").arg(id)),
              kv::Value(QStringLiteral("%1").arg(id)), kv::Value(dateOf ? dateOf(b) : QDate(2026, 1, 5)),
              kv::Value(stock), kv::Value(supplier)})
            heads.push_back(v);
        for (int l = 1; l <= kLinesPerBill; ++l)
            for (kv::Value v : {kv::Value(qlonglong(id)), kv::Value(l), kv::Value(l),
                                kv::Value(100000 + kGroups + (b * kLinesPerBill + l) % 1000),
                                kv::Value(kv::Decimal(2)), kv::Value(kv::Decimal(20))})
                lines.push_back(v);
    }
    kv::Transaction tx(db);
    benchsupport::insertRows(
        db,
        QStringLiteral("INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, "
                       "fperiod, ftrantype, frob, fstatus, fcancellation, fstockid1, fsupplyid, "
                       "fOperator) VALUES "),
        QStringLiteral("(?,?,?,?,2026,1,2,0,0,0,?,?,1)"), 6, heads);
    benchsupport::insertRows(
        db,
        QStringLiteral("INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, "
                       "fqty, fqty2, fzs, fweight, famount) VALUES "),
        QStringLiteral("(?,?,?,?,0,?,0,0,?)"), 6, lines);
    const auto r = billtest::postStoredBills(db, kind, ids, +1, true);
    if (!r.ok) std::fprintf(stderr, "posting: %s\n", qPrintable(r.message));
    tx.commit();
    return ids;
}

// The backdrop of a company's size: `lines` lines of purchase receipts of kLinesPerBill lines, on items
// past those of the bills the commands run on, spread over the suppliers and the days of the current
// period after the day of those bills, written by one INSERT ... SELECT per table in one transaction;
// then current stock rebuilt from the bills and the suppliers' balances raised by their receipts, so that
// stock and balances agree with the bills as a posting would have left them.
constexpr qint64 kBackdropFirstId = 2000000;
constexpr int kBackdropFirstItem = 100000 + kGroups + 1000;

int loadBackdrop(kv::Database& db, int lines, int items) {
    const int bills = lines / kLinesPerBill;
    if (bills <= 0) return 0;
    if (items <= 1000) {
        std::printf("  (no backdrop: its items come after the first 1,000, and there are %d)\n", items);
        return 0;
    }
    const int span = items - 1000;
    const int stock = db.scalar(QStringLiteral("SELECT min(fitemid) FROM tblStock")).toInt();
    const bool pg = db.engine() == kv::Engine::PostgreSQL;
    const kv::Value first = qlonglong(kBackdropFirstId);
    {
        kv::Transaction tx(db);
        const QString suppliers = QStringLiteral(
            "(SELECT fitemid, row_number() OVER (ORDER BY fitemid) - 1 AS r, count(*) OVER () AS n FROM "
            "tblSupply) s");
        db.exec(
            pg ? QStringLiteral(
                     "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, "
                     "ftrantype, frob, fstatus, fcancellation, fstockid1, fsupplyid, fOperator) SELECT ? + "
                     "b, "
                     "'BD' || CAST(? + b AS VARCHAR), CAST(? + b AS VARCHAR), DATE '2026-01-06' + b % 26, "
                     "2026, 1, 2, 0, 0, 0, ?, s.fitemid, 1 FROM generate_series(0, ? - 1) b JOIN %1 ON "
                     "s.r = b % s.n")
                     .arg(suppliers)
               : QStringLiteral(
                     "WITH RECURSIVE n(b) AS (SELECT 0 UNION ALL SELECT b + 1 FROM n WHERE b + 1 < ?) "
                     "INSERT INTO icstockbill (finterid, fbillno, fBillNumber, fdate, fyear, fperiod, "
                     "ftrantype, frob, fstatus, fcancellation, fstockid1, fsupplyid, fOperator) SELECT ? + "
                     "b, "
                     "'BD' || (? + b), CAST(? + b AS TEXT), date('2026-01-06', '+' || (b % 26) || ' days'), "
                     "2026, 1, 2, 0, 0, 0, ?, s.fitemid, 1 FROM n JOIN %1 ON s.r = b % s.n")
                     .arg(suppliers),
            pg ? kv::Params{first, first, first, stock, bills}
               : kv::Params{bills, first, first, first, stock});
        db.exec(
            pg ? QStringLiteral(
                     "INSERT INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, fzs, "
                     "fweight, famount) SELECT h.finterid, l, l, ? + CAST(((h.finterid - ?) * ? + l) % ? AS "
                     "INTEGER), 0, 2, 0, 0, 20 FROM icstockbill h CROSS JOIN generate_series(1, ?) l WHERE "
                     "h.finterid >= ? ORDER BY h.finterid, l")
               : QStringLiteral(
                     "WITH RECURSIVE n(l) AS (SELECT 1 UNION ALL SELECT l + 1 FROM n WHERE l < ?) INSERT "
                     "INTO icstockbillentry (finterid, fentryid, forderid, fitemid, fqty, fqty2, fzs, "
                     "fweight, famount) SELECT h.finterid, l, l, ? + ((h.finterid - ?) * ? + l) % ?, 0, 2, "
                     "0, 0, 20 FROM icstockbill h CROSS JOIN n WHERE h.finterid >= ? ORDER BY h.finterid, "
                     "l"),
            pg ? kv::Params{kBackdropFirstItem, first, kLinesPerBill, span, kLinesPerBill, first}
               : kv::Params{kLinesPerBill, kBackdropFirstItem, first, kLinesPerBill, span, first});
        db.exec(
            QStringLiteral(
                "UPDATE tblSupply SET famount = round(coalesce(famount, 0) + (SELECT "
                "coalesce(sum(e.famount), "
                "0) FROM icstockbill h JOIN icstockbillentry e ON e.finterid = h.finterid WHERE h.finterid "
                ">= ? AND h.fsupplyid = tblSupply.fitemid), 6)"),
            {first});
        tx.commit();
    }
    const kv::ProcResult rebuilt = kv::ProcRegistry::call(db, QStringLiteral("sp_QT_adjustTimeStock"));
    if (rebuilt.ret != 1) std::fprintf(stderr, "rebuild: %s\n", qPrintable(rebuilt.message));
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

// The bills of the kBills from `firstId` on that meet `cond`.
int countWhere(kv::Database& db, const QString& cond, qint64 firstId) {
    return db
        .scalar(QStringLiteral("SELECT count(*) FROM icstockbill WHERE finterid >= ? AND finterid < ? AND %1")
                    .arg(cond),
                {qlonglong(firstId), qlonglong(firstId + kBills)})
        .toInt();
}

void billSteps(kv::Database& db, int runs, bool backdrop) {
    bills::LibrarySettings s;
    s.kind = *bills::billKind(bills::kPurchaseReceipt);
    s.billCaption = s.kind.caption;
    s.db = &db;
    kv::session().userId = 1;
    kv::session().isAdmin = true;
    kv::MsgBoxScript box;
    qint64 firstId = 500000;
    struct Op {
        const char* name;
        bills::BillOp op;
        const char* done;  // the bills the op leaves so
    };
    const Op ops[] = {{"审核", bills::BillOp::Audit, "fstatus = 1"},
                      {"反审核", bills::BillOp::UndoAudit, "fstatus = 0"},
                      {"作废", bills::BillOp::Void, "fcancellation = 1"},
                      {"恢复", bills::BillOp::Reenable, "fcancellation = 0"},
                      {"删除", bills::BillOp::Delete, "1 = 1"}};
    for (const bool everyLine : {true, false}) {
        std::vector<std::vector<double>> times(std::size(ops));
        std::vector<double> marks, repaints, refills, queries, shows;
        qsizetype ranges = 0;
        QStringList figures(std::size(ops));
        for (int run = 0; run < runs; ++run) {
            loadBills(db, s.kind, firstId);
            bills::BillFindWindow find(s);
            find.clearCriteria();
            find.periodBox()->setCurrentIndex(4);  // 全部
            find.voidBox()->setCurrentIndex(2);    // voided ones too: 恢复 takes them back
            if (backdrop) {
                // the day of these bills, which the backdrop leaves out
                find.chooseField(1, 2);  // 单据日期
                find.chooseWord(1, QStringLiteral("等于"));
                find.setValue(1, QStringLiteral("2026-01-05"));
            }
            if (!find.runQuery()) {
                std::fprintf(stderr, "query refused: %s\n", qPrintable(box.texts().join(u' ')));
                return;
            }
            bills::BillResultWindow* w = find.resultWindow();
            w->show();
            QApplication::processEvents();
            refills.push_back(timed([&] { w->refresh(); }));
            std::optional<bills::QueryResult> again;
            queries.push_back(timed([&] { again = find.requery(); }));
            if (again) shows.push_back(timed([&] { w->setResult(std::move(*again)); }));
            for (size_t o = 0; o < std::size(ops); ++o) {
                QItemSelectionModel* sel = w->grid()->selectionModel();
                sel->clearSelection();
                qint64 last = -1;
                for (int r = 0; r < w->model()->rowCount(); ++r) {
                    const bills::ResultLine* l = w->model()->line(r);
                    if (!l || l->billId < firstId || (!everyLine && l->billId == last)) continue;
                    last = l->billId;
                    sel->select(w->model()->index(r, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
                if (o == 0) {
                    marks.push_back(timed([&] { (void)w->selectedBillIds(); }));
                    repaints.push_back(timed([&] {
                        w->grid()->horizontalHeader()->viewport()->repaint();
                        w->grid()->viewport()->repaint();
                    }));
                    ranges = sel->selection().size();
                }
                box.clear();
                box.answer(QMessageBox::Yes);  // the delete's question
                times[o].push_back(timed([&] { w->runOperation(ops[o].op); }));
                figures[o] = QStringLiteral("%1 of %2 bills (%3)")
                                 .arg(o == 4 ? kBills - countWhere(db, QStringLiteral("1 = 1"), firstId)
                                             : countWhere(db, QString::fromUtf8(ops[o].done), firstId))
                                 .arg(kBills)
                                 .arg(box.texts().value(box.texts().size() - 1));
            }
            firstId += kBills;
        }
        std::printf(" %s\n", everyLine ? "every line marked, row by row (10,000 lines)"
                                       : "one line of each bill marked (500 lines)");
        report("marked bills and lines read", marks, QString());
        report("list repainted (header and lines)", repaints, QStringLiteral("%1 marked ranges").arg(ranges));
        report("list read again (after every command)", refills, QString());
        report("  of which the query", queries, QString());
        if (!shows.empty()) report("  of which showing its rows", shows, QString());
        for (size_t o = 0; o < std::size(ops); ++o) report(ops[o].name, times[o], figures[o]);
    }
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
    auto choose = [](bills::BillFindWindow& find) {
        find.clearCriteria();
        find.periodBox()->setCurrentIndex(3);  // 今年
        find.voidBox()->setCurrentIndex(2);    // 全部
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
        const QString columns = sql.section(QStringLiteral(" FROM "), 0, 0).mid(int(qstrlen("SELECT ")));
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

struct Options {
    int items = 100000, runs = 5, backdropLines = 0, auditBills = 40000;
};

void runOn(const char* engine, kv::Database& db, const Options& o) {
    std::printf("%s, %d items in %d groups, %d bills of %d lines\n", engine, o.items, kGroups, kBills,
                kLinesPerBill);
    const double loaded = timed([&] { loadItems(db, o.items); });
    std::printf("  (items loaded in %.0f ms)\n", loaded);
    int backdrop = 0;
    if (o.backdropLines > 0) {
        const double filled = timed([&] { backdrop = loadBackdrop(db, o.backdropLines, o.items); });
        std::printf(
            "  (backdrop of %d lines over %d bills loaded, stock rebuilt, in %.0f ms; %d stock rows)\n",
            backdrop * kLinesPerBill, backdrop, filled,
            db.scalar(QStringLiteral("SELECT count(*) FROM tblTimeStock")).toInt());
    }
    if (benchsupport::wanted(QStringLiteral("items"))) itemSteps(db, o.runs);
    if (benchsupport::wanted(QStringLiteral("bills"))) billSteps(db, o.runs, backdrop > 0);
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
        } else {
            std::fprintf(stderr,
                         "usage: lists_bench [--items N] [--runs N] [--backdrop-lines N] [--audit-bills N] "
                         "[--pg-only] [--pg [URI]]\n");
            return 2;
        }
    }
    std::printf("lists_bench: medians of %d runs, wall-clock (milliseconds)\n", o.runs);
    try {
        if (sqlite) {
            QTemporaryDir dir;
            std::optional<kv::Database> opened = benchsupport::newSqliteAccountSet(
                dir.filePath(QStringLiteral("lists.kv")), kv::AccountTemplate::Demo);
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
