#include "bills/framework/demobills.h"

#include "bills/framework/billkind.h"
#include "bills/framework/billsave.h"
#include "bills/framework/billstate.h"
#include "common/rows.h"
#include "common/stock/stockprocs.h"

namespace kv {

namespace {

using bills::BillHeaderInput;
using bills::BillKindDef;
using bills::BillLineInput;
using bills::ColumnValue;

// Demo base data the bills use (demo/500_demo_basedata.sql).
constexpr int kFinishedStore = 1, kMaterialStore = 2, kSecondsStore = 3;
constexpr int kWoodSupplier = 30, kChemicalSupplier = 31, kPaperSupplier = 32;
constexpr int kShanghaiCustomer = 21, kHangzhouCustomer = 22;
constexpr int kLaminate = 12, kEngineered = 13, kSolidWood = 14, kBoard = 15, kOverlay = 16, kGlue = 17;
constexpr int kAdministrator = 1;
constexpr int kNorthernTrader = 23, kSalesDepartment = 40, kProductionDepartment = 42, kSalesman = 50;
// demo/510_demo_profiles.sql
constexpr int kKilogram = 5, kWindowProfile = 202, kGreyWhite = 72;

// Saving and auditing as the administrator, with the lines valued as the bill window values them:
// finished goods by boxes and loose pieces, priced per square metre; other items by quantity.
class DemoBook {
public:
    explicit DemoBook(Database& db) : db_(db) {
        ctx_.userId = kAdministrator;
        const QString tax =
            db.scalar(QStringLiteral("SELECT fValue FROM tblSystemInfo WHERE fTypeId = 43")).toString();
        taxPercent_ = tax.trimmed().isEmpty() ? Decimal(17) : Decimal::parse(tax);
    }

    BillLineInput line(int itemId, Decimal count, Decimal price, Decimal loosePieces = {}) {
        kv::Rows q =
            db_.exec(QStringLiteral("SELECT ftype, fzsper, fzlper FROM ICItem WHERE fitemid = ?"), {itemId});
        if (!q.next())
            throw DbError(DbErrorKind::Statement, QStringLiteral("演示物料 %1 不存在").arg(itemId));
        BillLineInput l;
        l.columns << ColumnValue{QStringLiteral("fitemid"), itemId};
        if (q.value(0).toInt() == 1) {
            const Decimal pieces = count * decimalAt(q, 1) + loosePieces;
            const Decimal area = pieces * decimalAt(q, 2);
            l.columns << ColumnValue{QStringLiteral("fqty"), count}
                      << ColumnValue{QStringLiteral("fzs"), pieces}
                      << ColumnValue{QStringLiteral("fweight"), area}
                      << ColumnValue{QStringLiteral("fprice"), price}
                      << ColumnValue{QStringLiteral("famount"), area * price};
        } else {
            l.columns << ColumnValue{QStringLiteral("fqty2"), count}
                      << ColumnValue{QStringLiteral("fprice"), price}
                      << ColumnValue{QStringLiteral("famount"), count * price};
        }
        return l;
    }
    // An order line's tax columns (the rate column is a percent column: 17 is stored as 0.17).
    BillLineInput taxed(BillLineInput l) {
        const Decimal rate = taxPercent_ / Decimal(100);
        const Decimal taxPrice = value(l, "fprice") * (Decimal(1) + rate);
        const Decimal measure = value(l, "fweight").isZero() ? value(l, "fqty2") : value(l, "fweight");
        l.columns << ColumnValue{QStringLiteral("fTaxRate"), rate}
                  << ColumnValue{QStringLiteral("fTaxPrice"), taxPrice}
                  << ColumnValue{QStringLiteral("famountTax"), measure * taxPrice};
        return l;
    }
    // A sales line's tax and discount columns: the price with tax at the account set's rate and the
    // discounted amount with tax (`discount` 1: none).
    BillLineInput sold(BillLineInput l, Decimal discount = Decimal(1)) {
        l = taxed(l);
        const Decimal amount = value(l, "famount"), withTax = value(l, "famountTax");
        l.columns << ColumnValue{QStringLiteral("fTax"), withTax - amount}
                  << ColumnValue{QStringLiteral("fdiscount"), discount}
                  << ColumnValue{QStringLiteral("famountTaxZK"), withTax * discount};
        return l;
    }
    // A sales order line: its tax columns and the tax.
    BillLineInput ordered(BillLineInput l) {
        l = taxed(l);
        l.columns << ColumnValue{QStringLiteral("fTax"), value(l, "famountTax") - value(l, "famount")};
        return l;
    }
    // A line taken from line `entry` of the order `orderId`.
    static BillLineInput from(BillLineInput l, qint64 orderId, qint64 entry) {
        l.columns << ColumnValue{QStringLiteral("fAInterId"), orderId}
                  << ColumnValue{QStringLiteral("fAEntryId"), entry};
        return l;
    }
    // A line taken from line `entry` of the delivery notice `noticeId`.
    static BillLineInput fromNotice(BillLineInput l, qint64 noticeId, qint64 entry) {
        l.columns << ColumnValue{QStringLiteral("fBInterId"), noticeId}
                  << ColumnValue{QStringLiteral("fBEntryId"), entry};
        return l;
    }
    // A red bill stores its red columns negated.
    static BillLineInput red(BillLineInput l) {
        for (ColumnValue& c : l.columns)
            if (c.first != QLatin1String("fitemid") && c.first != QLatin1String("fprice"))
                c.second = Value(-c.second.v.value<Decimal>());
        return l;
    }

