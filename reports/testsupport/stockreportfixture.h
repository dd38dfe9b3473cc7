#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>

#include "basedata/basedatastore.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "common/connection.h"
#include "common/session.h"
#include "common/stock/stockprocs.h"
#include "common/testsupport/kvtest.h"

// The account set every stock-report test starts from: 2024 in calendar periods, January closed by
// the period closing, two finished goods (10 pieces a box, 0.36 m² a piece) in two warehouses, and
// these bills saved, audited and voided through the bill services (figures: boxes/pieces/m²/amount):
//
//   G1 2024-01-05 完工入库 W1 team D01      A1  10/100/36/1800           audited
//   X1 2024-01-20 销售出库 W1 C01, E01      A1  3/30/10.8/540 (756 incl. tax)  audited
//   -- January closed
//   T1 2024-02-10 调拨 into W2 from W1      A1  2/20/7.2/360             audited
//   P1 2024-02-15 盘点 W2                   A1  +1/+10/+3.6/+180         audited
//   G2 2024-02-18 完工入库 W1 D01           A10 5/50/18/990              audited
//   X2 2024-02-20 销售出库 W2 C01, E01      A1  2/20/7.2/360 (504)       not audited
//   V1 2024-02-22 其它出库 W1               A1  1/10/3.6/180             void
//
// Current stock then: A1 W1 5/50/18/900, A1 W2 1/10/3.6/180, A10 W1 5/50/18/990.
namespace reporttest {

class StockReportFixture : public ::testing::Test {
protected:
    // Base-data ids.
    int w1 = 0, w2 = 0, a1 = 0, a10 = 0, d01 = 0, c01 = 0, e01 = 0;
    // Bill ids.
    qint64 g1 = 0, x1 = 0, t1 = 0, p1 = 0, g2 = 0, x2 = 0, v1 = 0;

    void SetUp() override {
        openAccountSet();
        makeBaseData();
        makeBills();
    }

    // An empty account set started in January 2024, with the administrator logged in.
    void openAccountSet() {
        kv::registerStockProcedures();
        savedSession = kv::session();
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Empty);
        db = set->open();
        kv::setConnectionString(set->uri());
        kv::setConnectionPassword(set->password());
        startIn2024();
        login();
    }

    void TearDown() override {
        kv::closeDB();
        kv::setConnectionString(QString());
        kv::clearConnectionPassword();
        kv::session() = savedSession;
        db.close();
        set.reset();
    }

    // The account set starts in January 2024 with calendar months for 2024 and 2025.
    void startIn2024() {
        db.exec(
            "INSERT INTO tblSystemInfo (fTypeId, fName, fValue, fDescription) VALUES (1, '账套启用年份', "
            "'2024', '账套启用年份')");
        for (const auto& [row, value] : {std::pair{2, "1"}, {4, "2024"}, {5, "1"}})
            db.exec("UPDATE tblSystemInfo SET fValue = ? WHERE fTypeId = ?",
                    {QString::fromLatin1(value), row});
        for (int year = 2024; year <= 2025; ++year)
            for (int m = 1; m <= 12; ++m) {
                const QDate first(year, m, 1);
                db.exec(
                    "INSERT INTO tblPeriod (fYear, fPeriod, fStartDate, fEndDate, fTypeId) VALUES (?, ?, ?, "
                    "?, 1)",
                    {year, m, first, first.addMonths(1).addDays(-1)});
            }
    }

    // The administrator of the account set, with the data folder of this test and the session
    // published as the main program publishes it.
    void login() {
        kv::Session& s = kv::session();
        s.connectionString = set->uri();
        s.userId = 1;
        s.userName = QStringLiteral("管理员");
        s.isAdmin = true;
        s.currentYear = 2024;
        s.currentPeriod = 1;
        s.qtyDecimals = 2;
        s.priceDecimals = 2;
        s.appPath = dataDir.path();
        kv::publishSession(s);
    }

    void makeBaseData() {
        kv::basedata::BaseDataStore store(db);
        w1 = store.addDetail(4, QStringLiteral("01"), QStringLiteral("W1"));
        w2 = store.addDetail(4, QStringLiteral("02"), QStringLiteral("W2"));
        const kv::basedata::FieldValues floor{{QStringLiteral("ftype"), 1},
                                              {QStringLiteral("fModel"), QStringLiteral("1218*197*12")},
                                              {QStringLiteral("fUnit"), QStringLiteral("平方米")},
                                              {QStringLiteral("fzsper"), QStringLiteral("10")},
                                              {QStringLiteral("fzlper"), QStringLiteral("0.36")}};
        a1 = store.addDetail(3, QStringLiteral("A1"), QStringLiteral("橡木地板"), floor);
        a10 = store.addDetail(3, QStringLiteral("A10"), QStringLiteral("胡桃木地板"), floor);
        d01 = store.addDetail(5, QStringLiteral("D01"), QStringLiteral("一班"));
        c01 = store.addDetail(1, QStringLiteral("C01"), QStringLiteral("客户甲"));
        e01 = store.addDetail(9, QStringLiteral("E01"), QStringLiteral("张三"));
    }

