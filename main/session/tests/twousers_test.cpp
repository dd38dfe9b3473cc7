// Two programs signed in as two users on one account set, each on a connection of its own: what one
// saves the other's bill query lists, with its maker.
#include <gtest/gtest.h>

#include <map>

#include "bills/framework/billkind.h"
#include "bills/framework/billquery.h"
#include "bills/framework/billsave.h"
#include "common/msgbox.h"
#include "common/password.h"
#include "main/session/loginservice.h"
#include "main/session/rightsstore.h"
#include "main/session/tests/sessiontest.h"
#include "main/session/userstore.h"

namespace {

// Row ids as the Demo template has them, so the receipts below fit an account set made from that
// template.
constexpr int kSupplier = 30;  // 01 of the demo
constexpr int kWarehouse = 2;  // 02
constexpr int kItem = 15;      // 02.001

// One program: its own connection to the account set and the session its login made.
struct Program {
    kv::Database db;
    // Held here and not in the process-wide session, which is how two users can be signed in
    // within one test process.
    kv::Session session;

    // Saves a receipt of one line. The maker comes from this program's session through the
    // context, not from the header. The amount is worked out here: a quantity of 4 at 95 gives
    // 380.
    bills::SaveResult saveReceipt(QDate day, int qty, int price) {
        bills::BillHeaderInput h;
        h.date = day;
        h.fields << bills::ColumnValue{"fstockid1", kWarehouse} << bills::ColumnValue{"fsupplyid", kSupplier};
        bills::BillLineInput l;
        l.columns << bills::ColumnValue{"fitemid", kItem} << bills::ColumnValue{"fqty2", kv::Decimal(qty)}
                  << bills::ColumnValue{"fprice", kv::Decimal(price)}
                  << bills::ColumnValue{"famount", kv::Decimal(qty * price)};
        bills::SaveContext ctx;
        ctx.userId = session.userId;
        return bills::BillSaveService(db, *bills::billKind(bills::kPurchaseReceipt), ctx).insert(h, {l});
    }
    // The receipts the bill query lists to this session's user, all periods: number → maker.
    std::map<QString, QString> listedReceipts() {
        const bills::BillKindDef& kind = *bills::billKind(bills::kPurchaseReceipt);
        bills::StateChoices all;
        all.period = bills::PeriodChoice::All;
        const bills::ConditionSql main = bills::buildMainCondition(db, all, QDate(2026, 1, 31));
        EXPECT_TRUE(main.ok);
        // The query runs under this session's id, administrator flag and type, so the result is
        // what this user is shown.
        const bills::QueryResult r =
            bills::BillQuery(db, kind, {session.userId, session.isAdmin, session.userType}).run({}, main);
        // The column is looked up by its heading, so its position may change. If it is missing,
        // the expectation fails but the function goes on, and the check in the loop below keeps -1
        // from being used as an index.
        int maker = -1;
        for (int c = 0; c < r.columns.size(); ++c)
            if (r.columns[c].title == QStringLiteral("制单人")) maker = c;
        EXPECT_GE(maker, 0);
        std::map<QString, QString> out;
        // A bill with several lines yields several result lines; taking the first gives one entry
        // per bill.
        for (const bills::ResultLine& line : r.lines)
            if (line.firstOfBill && maker >= 0) out[line.billNo] = line.values[maker].toString();
        return out;
    }
};

TEST(TwoUsers, EachSeesTheBillsTheOtherSaves) {
    // Set before the first password is hashed below.
    qputenv("KV_PWHASH_FAST", "1");
    kvtest::AccountSet demo(kv::AccountTemplate::Demo);
    // Records the message boxes raised during the test; its last text explains a failed login, and
    // at the end there must be none.
    kv::MsgBoxScript box;
    const QString clerkName = QStringLiteral("张三");
    {
        // the administrator's password, and a user he adds with the rights of the purchase receipt
        kv::Database db = demo.open();
        // Row 1 is the administrator. The hash is written straight to the table, so that the login
        // further down has a known password to check.
        db.exec("UPDATE tblUser SET fpassword = ? WHERE fuserid = 1",
                {kv::hashPassword(QStringLiteral("a-1"))});
        vusk::UserEdit e;
        e.name = clerkName;
        e.password = e.confirm = QStringLiteral("z-1");
        e.groups = {vusk::UserStore::kUsersGroup};
        const int clerk = vusk::UserStore(db).saveUser(e).id;
        // Id 1 is the administrator's, so a larger one shows that a user of his own was added.
        ASSERT_GT(clerk, 1);
        vusk::RightsStore rights(db, vusk::GrantSubject::User);
        QList<vusk::RightRow> rows = rights.rights(0, clerk);
        // Sets every row one way or the other: numbers beginning with B are granted and all others
        // withdrawn.
        for (vusk::RightRow& r : rows) r.granted = r.number.startsWith(u'B');
        ASSERT_TRUE(rights.save(clerk, rows));
    }
    // The receipts already in the account set before either user saves. They are read with a
    // hand-made administrator session, and both later comparisons build on them.
    const std::map<QString, QString> before = [&] {
        Program p{demo.open(), {}};
        p.session.userId = 1;
        p.session.isAdmin = true;
        return p.listedReceipts();
    }();

    vusk::LoginService login;
    Program admin{demo.open(), {}};
    Program clerk{demo.open(), {}};
    // Fills the session passed in, so each program ends up with its own user.
    ASSERT_TRUE(login.checkUser(admin.db, QStringLiteral("管理员"), QStringLiteral("a-1"), &admin.session))
        << box.last().toStdString();
    ASSERT_TRUE(login.checkUser(clerk.db, clerkName, QStringLiteral("z-1"), &clerk.session))
        << box.last().toStdString();
    ASSERT_TRUE(admin.session.isAdmin);
    ASSERT_FALSE(clerk.session.isAdmin);
    ASSERT_NE(admin.session.userId, clerk.session.userId);

    // Saved on the clerk's connection and read back on the administrator's, so it has to be
    // visible outside the connection that wrote it.
    const bills::SaveResult byClerk = clerk.saveReceipt(QDate(2026, 1, 15), 4, 95);
    ASSERT_TRUE(byClerk.ok) << byClerk.message.toStdString();
    std::map<QString, QString> expected = before;
    expected[byClerk.billNo] = clerkName;
    // Whole maps are compared, so a lost, extra or wrongly attributed receipt fails as well as a
    // missing new one.
    EXPECT_EQ(admin.listedReceipts(), expected);

    // The other direction. Together with the clerk's 4, this quantity of 7 gives the 11 summed
    // over the two bills at the end.
    const bills::SaveResult byAdmin = admin.saveReceipt(QDate(2026, 1, 20), 7, 90);
    ASSERT_TRUE(byAdmin.ok) << byAdmin.message.toStdString();
    // With equal numbers the next assignment would overwrite the clerk's entry in the map instead
    // of adding one.
    EXPECT_NE(byAdmin.billNo, byClerk.billNo);
    expected[byAdmin.billNo] = QStringLiteral("管理员");
    EXPECT_EQ(clerk.listedReceipts(), expected);
    EXPECT_EQ(admin.listedReceipts(), expected);

    // both receipts moved the one stock
    EXPECT_EQ(admin.db.scalarDecimal("SELECT sum(fqty2) FROM icstockbillentry WHERE finterid IN (?, ?)",
                                     {qlonglong(byClerk.id), qlonglong(byAdmin.id)}),
              kv::Decimal(11));
    EXPECT_TRUE(box.texts().isEmpty()) << box.last().toStdString();
}

}  // namespace
