#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "basedata/basedatastore.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "bills/framework/billview.h"
#include "common/connection.h"
#include "common/rows.h"
#include "common/session.h"
#include "common/stock/stockprocs.h"
#include "common/testsupport/kvtest.h"
#include "reports/frame/reportenv.h"
#include "reports/frame/resultwindow.h"
#include "reports/testsupport/reportusers.h"

// What every report test starts from: an empty account set on the engine under test, started in
// January 2024 in calendar periods, the administrator signed in with the test's own data folder,
// and the ways to add bills, close periods, sign in other users and read back what was printed.
// The stock, raw-material and trade fixtures add their own rows.
namespace reporttest {

// How a report test's account set opens: calendar months of 2024 up to December of `lastYear`, and
// the session's quantity and price decimals set to 2 (else left as the session holds them).
struct AccountStart {
    int lastYear = 2025;
    bool twoDecimals = true;
};

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override { openAccountSet(); }

    void openAccountSet(const AccountStart& start = {}) {
        kv::registerStockProcedures();
        savedSession = kv::session();
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Empty);
        db = set->open();
        kv::setConnectionString(set->uri());
        kv::setConnectionPassword(set->password());
        startIn2024(start.lastYear);
        login(start.twoDecimals);
    }

    void TearDown() override {
        kv::closeDB();
        kv::setConnectionString(QString());
        kv::clearConnectionPassword();
        kv::session() = savedSession;
        db.close();
        set.reset();
    }

    void startIn2024(int lastYear) {
        db.exec(
            "INSERT INTO tblSystemInfo (fTypeId, fName, fValue, fDescription) VALUES (1, '账套启用年份', "
            "'2024', '账套启用年份')");
        for (const auto& [row, value] : {std::pair{2, "1"}, {4, "2024"}, {5, "1"}})
            db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = ?",
                    {QString::fromLatin1(value), row});
        for (int year = 2024; year <= lastYear; ++year)
            for (int m = 1; m <= 12; ++m) {
                const QDate first(year, m, 1);
                db.exec(
                    "INSERT INTO tblPeriod (fYear, fPeriod, fStartDate, fEndDate, fTypeId) VALUES (?, ?, ?, "
                    "?, 1)",
                    {year, m, first, first.addMonths(1).addDays(-1)});
            }
    }

    // The administrator, with the session published as the main program publishes it.
    void login(bool twoDecimals) {
        kv::Session& s = kv::session();
        s.connectionString = set->uri();
        s.userId = 1;
        s.userName = QStringLiteral("管理员");
        s.isAdmin = true;
        s.currentYear = 2024;
        s.currentPeriod = 1;
        if (twoDecimals) {
            s.qtyDecimals = 2;
            s.priceDecimals = 2;
        }
        s.appPath = dataDir.path();
        kv::publishSession(s);
    }

    // ---- users and rights ----

    // Signs in user 2, `name`, holding no right but those given.
    void userWith(const QStringList& rights, const QString& name = QStringLiteral("仓管员")) {
        signInPlainUser(db, name, rights);
    }
    void plainUser() { signInPlainUser(db, QStringLiteral("会计")); }
    void grant(const char* right) { grantRight(db, QString::fromLatin1(right)); }
    void revokeRights() { db.exec("DELETE FROM tblUserPrivillenge WHERE fuserid = 2"); }

    // ---- bills ----

    bills::SaveContext saveContext() const {
        bills::SaveContext ctx;
        ctx.userId = 1;
        return ctx;
    }

    // A bill saved through the bill service, its lines given column by column; its id.
    qint64 saveLines(int kind, const QDate& date, const QList<bills::ColumnValue>& header,
                     const QList<QList<bills::ColumnValue>>& lines) {
        const bills::BillKindDef* def = bills::billKind(kind);
        EXPECT_NE(def, nullptr);
        if (!def) return 0;
        bills::BillHeaderInput h;
        h.date = date;
        h.fields = header;
        QList<bills::BillLineInput> in;
        for (const auto& l : lines) {
            bills::BillLineInput line;
            line.columns = l;
            in << line;
        }
        const bills::SaveResult r = bills::BillSaveService(db, *def, saveContext()).insert(h, in);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }

    void run(int kind, bills::BillOp op, qint64 id) {
        const bills::OpResult r = bills::BillStateService(db, *bills::billKind(kind), 1).run(op, {id});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
    }

    // Removes a stock bill from the bill tables, as another user's delete would.
    void removeBill(qint64 id) {
        db.exec("DELETE FROM icstockbillentry WHERE finterid = ?", {id});
        db.exec("DELETE FROM icstockbill WHERE finterid = ?", {id});
    }

    QString billNo(qint64 id) {
        return db.scalar("SELECT fbillno FROM icstockbill WHERE finterid = ?", {id}).toString();
    }

    // Header fields belong to the kinds' layouts; adds the column as a layout save would when it
    // is not there yet.
    void ensureHeaderColumn(const QString& column) {
        const QSqlRecord rec = db.exec("SELECT * FROM icstockbill WHERE 1 = 0").record();
        if (rec.indexOf(column) < 0)
            db.exec(QStringLiteral("ALTER TABLE icstockbill ADD COLUMN %1 INTEGER DEFAULT 0").arg(column));
    }

    // The sales issue's layout and view, as its library seeds them, for a viewer of its bills: the
    // item's code and name, with `boxColumns` boxes, pieces, m² and price, then the amount.
    void layOutSalesIssue(bool boxColumns) {
        if (db.scalar("SELECT count(*) FROM tblBillInfoEntry WHERE fTypeId = 3").toInt() > 0) return;
        db.exec(
            "INSERT INTO tblBillInfo (fTypeId, fIndex, FCaption, fFieldName, FCanNull, FFieldType, "
            "fItemClassId, "
            "fLeft, fTop, fWidth, fTabIndex, fSystemType, fIsInsert, fIsVisible) VALUES "
            "(3, 1, '客户：', 'fcustomerid', 0, 1, 1, 240, 120, 3600, 0, 1, 1, 1), "
            "(3, 2, '发货仓库：', 'fstockid1', 0, 1, 4, 5100, 120, 3600, 1, 1, 1, 1)");
        QStringList columns{
            QStringLiteral("'物料代码', 'fitemid', 3, 0, 0, '', 0, 0, 1, 3, 0, 0, 12, 1, 1, 1, 1"),
            QStringLiteral("'物料名称', 'fitemidName', 3, 0, 0, '', 0, 0, 0, 0, 1, 1, 18, 1, 2, 0, 1")};
        if (boxColumns)
            columns << QStringLiteral("'箱数', 'fqty', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 8, 1, 5, 1, 1")
                    << QStringLiteral("'片数', 'fzs', 2, 0, 0, '', 1, 1, 0, 0, 1, 1, 8, 1, 16, 1, 1")
                    << QStringLiteral("'平方米', 'fweight', 2, 4, 0, '', 1, 1, 0, 0, 1, 1, 10, 1, 13, 1, 1")
                    << QStringLiteral("'单价', 'fprice', 2, 4, 0, '', 0, 0, 0, 0, 1, 0, 10, 1, 6, 1, 1");
        columns << QStringLiteral("'金额', 'famount', 2, 2, 0, '', 1, 1, 0, 0, 1, 0, 12, 1, 9, 1, 1");
        QStringList values;
        for (int c = 0; c < columns.size(); ++c)
            values << QStringLiteral("(3, %1, %2)").arg(c + 1).arg(columns[c]);
        db.exec(
            QStringLiteral("INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName, fType, "
                           "fNumberDec, fIsMultiRows, FFormula, fIsSum, fIsRed, FFieldType, fColId, "
                           "fCanNull, fIsLock, fWidth, fSystemType, fSystemTypeId, fIsInsert, fIsVisible) "
                           "VALUES ") +
            values.join(QStringLiteral(", ")));
        if (db.scalar("SELECT count(*) FROM tblFindInfo WHERE fTypeId = 3").toInt() == 0)
            db.exec("INSERT INTO tblFindInfo (fTypeId, fView, fBillName) VALUES (3, 'vSCOut', '销售出库单')");
        bills::createBillView(db, 3);
    }

    // ---- periods ----

    // Closes the current period and moves the session on, as the closing window does.
    void closePeriod() {
        kv::Transaction tx(db);
        QString message;
        ASSERT_EQ(kv::PeriodClosing::close(db, &message), 1) << message.toStdString();
        tx.commit();
        const kv::PeriodRef cur = kv::StockPeriods::readCurrent(db);
        kv::session().currentYear = cur.year;
        kv::session().currentPeriod = cur.period;
        kv::publishSystemSetup(kv::session());
    }

    void reopenPeriod() {
        QString message;
        ASSERT_EQ(kv::PeriodClosing::reopen(db, &message), 1) << message.toStdString();
        const kv::PeriodRef cur = kv::StockPeriods::readCurrent(db);
        kv::session().currentYear = cur.year;
        kv::session().currentPeriod = cur.period;
    }

    // ---- the report windows ----

    // The report windows' environment on this account set; with `picking`, a code look-up answers
    // `picked` instead of opening the pick window.
    reportframe::ReportEnv reportEnv(bool picking = false) {
        reportframe::ReportEnv e;
        e.values = reportframe::LibraryValues::read();
        e.db = &db;
        if (picking) e.pick = [this](int, bool) { return picked; };
        return e;
    }
    std::optional<QString> picked;

    // The text of a PDF as pdftotext reads it (CJK radicals folded to the characters they stand for).
    static QString pdfText(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
        QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        const char* const folds[][2] = {{"⻚", "页"}, {"⻓", "长"}, {"⻔", "门"},
                                        {"⻋", "车"}, {"⻅", "见"}, {"⻢", "马"}};
        for (const auto& f : folds) text.replace(QString::fromUtf8(f[0]), QString::fromUtf8(f[1]));
        return text;
    }

    QString scratch(const QString& name) const { return dataDir.filePath(name); }

    // What a result window prints, as text: printed to `name` in the data folder and read back.
    QString printedText(reportframe::ReportResultWindow* w, const QString& name) {
        const QString path = scratch(name);
        EXPECT_TRUE(w->printToPdf(path)) << name.toStdString();
        return pdfText(path);
    }
    // Each of `parts` stands in `text`.
    static void expectAll(const QString& text, std::initializer_list<const char*> parts) {
        for (const char* s : parts)
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    }
    // Exports a result window's grid to `name` in the data folder; whether it did.
    bool exportTo(reportframe::ReportResultWindow* w, const QString& name) {
        w->chooseSaveFile = [this, name](const QString&) { return scratch(name); };
        return w->exportToExcel();
    }

    QTemporaryDir dataDir;
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    kv::Session savedSession;
};

}  // namespace reporttest