    // The team and salesman header fields belong to the kinds' layouts; the fixture adds the
    // columns as a layout save would when they are not there yet.
    void ensureHeaderColumn(const QString& column) {
        const QSqlRecord rec = db.exec("SELECT * FROM icstockbill WHERE 1 = 0").record();
        if (rec.indexOf(column) < 0)
            db.exec(QStringLiteral("ALTER TABLE icstockbill ADD COLUMN %1 INTEGER DEFAULT 0").arg(column));
    }

    struct Line {
        int item;
        const char* boxes;
        const char* pieces;
        const char* area;
        const char* amount;
        const char* taxAmount = nullptr;
    };

    qint64 save(int kind, const QDate& date, const QList<bills::ColumnValue>& header, const Line& l) {
        const bills::BillKindDef* def = bills::billKind(kind);
        EXPECT_NE(def, nullptr);
        bills::SaveContext ctx;
        ctx.userId = 1;
        ctx.currentYear = kv::session().currentYear;
        ctx.currentPeriod = kv::session().currentPeriod;
        bills::BillHeaderInput h;
        h.date = date;
        h.fields = header;
        bills::BillLineInput line;
        const kv::Decimal area = kv::Decimal::parse(QString::fromLatin1(l.area));
        const kv::Decimal amount = kv::Decimal::parse(QString::fromLatin1(l.amount));
        line.columns = {{QStringLiteral("fitemid"), l.item},
                        {QStringLiteral("fqty"), kv::Decimal::parse(QString::fromLatin1(l.boxes))},
                        {QStringLiteral("fzs"), kv::Decimal::parse(QString::fromLatin1(l.pieces))},
                        {QStringLiteral("fweight"), area},
                        {QStringLiteral("fprice"), area.isZero() ? kv::Decimal() : amount / area},
                        {QStringLiteral("famount"), amount}};
        if (l.taxAmount) {
            const kv::Decimal tax = kv::Decimal::parse(QString::fromLatin1(l.taxAmount));
            line.columns << bills::ColumnValue{QStringLiteral("famountTax"), tax}
                         << bills::ColumnValue{QStringLiteral("famountTaxZK"), tax};
        }
        const bills::SaveResult r = bills::BillSaveService(db, *def, ctx).insert(h, {line});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }

    void run(int kind, bills::BillOp op, qint64 id) {
        const bills::OpResult r = bills::BillStateService(db, *bills::billKind(kind), 1).run(op, {id});
        EXPECT_TRUE(r.ok) << r.message.toStdString();
    }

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

    // Bills a test adds to January before it is closed.
    virtual void moreJanuaryBills() {}

    void makeBills() {
        using bills::BillOp;
        using V = kv::Value;
        ensureHeaderColumn(QStringLiteral("fDeptId"));
        ensureHeaderColumn(QStringLiteral("fEmperId"));
        const QString stock1 = QStringLiteral("fstockid1"), stock2 = QStringLiteral("fstockid2");
        const QString dept = QStringLiteral("fDeptId"), customer = QStringLiteral("fcustomerid"),
                      emp = QStringLiteral("fEmperId");

        g1 = save(1, QDate(2024, 1, 5), {{stock1, V(w1)}, {dept, V(d01)}}, {a1, "10", "100", "36", "1800"});
        run(1, BillOp::Audit, g1);
        x1 = save(3, QDate(2024, 1, 20), {{stock1, V(w1)}, {customer, V(c01)}, {emp, V(e01)}},
                  {a1, "3", "30", "10.8", "540", "756"});
        run(3, BillOp::Audit, x1);
        moreJanuaryBills();
        closePeriod();

        t1 = save(9, QDate(2024, 2, 10), {{stock1, V(w2)}, {stock2, V(w1)}}, {a1, "2", "20", "7.2", "360"});
        run(9, BillOp::Audit, t1);
        p1 = save(5, QDate(2024, 2, 15), {{stock1, V(w2)}}, {a1, "1", "10", "3.6", "180"});
        run(5, BillOp::Audit, p1);
        g2 = save(1, QDate(2024, 2, 18), {{stock1, V(w1)}, {dept, V(d01)}}, {a10, "5", "50", "18", "990"});
        run(1, BillOp::Audit, g2);
        x2 = save(3, QDate(2024, 2, 20), {{stock1, V(w2)}, {customer, V(c01)}, {emp, V(e01)}},
                  {a1, "2", "20", "7.2", "360", "504"});
        v1 = save(8, QDate(2024, 2, 22), {{stock1, V(w1)}}, {a1, "1", "10", "3.6", "180"});
        run(8, BillOp::Void, v1);
    }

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

    QTemporaryDir dataDir;
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
    kv::Session savedSession;
};

}  // namespace reporttest