    qint64 save(const BillKindDef& kind, const BillHeaderInput& h, const QList<BillLineInput>& lines) {
        const bills::SaveResult r = bills::BillSaveService(db_, kind, ctx_).insert(h, lines);
        if (!r.ok)
            throw DbError(DbErrorKind::Statement, QStringLiteral("演示%1: %2").arg(kind.caption, r.message));
        return r.id;
    }
    void audit(const BillKindDef& kind, qint64 id, const QString& opinion = {}) {
        const bills::OpResult r = bills::BillStateService(db_, kind, kAdministrator)
                                      .run(bills::BillOp::Audit, {id}, false, opinion);
        if (!r.ok)
            throw DbError(DbErrorKind::Statement, QStringLiteral("演示%1: %2").arg(kind.caption, r.message));
    }
    // The order's lines as a receipt takes them: each with its source link, item, count and price.
    QList<BillLineInput> orderLines(qint64 orderId) {
        struct Row {
            qint64 entry;
            int item;
            Decimal boxes, qty, price;
        };
        QList<Row> rows;  // read whole before the items are looked up on the same connection
        {
            kv::Rows q =
                db_.exec(QStringLiteral("SELECT fentryid, fitemid, fqty, fqty2, fprice FROM icorderbillentry "
                                        "WHERE finterid = ? ORDER BY forderid, fentryid"),
                         {orderId});
            while (q.next())
                rows << Row{q.value(0).toLongLong(), q.value(1).toInt(), decimalAt(q, 2), decimalAt(q, 3),
                            decimalAt(q, 4)};
        }
        QList<BillLineInput> out;
        for (const Row& r : rows) {
            BillLineInput l = line(r.item, r.boxes.isZero() ? r.qty : r.boxes, r.price);
            l.columns << ColumnValue{QStringLiteral("fAInterId"), orderId}
                      << ColumnValue{QStringLiteral("fAEntryId"), r.entry};
            out << l;
        }
        return out;
    }
    Database& db() { return db_; }
    static BillHeaderInput header(QDate date, std::initializer_list<ColumnValue> fields) {
        BillHeaderInput h;
        h.date = date;
        for (const ColumnValue& f : fields) h.fields << f;
        return h;
    }

private:
    static Decimal value(const BillLineInput& l, const char* column) {
        for (const ColumnValue& c : l.columns)
            if (c.first == QLatin1String(column)) return c.second.v.value<Decimal>();
        return {};
    }

