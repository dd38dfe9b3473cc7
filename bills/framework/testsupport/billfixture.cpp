/*
 * Drives the save and state services against an opened account set and checks their answers, so
 * that tests can prepare users, stock and bills with one call each. The free helpers work on the
 * shared session or on a database passed in; the fixtures set up both for the length of a test.
 * The longest routine, expectStoredBillRefusals, is one sequence on two bills, where later steps
 * rely on the state left by earlier ones.
 */
#include "bills/framework/testsupport/billfixture.h"

#include "bills/framework/billkind.h"

namespace billtest {

void logInAdministrator() {
    kv::Session& s = kv::session();
    // Assigning a new Session first drops whatever an earlier login left in the fields that are
    // not set below.
    s = kv::Session{};
    s.userId = 1;
    s.userName = QStringLiteral("管理员");
    s.isAdmin = true;
    s.currentYear = 2026;
    s.currentPeriod = 1;
}

bills::SaveContext saveContext() {
    bills::SaveContext ctx;
    ctx.userId = 1;
    return ctx;
}

bills::BillLineInput finishedLine(int itemId, const char* boxes, const char* pieces, const char* area,
                                  const char* amount, const QString& batch) {
    bills::BillLineInput l;
    l.columns << bills::ColumnValue{"fitemid", itemId} << bills::ColumnValue{"fbatchno", batch}
              << bills::ColumnValue{"fqty", kv::Decimal::parse(boxes)}
              << bills::ColumnValue{"fzs", kv::Decimal::parse(pieces)}
              << bills::ColumnValue{"fweight", kv::Decimal::parse(area)}
              << bills::ColumnValue{"famount", kv::Decimal::parse(amount)};
    return l;
}

// Adds up the item's rows over its places and batches. The measure is a column name, which a ?
// cannot bind, so it is put into the text and must be a column of tblTimeStock.
kv::Decimal stockOf(kv::Database& db, int stockId, int itemId, const char* measure) {
    return db.scalarDecimal(
        QStringLiteral("SELECT sum(%1) FROM tblTimeStock WHERE fstockid = ? AND fitemid = ?").arg(measure),
        {stockId, itemId});
}

void receive(kv::Database& db, const bills::SaveContext& ctx, int warehouse,
             const QList<bills::BillLineInput>& lines) {
    bills::BillHeaderInput h;
    h.date = QDate(2026, 1, 2);
    h.fields << bills::ColumnValue{"fsupplyid", 30} << bills::ColumnValue{"fstockid1", warehouse};
    const bills::SaveResult in =
        bills::BillSaveService(db, *bills::billKind(bills::kPurchaseReceipt), ctx).insert(h, lines);
    // A failed assertion leaves only this function; the calling test goes on without the goods
    // unless it checks for fatal failures itself.
    ASSERT_TRUE(in.ok) << in.message.toStdString();
}

int cancelled(kv::Database& db, qint64 billId) {
    return db.scalar("SELECT fcancellation FROM icstockbill WHERE finterid = ?", {qlonglong(billId)}).toInt();
}

// Rights are given by prefix: each privilege whose fNumber begins with the letter is copied to the
// user.
void addUser(kv::Database& db, int id, int itemType, const QString& letter) {
    db.exec(
        "INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype, fmemory, fdeleted, fType, "
        "fitemtype) VALUES (?, ?, '', 1, '', 0, 0, ?)",
        {id, QStringLiteral("用户%1").arg(id), itemType < 0 ? QVariant() : QVariant(itemType)});
    db.exec(
        "INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) SELECT ?, fitemid FROM "
        "tblSystemPrivillenge WHERE fNumber LIKE ?",
        {id, letter + QStringLiteral("%")});
}

// Changes two fields and leaves year, period and user name as the last login set them.
void loginAs(int userId, bool admin) {
    kv::session().userId = userId;
    kv::session().isAdmin = admin;
}

void expectStateRefusals(bills::BillStateService states, const QList<StateRefusal>& cases) {
    for (const StateRefusal& c : cases)
        EXPECT_EQ(states.run(c.op, {c.id}, true).message, c.text) << int(c.op);
}

StoredBills expectStoredBillRefusals(kv::Database& db, bills::SaveContext& ctx, int kind,
                                     const bills::BillHeaderInput& header,
                                     const QList<bills::BillLineInput>& lines, const QString& taken,
                                     const QString& prefix, bool confirmed) {
    // A new service for each call, built from ctx as it then stands, so switching typedNumbers
    // counts from the next save.
    auto service = [&] { return bills::BillSaveService(db, *bills::billKind(kind), ctx); };
    auto states = [&] { return bills::BillStateService(db, *bills::billKind(kind), 1); };
    StoredBills out;

    // typed numbers: taken by any stock bill, then by another bill on a change
    ctx.typedNumbers = true;
    bills::BillHeaderInput h = header;
    h.typedBillNo = taken;
    EXPECT_EQ(service().insert(h, lines, confirmed).message, QStringLiteral("单据编号不能重复!"));
    h.typedBillNo = prefix + QStringLiteral("-1");
    const bills::SaveResult a = service().insert(h, lines, confirmed);
    EXPECT_TRUE(a.ok) << a.message.toStdString();
    h.typedBillNo = prefix + QStringLiteral("-2");
    const bills::SaveResult b = service().insert(h, lines, confirmed);
    EXPECT_TRUE(b.ok) << b.message.toStdString();
    // The steps below need both bills, so a failed save ends here with both ids 0 and typed
    // numbers switched off again.
    if (!a.ok || !b.ok) {
        ctx.typedNumbers = false;
        return out;
    }
    out = {a.id, b.id};
    h.typedBillNo = prefix + QStringLiteral("-1");
    // Bill b asks for the number that a holds; the text expected for a change differs from the one
    // for an insert.
    EXPECT_EQ(service().update(b.id, h, lines, confirmed).message, QStringLiteral("编号不能重复!"));
    ctx.typedNumbers = false;

    // stored states and dates
    auto update = [&](qint64 id) { return service().update(id, header, lines, confirmed).message; };
    EXPECT_EQ(update(999999), QStringLiteral("数据读取错误!"));
    EXPECT_TRUE(states().run(bills::BillOp::Audit, {a.id}).ok);
    EXPECT_EQ(update(a.id), QStringLiteral("该单据已经审核,不能修改,操作不成功"));
    EXPECT_TRUE(states().run(bills::BillOp::Void, {b.id}, true).ok);
    EXPECT_EQ(update(b.id), QStringLiteral("该单据已经作废,不能修改,操作不成功！"));

    // the list's refusals
    const QString aNo = QStringLiteral("编号为:%1-1").arg(prefix),
                  bNo = QStringLiteral("编号为:%1-2").arg(prefix);
    // These refusals must leave both bills as they are: the steps below still need b to be void.
    expectStateRefusals(
        states(), {
                      {bills::BillOp::Void, 999999, QStringLiteral("数据读取错误！")},
                      {bills::BillOp::Void, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                      {bills::BillOp::Reenable, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                      {bills::BillOp::Delete, a.id, aNo + QStringLiteral("的单据已经审核!操作不成功")},
                      {bills::BillOp::Void, b.id, bNo + QStringLiteral("的单据已经作废!操作不成功")},
                      {bills::BillOp::Delete, b.id, bNo + QStringLiteral("的单据作废!操作不成功")},
                  });
    // The first run makes b valid again, so the same request is then refused; the period checks
    // below need b in this state.
    EXPECT_TRUE(states().run(bills::BillOp::Reenable, {b.id}, true).ok);
    EXPECT_EQ(states().run(bills::BillOp::Reenable, {b.id}, true).message,
              bNo + QStringLiteral("的单据未作废!操作不成功"));

    // the period moves on: January's bills can no longer change
    db.exec("UPDATE tblSystemInfo SET fValue = '2' WHERE fTypeId = 5");
    kv::session().currentPeriod = 2;
    expectStateRefusals(
        states(), {{bills::BillOp::Void, b.id, QStringLiteral("不能作废以前期间的单据，操作不成功！")},
                   {bills::BillOp::Delete, b.id, QStringLiteral("不能删除以前期间的单据，操作不成功！")}});
    bills::BillHeaderInput later = header;
    // With the new date in February, the refusal concerns the period of the stored bill, not the
    // date asked for.
    later.date = QDate(2026, 2, 3);
    EXPECT_EQ(service().update(b.id, later, lines, confirmed).message,
              QStringLiteral("不能修改以前期间的单据，操作不成功！"));
    // The stored period goes back to January just long enough to void b, then forward so that
    // re-enabling is refused. The session stays at period 2 meanwhile, so the void is expected to
    // follow the stored value. Both are at 2 when the function returns.
    db.exec("UPDATE tblSystemInfo SET fValue = '1' WHERE fTypeId = 5");
    EXPECT_TRUE(states().run(bills::BillOp::Void, {b.id}, true).ok);
    db.exec("UPDATE tblSystemInfo SET fValue = '2' WHERE fTypeId = 5");
    EXPECT_EQ(states().run(bills::BillOp::Reenable, {b.id}, true).message,
              QStringLiteral("不能反作废以前期间的单据，操作不成功！"));
    return out;
}

void DemoSetFixture::SetUp() {
    // Copied before the login below overwrites it; TearDown puts this copy back.
    savedSession = kv::session();
    set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
    db = set->open();
    logInAdministrator();
}

void DemoSetFixture::TearDown() {
    db.close();
    set.reset();
    kv::session() = savedSession;
}

void BillKindFixture::SetUp() {
    DemoSetFixture::SetUp();
    ctx = saveContext();
}

}  // namespace billtest