    Database& db_;
    bills::SaveContext ctx_;
    Decimal taxPercent_;
};

// ---- one step per bill kind ----

void purchaseOrders(DemoBook& b, const BillKindDef& kind) {
    const qint64 floors =
        b.save(kind, DemoBook::header(QDate(2026, 1, 5), {{QStringLiteral("fsupplyid"), kWoodSupplier}}),
               {b.taxed(b.line(kLaminate, Decimal(120), Decimal(45))),
                b.taxed(b.line(kEngineered, Decimal(60), Decimal(120)))});
    b.audit(kind, floors);
    const qint64 solid =
        b.save(kind, DemoBook::header(QDate(2026, 1, 6), {{QStringLiteral("fsupplyid"), kWoodSupplier}}),
               {b.taxed(b.line(kSolidWood, Decimal(40), Decimal(260)))});
    b.audit(kind, solid);
    // left unaudited: it can still be changed
    b.save(kind, DemoBook::header(QDate(2026, 1, 8), {{QStringLiteral("fsupplyid"), kChemicalSupplier}}),
           {b.taxed(b.line(kGlue, Decimal(500), Decimal(12))),
            b.taxed(b.line(kBoard, Decimal(300), Decimal(95)))});
}

void purchaseReceipts(DemoBook& b, const BillKindDef& kind) {
    // the first order received in full, from its lines
    const qint64 firstOrder =
        b.db()
            .scalar(
                QStringLiteral("SELECT min(finterid) FROM icorderbill WHERE fsupplyid = ? AND fstatus = 1"),
                {kWoodSupplier})
            .toLongLong();
    const qint64 fromOrder =
        b.save(kind,
               DemoBook::header(QDate(2026, 1, 10), {{QStringLiteral("fsupplyid"), kWoodSupplier},
                                                     {QStringLiteral("fstockid1"), kFinishedStore}}),
               b.orderLines(firstOrder));
    b.audit(kind, fromOrder);
    const qint64 papers =
        b.save(kind,
               DemoBook::header(QDate(2026, 1, 12), {{QStringLiteral("fsupplyid"), kPaperSupplier},
                                                     {QStringLiteral("fstockid1"), kMaterialStore}}),
               {b.line(kOverlay, Decimal(2000), Decimal::parse("3.5"))});
    b.audit(kind, papers);
    // not audited yet
    b.save(kind,
           DemoBook::header(QDate(2026, 1, 15), {{QStringLiteral("fsupplyid"), kChemicalSupplier},
                                                 {QStringLiteral("fstockid1"), kMaterialStore}}),
           {b.line(kGlue, Decimal(200), Decimal(12)), b.line(kBoard, Decimal(150), Decimal(95))});
    // a red receipt: part of the overlay paper sent back
    BillHeaderInput back = DemoBook::header(
        QDate(2026, 1, 18),
        {{QStringLiteral("fsupplyid"), kPaperSupplier}, {QStringLiteral("fstockid1"), kMaterialStore}});
    back.red = true;
    b.save(kind, back, {DemoBook::red(b.line(kOverlay, Decimal(100), Decimal::parse("3.5")))});
}

void payments(DemoBook& b, const BillKindDef& kind) {
    // part of the received floors paid
    const qint64 floors =
        b.save(kind,
               DemoBook::header(QDate(2026, 1, 20),
                                {{QStringLiteral("fsupplyid"), kWoodSupplier},
                                 {QStringLiteral("famount"), Decimal(20000)},
                                 {QStringLiteral("fMemory"), QStringLiteral("支付一月地板货款")}}),
               {});
    b.audit(kind, floors);
    // not audited yet
    b.save(kind,
           DemoBook::header(QDate(2026, 1, 22), {{QStringLiteral("fsupplyid"), kPaperSupplier},
                                                 {QStringLiteral("famount"), Decimal(5000)},
                                                 {QStringLiteral("fMemory"), QStringLiteral("耐磨纸货款")}}),
           {});
}

void moneyReceipts(DemoBook& b, const BillKindDef& kind) {
    // an advance paid by acceptance bill
    const qint64 advance =
        b.save(kind,
               DemoBook::header(QDate(2026, 1, 16),
                                {{QStringLiteral("fcustomerid"), kShanghaiCustomer},
                                 {QStringLiteral("famount"), Decimal(30000)},
                                 {QStringLiteral("fcd"), 1},
                                 {QStringLiteral("fcddate"), QDate(2026, 4, 16)},
                                 {QStringLiteral("fMemory"), QStringLiteral("预收货款(承兑汇票)")}}),
               {});
    b.audit(kind, advance);
    b.save(kind,
           DemoBook::header(QDate(2026, 1, 19), {{QStringLiteral("fcustomerid"), kHangzhouCustomer},
                                                 {QStringLiteral("famount"), Decimal(8000)},
                                                 {QStringLiteral("fMemory"), QStringLiteral("预收定金")}}),
           {});
    // a red receipt: part of the advance paid back
    BillHeaderInput back =
        DemoBook::header(QDate(2026, 1, 21), {{QStringLiteral("fcustomerid"), kShanghaiCustomer},
                                              {QStringLiteral("famount"), Decimal(2000)},
                                              {QStringLiteral("fMemory"), QStringLiteral("退还多收预付款")}});
    back.red = true;
    b.save(kind, back, {});
}

void salesOrders(DemoBook& b, const BillKindDef& kind) {
    // floors ordered by the customer in Shanghai; the sales issue delivers part of them
    const qint64 floors = b.save(
        kind, DemoBook::header(QDate(2026, 1, 14), {{QStringLiteral("fcustomerid"), kShanghaiCustomer}}),
        {b.ordered(b.line(kLaminate, Decimal(30), Decimal(78))),
         b.ordered(b.line(kEngineered, Decimal(10), Decimal(198)))});
    b.audit(kind, floors);
    // not audited yet
    b.save(kind, DemoBook::header(QDate(2026, 1, 21), {{QStringLiteral("fcustomerid"), kHangzhouCustomer}}),
           {b.ordered(b.line(kSolidWood, Decimal(8), Decimal(380))),
            b.ordered(b.line(kGlue, Decimal(40), Decimal(20)))});
}

qint64 shanghaiOrder(DemoBook& b) {
    return b.db()
        .scalar(
            QStringLiteral("SELECT min(finterid) FROM icorderbill WHERE ftrantype = ? AND fcustomerid = ? "
                           "AND fstatus = 1"),
            {bills::kSalesOrder, kShanghaiCustomer})
        .toLongLong();
}

void deliveryNotices(DemoBook& b, const BillKindDef& kind) {
    // the Shanghai floors to be shipped: the laminate in part, the engineered boards in full
    const qint64 order = shanghaiOrder(b);
    const qint64 floors = b.save(
        kind, DemoBook::header(QDate(2026, 1, 16), {{QStringLiteral("fcustomerid"), kShanghaiCustomer}}),
        {DemoBook::from(b.taxed(b.line(kLaminate, Decimal(20), Decimal(78), Decimal(5))), order, 1),
         DemoBook::from(b.taxed(b.line(kEngineered, Decimal(10), Decimal(198))), order, 2)});
    b.audit(kind, floors, QStringLiteral("同意发货"));
    // not audited yet: the rest of the laminate
    b.save(kind, DemoBook::header(QDate(2026, 1, 24), {{QStringLiteral("fcustomerid"), kShanghaiCustomer}}),
           {DemoBook::from(b.taxed(b.line(kLaminate, Decimal(9), Decimal(78), Decimal(5))), order, 1)});
}

void salesIssues(DemoBook& b, const BillKindDef& kind) {
    // floors to a customer in Shanghai as its notice says, the engineered boards at a discount
    const qint64 order = shanghaiOrder(b);
    const qint64 notice =
        b.db()
            .scalar(QStringLiteral("SELECT min(finterid) FROM ICNoticeBill WHERE fstatus = 1"))
            .toLongLong();
    const qint64 floors = b.save(
        kind,
        DemoBook::header(QDate(2026, 1, 20), {{QStringLiteral("fcustomerid"), kShanghaiCustomer},
                                              {QStringLiteral("fdeptid"), kSalesDepartment},
                                              {QStringLiteral("femperid"), kSalesman},
                                              {QStringLiteral("fstockid1"), kFinishedStore}}),
        {DemoBook::fromNotice(
             DemoBook::from(b.sold(b.line(kLaminate, Decimal(20), Decimal(78), Decimal(5))), order, 1),
             notice, 1),
         DemoBook::fromNotice(
             DemoBook::from(b.sold(b.line(kEngineered, Decimal(10), Decimal(198)), Decimal::parse("0.98")),
                            order, 2),
             notice, 2)});
    b.audit(kind, floors);
    // not audited yet: glue to a trader
    b.save(kind,
           DemoBook::header(QDate(2026, 1, 22), {{QStringLiteral("fcustomerid"), kNorthernTrader},
                                                 {QStringLiteral("fstockid1"), kMaterialStore}}),
           {b.sold(b.line(kGlue, Decimal(50), Decimal(20)))});
}

void otherIssues(DemoBook& b, const BillKindDef& kind) {
    // floor samples for a trade fair
    const qint64 samples =
        b.save(kind, DemoBook::header(QDate(2026, 1, 21), {{QStringLiteral("fstockid1"), kFinishedStore}}),
               {b.line(kLaminate, Decimal(2), Decimal(45), Decimal(4))});
    b.audit(kind, samples);
    // not audited yet: overlay paper used for repairs
    b.save(kind, DemoBook::header(QDate(2026, 1, 23), {{QStringLiteral("fstockid1"), kMaterialStore}}),
           {b.line(kOverlay, Decimal(50), Decimal::parse("3.5"))});
}

void requisitions(DemoBook& b, const BillKindDef& kind) {
    // base boards and glue for the production line
    const qint64 boards =
        b.save(kind,
               DemoBook::header(QDate(2026, 1, 24), {{QStringLiteral("fdeptid"), kProductionDepartment},
                                                     {QStringLiteral("fstockid1"), kMaterialStore}}),
               {b.line(kBoard, Decimal(20), Decimal(95)), b.line(kGlue, Decimal(30), Decimal(12))});
    b.audit(kind, boards);
    // not audited yet
    b.save(kind,
           DemoBook::header(QDate(2026, 1, 26), {{QStringLiteral("fdeptid"), kProductionDepartment},
                                                 {QStringLiteral("fstockid1"), kMaterialStore}}),
           {b.line(kOverlay, Decimal(120), Decimal::parse("3.5"))});
}

void transfers(DemoBook& b, const BillKindDef& kind) {
    // damaged floors moved from the finished goods' warehouse to the seconds' warehouse
    b.save(kind,
           DemoBook::header(QDate(2026, 1, 25), {{QStringLiteral("fstockid1"), kSecondsStore},
                                                 {QStringLiteral("fstockid2"), kFinishedStore}}),
           {b.line(kLaminate, Decimal(3), Decimal(45), Decimal(6))});
}

void finishedReceipts(DemoBook& b, const BillKindDef& kind) {
    // laminate and engineered floors from the production team
    const qint64 week =
        b.save(kind,
               DemoBook::header(QDate(2026, 1, 9), {{QStringLiteral("fstockid1"), kFinishedStore},
                                                    {QStringLiteral("fdeptid"), kProductionDepartment}}),
               {b.line(kLaminate, Decimal(40), Decimal(30)),
                b.line(kEngineered, Decimal(20), Decimal(85), Decimal(4))});
    b.audit(kind, week);
    // not audited yet: a short run of seconds
    b.save(kind,
           DemoBook::header(QDate(2026, 1, 16), {{QStringLiteral("fstockid1"), kSecondsStore},
                                                 {QStringLiteral("fdeptid"), kProductionDepartment}}),
           {b.line(kLaminate, Decimal(6), Decimal(18))});
}

void otherReceipts(DemoBook& b, const BillKindDef& kind) {
    // glue returned unused from the workshop
    const qint64 returned =
        b.save(kind, DemoBook::header(QDate(2026, 1, 12), {{QStringLiteral("fstockid1"), kMaterialStore}}),
               {b.line(kGlue, Decimal(15), Decimal(12))});
    b.audit(kind, returned);
}

void stocktakings(DemoBook& b, const BillKindDef& kind) {
    // the month-end count: one box of laminate short, two boxes of engineered floors over
    BillLineInput shortfall = b.line(kLaminate, Decimal(-1), Decimal(30));
    const qint64 count =
        b.save(kind, DemoBook::header(QDate(2026, 1, 30), {{QStringLiteral("fstockid1"), kFinishedStore}}),
               {shortfall, b.line(kEngineered, Decimal(2), Decimal(85))});
    b.audit(kind, count);
}

// Each kind with demo bills, in order: a kind that takes lines from another kind's bills comes
// after it. A new kind adds its step here.
struct DemoStep {
    int kind;
    void (*add)(DemoBook&, const BillKindDef&);
};
const DemoStep kSteps[] = {
    {bills::kPurchaseOrder, purchaseOrders},
    {bills::kPurchaseReceipt, purchaseReceipts},
    {bills::kPayment, payments},
    {bills::kSalesOrder, salesOrders},
    {bills::kDeliveryNotice, deliveryNotices},
    {bills::kSalesIssue, salesIssues},
    {bills::kMoneyReceipt, moneyReceipts},
    {bills::kOtherIssue, otherIssues},
    {bills::kRequisition, requisitions},
    {bills::kTransfer, transfers},
    {bills::kFinishedReceipt, finishedReceipts},
    {bills::kOtherReceipt, otherReceipts},
    {bills::kStocktaking, stocktakings},
};

// The window profile's opening stock: the start period's opening balance and the same current-stock
// line, so that current stock stays what the rebuild gives.
void openingStock(Database& db) {
    const PeriodRef start = StockPeriods::readStart(db);
    const Params measures{kFinishedStore, kWindowProfile, kGreyWhite,   kKilogram,
                          Decimal(100),   Decimal(250),   Decimal(5000)};
    Params balance{start.year, start.period};
    balance.insert(balance.end(), measures.begin(), measures.end());
    Transaction tx(db);
    db.exec(
        QStringLiteral("INSERT INTO tblStockBal (fyear, fperiod, fTypeId, fstockid, fitemid, fstockplaceid, "
                       "fbatchno, fsb, fsf, fdj, funitid, fqty, fqty2, fzs, fweight, famount) "
                       "VALUES (?, ?, 1, ?, ?, 0, '', ?, 0, 0, ?, 0, 0, ?, ?, ?)"),
        balance);
    db.exec(QStringLiteral(
                "INSERT INTO tblTimeStock (fstockid, fitemid, fstockplaceid, fbatchno, fsb, fsf, fdj, "
                "funitid, fqty, fqty2, fzs, fweight, famount) VALUES (?, ?, 0, '', ?, 0, 0, ?, 0, 0, ?, "
                "?, ?)"),
            measures);
    tx.commit();
}

}  // namespace

void addDemoBills(Database& db) {
    openingStock(db);
    DemoBook book(db);
    for (const DemoStep& step : kSteps) {
        const BillKindDef* kind = bills::billKind(step.kind);
        if (!kind) throw DbError(DbErrorKind::Statement, QStringLiteral("未知的单据类型 %1").arg(step.kind));
        step.add(book, *kind);
    }
}

}  // namespace kv
