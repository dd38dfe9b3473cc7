/*
 * Tests user and group administration, rights, hidden columns, fixed query conditions and password
 * changes, both through the stores and through their windows. Each fixture test starts with its
 * own account set made from the Demo template and a session logged in as user 1, an administrator.
 * Stores are given the fixture's connection, while the windows and rights checks work through the
 * session's connection to the same set, so a test can act on one side and verify on the other.
 * Message boxes are captured by a kv::MsgBoxScript, which must exist before the call that shows
 * one. The last test checks the condition parser alone and needs no database.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "common/msgbox.h"
#include "common/password.h"
#include "common/rights.h"
#include "main/session/columnstore.h"
#include "main/session/passwordchange.h"
#include "main/session/peruserwindows.h"
#include "main/session/rightsstore.h"
#include "main/session/rightswindow.h"
#include "main/session/tests/sessiontest.h"
#include "main/session/useradminwindow.h"
#include "main/session/userdialogs.h"
#include "main/session/userstore.h"
#include "ui/testsupport/listinsight.h"

namespace {

// Shared ground for the administration tests: a fresh account set, a direct connection for
// checking rows, and helpers that create users, groups and bills. Because nothing is carried from
// one test to the next, tests can rely on exact ids and row counts.
class AdminTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<kvtest::AccountSet>(kv::AccountTemplate::Demo);
        db = set->open();
        sessiontest::connectSession(*set);
        // Resetting the whole session first keeps values set by an earlier test from leaking in;
        // the global outlives the fixture.
        kv::session() = kv::Session{};
        kv::session().userId = 1;
        kv::session().isAdmin = true;
    }
    void TearDown() override {
        // Both connections are closed before the account set is destroyed along with the fixture.
        kv::closeDB();
        db.close();
    }
    // Creates the user through UserStore rather than by SQL, so counters, defaults, group rows and
    // password hashing are those of a real save. EXPECT is used because ASSERT cannot appear in a
    // function that returns a value; after a failed save the returned id is not meaningful.
    int newUser(const QString& name, QList<int> groups = {1}, const QString& pw = {}) {
        vusk::UserEdit e;
        e.name = name;
        e.password = e.confirm = pw;
        e.groups = groups;
        auto r = vusk::UserStore(db).saveUser(e);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }
    int newGroup(const QString& name, QList<int> users = {}) {
        vusk::GroupEdit e;
        e.name = name;
        e.users = users;
        auto r = vusk::UserStore(db).saveGroup(e);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return r.id;
    }
    // One header row naming the users; other required columns get plain values.
    void insertBill(const QString& table, int id, int op, int checker) {
        // The three columns under test are named first, and cols and vals then grow in step, so
        // position i of one always belongs to position i of the other.
        QStringList cols{"finterid", "foperator", "fchecker"};
        kv::Params vals{id, op, checker};
        // Asks the database which columns are NOT NULL and have no default, with one query for
        // SQLite and one for PostgreSQL. The insert then works whatever further required columns
        // the bill table has.
        kv::Rows q = db.exec(
            db.pick(QStringLiteral("SELECT name, type FROM pragma_table_info(?) WHERE \"notnull\" = 1 AND "
                                   "dflt_value IS NULL"),
                    QStringLiteral(
                        "SELECT column_name, data_type FROM information_schema.columns WHERE table_schema = "
                        "current_schema() AND table_name = lower(?) AND is_nullable = 'NO' AND "
                        "column_default IS NULL")),
            {table});
        while (q.next()) {
            const QString col = q.value(0).toString();
            // Column names may come back in another letter case, and a column named twice would
            // make the INSERT fail.
            if (cols.contains(col, Qt::CaseInsensitive)) continue;
            const QString type = q.value(1).toString().toLower();
            cols << col;
            // The declared type picks the filler by substring: with id 9001 a varchar column gets
            // "T9001", a date or timestamp gets 1 January 2026, and anything else, such as an
            // integer, gets 0.
            if (type.contains("char") || type.contains("text"))
                vals.push_back(QStringLiteral("T%1").arg(id));
            else if (type.contains("date") || type.contains("time"))
                vals.push_back(QDate(2026, 1, 1));
            else
                vals.push_back(0);
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << "?";
        // Table and column names cannot be bound as parameters, so they are put into the text; the
        // values are still bound through one question mark per column.
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), marks.join(',')),
                vals);
    }
    // Reads the stored administrator flag, 1 for an administrator and 0 otherwise.
    int userType(int id) {
        return db.scalar("SELECT fusertype FROM tblUser WHERE fuserid = ?", {id}).toInt();
    }
    int count(const QString& sql, const kv::Params& p = {}) { return db.scalar(sql, p).toInt(); }
    // Switches only the session in memory. The user's fusertype is left as stored, so a test can
    // combine any user with either role.
    void loginAs(int id, bool admin) {
        kv::session().userId = id;
        kv::session().isAdmin = admin;
    }

    // Declared before db on purpose to be kept so: members are destroyed in reverse order, and the
    // connection has to go before the set it is open on.
    std::unique_ptr<kvtest::AccountSet> set;
    kv::Database db;
};

const QString kRefused = QStringLiteral("您无此权限！请与系统管理员联系");

// The clerk holds B01 directly, while the second user holds B20 only through membership in a
// group, which lets the cases below tell the two routes apart.
TEST_F(AdminTest, RightsCheckForAdministratorUserGrantGroupGrantAndNone) {
    const int user = newUser(QStringLiteral("clerk"));
    const int other = newUser(QStringLiteral("other"));
    db.exec("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) VALUES (?, 1201)", {user});  // B01
    const int group = newGroup(QStringLiteral("仓库"), {other});
    // In this table fuserid holds the id of the group, not of a user.
    db.exec("INSERT INTO tblGroupPrivillenge (fuserid, fPrivillengeId) VALUES (?, 1220)", {group});  // B20

    // administrators pass without the database
    loginAs(1, true);
    // The connection now points at a database that does not exist, so a check that queried it
    // could not pass silently. Even the unknown code NOSUCH passes for an administrator.
    kv::setConnectionString(QStringLiteral("sqlite:/nonexistent/none.kv"));
    {
        kv::MsgBoxScript script;
        EXPECT_TRUE(kv::isHaveRight(QStringLiteral("B20")));
        EXPECT_TRUE(kv::isHaveRight(QStringLiteral("NOSUCH")));
        EXPECT_TRUE(script.texts().isEmpty());
    }
    // The real connection has to be back before the cases, since ordinary users are checked
    // against the tables.
    sessiontest::connectSession(*set);

    struct Case {
        int user;
        QString code;
        bool pass;
    };
    // Each user is tried with its own right and with the other's, so a grant that reached the
    // wrong user would show. NOSUCH proves that an unknown code is refused for an ordinary user.
    const Case cases[] = {
        {user, "B01", true},   {user, "B20", false},    {other, "B20", true},
        {other, "B01", false}, {user, "NOSUCH", false},
    };
    for (const Case& c : cases) {
        loginAs(c.user, false);
        // A new script for each case keeps its list to the messages of that one check: none on a
        // pass, exactly one on a refusal.
        kv::MsgBoxScript script;
        EXPECT_EQ(kv::isHaveRight(c.code), c.pass) << c.code.toStdString();
        EXPECT_EQ(script.texts(), c.pass ? QStringList() : QStringList{kRefused});
        if (!c.pass) {
            EXPECT_EQ(script.shown().first().icon, QMessageBox::Warning);
        }
    }
    // nothing is cached: two checks, two messages; a revoked right counts at once
    loginAs(user, false);
    kv::MsgBoxScript script;
    EXPECT_FALSE(kv::isHaveRight(QStringLiteral("B20")));
    EXPECT_FALSE(kv::isHaveRight(QStringLiteral("B20")));
    EXPECT_EQ(script.texts(), (QStringList{kRefused, kRefused}));
    db.exec("DELETE FROM tblUserPrivillenge WHERE fuserid = ?", {user});
    EXPECT_FALSE(kv::isHaveRight(QStringLiteral("B01")));
}

// With the counter rows removed, numbering has to come from the tables. The highest user id is the
// inserted 7, so the next user gets 8 and the counter is written as 8; the user after that gets 9.
// Groups 1 and 2 exist already, so the first new group is 3.
TEST_F(AdminTest, NewUserDefaultsAndCounterStartsAboveTheHighestInUse) {
    db.exec("DELETE FROM tblMaxNum WHERE lower(ftablename) IN ('tbluser', 'tblusergroup')");
    db.exec("INSERT INTO tblUser (fuserid, fusername, fpassword, fusertype) VALUES (7, 'legacy', '', 0)");
    // The blanks around the name check trimming, as the stored name is expected without them; the
    // inner blank stays.
    const int id = newUser(QStringLiteral("  new user  "));
    EXPECT_EQ(id, 8);
    EXPECT_EQ(db.scalar("SELECT fmaxnum FROM tblMaxNum WHERE lower(ftablename) = 'tbluser'").toInt(), 8);
    kv::Rows q = db.exec(
        "SELECT fusername, fusertype, fType, fitemtype, fdeleted, fpassword FROM tblUser WHERE fuserid = ?",
        {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("new user"));
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_EQ(q.value(4).toInt(), 0);
    EXPECT_EQ(q.value(5).toString(), QString());
    EXPECT_EQ(vusk::UserStore(db).groupsOfUser(id), QList<int>{1});
    EXPECT_EQ(newGroup(QStringLiteral("first")), 3);
    EXPECT_EQ(newUser(QStringLiteral("next")), 9);
}

// Covers each reason for which a user is refused, then an edit that must not disturb the password.
// The apostrophe in the name would break any statement that pasted the name into its SQL text.
TEST_F(AdminTest, UserSaveRefusalsAndPasswords) {
    vusk::UserStore store(db);
    const int id = newUser(QStringLiteral("o'neil"), {1}, QStringLiteral("pw1"));
    const QString hash = db.scalar("SELECT fpassword FROM tblUser WHERE fuserid = ?", {id}).toString();
    EXPECT_TRUE(kv::verifyPassword(QStringLiteral("pw1"), hash));
    EXPECT_NE(hash, QStringLiteral("pw1"));

    vusk::UserEdit e;
    e.name = QStringLiteral("   ");
    EXPECT_EQ(store.saveUser(e).message, QStringLiteral("用户名称不能为空！"));
    // The duplicate check works on the trimmed name, so blanks around an existing name do not make
    // it new.
    e.name = QStringLiteral(" o'neil ");
    EXPECT_EQ(store.saveUser(e).message, QStringLiteral("用户名称已经存在！"));
    // A zero character inside the name is refused with its own message, before it can be stored as
    // a name that looks like an existing one.
    e.name = QStringLiteral("o") + QChar(0) + QStringLiteral("neil");
    EXPECT_EQ(store.saveUser(e).message,
              QStringLiteral("用户名称中含有不允许的控制字符，请删除后重新输入！"));
    // The two password entries are compared with letter case, so "a" and "A" do not match.
    e.name = QStringLiteral("x");
    e.password = QStringLiteral("a");
    e.confirm = QStringLiteral("A");
    EXPECT_EQ(store.saveUser(e).message, QStringLiteral("两次输入的密码不一致！"));

    // an edit with empty boxes keeps the password; the user keeps its own name
    vusk::UserEdit edit;
    // A non-zero id turns the save into an update; the edits above had none and would have created
    // users.
    edit.id = id;
    edit.name = QStringLiteral("o'neil");
    edit.memo = QStringLiteral("说明");
    edit.billView = 3;
    edit.itemType = 2;
    edit.disabled = true;
    edit.groups = {1};
    ASSERT_TRUE(store.saveUser(edit).ok);
    EXPECT_EQ(db.scalar("SELECT fpassword FROM tblUser WHERE fuserid = ?", {id}).toString(), hash);
    auto u = store.user(id);
    EXPECT_EQ(u->memo, QStringLiteral("说明"));
    EXPECT_EQ(u->billView, 3);
    EXPECT_EQ(u->itemType, 2);
    EXPECT_EQ(u->deleted, 1);
    // User 1 and o'neil are the only rows: the four refusals stored nothing and the edit added no
    // second user.
    EXPECT_EQ(count("SELECT count(*) FROM tblUser"), 2);
}

// Membership in group 2 and the fusertype flag must agree whichever side changes it. First the
// user's own group list sets and clears the flag, then the member list of the group does the same.
TEST_F(AdminTest, AdministratorFlagFollowsGroupTwoInBothWindows) {
    vusk::UserStore store(db);
    const int a = newUser(QStringLiteral("a"), {1, 2});
    const int b = newUser(QStringLiteral("b"));
    EXPECT_EQ(userType(a), 1);
    EXPECT_EQ(userType(b), 0);
    vusk::UserEdit e;
    e.id = a;
    e.name = QStringLiteral("a");
    e.groups = {1};
    ASSERT_TRUE(store.saveUser(e).ok);
    EXPECT_EQ(userType(a), 0);

    // the group window: b joins group 2, user 1 stays even when left out
    vusk::GroupEdit g;
    // The save of group 2 leaves out user 1 and carries a new name. User 1 is kept as a member and
    // the built-in name stays, while b is added and gets the flag.
    g.id = 2;
    g.name = QStringLiteral("改名无效");
    g.users = {b};
    ASSERT_TRUE(store.saveGroup(g).ok);
    EXPECT_EQ(userType(b), 1);
    EXPECT_EQ(userType(1), 1);
    EXPECT_EQ(store.usersOfGroup(2), (QList<int>{1, b}));
    EXPECT_EQ(store.group(2)->name, QStringLiteral("系统管理员组"));
    // Leaving b out of the list takes it out of the group, and its flag must drop to 0 with it.
    g.users = {1};
    ASSERT_TRUE(store.saveGroup(g).ok);
    EXPECT_EQ(userType(b), 0);
    // other groups leave the flag alone
    const int grp = newGroup(QStringLiteral("team"), {a, b});
    EXPECT_EQ(userType(a), 0);
    vusk::GroupEdit dup;
    dup.name = QStringLiteral(" team ");
    EXPECT_EQ(store.saveGroup(dup).message, QStringLiteral("用户组名称已经存在！"));
    // An empty group name is answered with the same text as an empty user name.
    dup.name = QString();
    EXPECT_EQ(store.saveGroup(dup).message, QStringLiteral("用户名称不能为空！"));
    // The two refused saves had no effect on the existing group's members.
    EXPECT_EQ(store.usersOfGroup(grp), (QList<int>{a, b}));
}

// Checks the refusals in turn: user 1, the user who is logged in, and a user named on any of five
// kinds of bill. The second argument of deleteUser is the id of the current user.
TEST_F(AdminTest, DeletingAUserRefusesWhileABillNamesIt) {
    vusk::UserStore store(db);
    // Both the administrator rule and the current-user rule apply here; the expected text shows
    // that the administrator rule is answered first.
    EXPECT_EQ(store.deleteUser(1, 1).message, QStringLiteral("系统管理员不能删除！"));
    const int me = newUser(QStringLiteral("me"));
    EXPECT_EQ(store.deleteUser(me, me).message, QStringLiteral("当前登陆的用户不能删除！"));

    struct Case {
        const char* table;
        const char* message;
        bool asChecker;
    };
    // The last field alternates between operator and checker, so across the tables both columns
    // are shown to block a deletion.
    const Case cases[] = {
        {"icstockbill", "该用户在库存单据中已经使用,不能删除", false},
        {"icorderbill", "该用户在订单中已经使用,不能删除", true},
        {"icnoticebill", "该用户在通知单中已经使用,不能删除", false},
        {"icsale", "该用户在发票中已经使用,不能删除", true},
        {"tblMoney", "该用户在收付款单中已经使用,不能删除", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        // A table the account set lacks is created with just the three columns that insertBill
        // always names.
        if (!db.hasTable(table))
            db.exec(QStringLiteral("CREATE TABLE %1 (finterid INTEGER, foperator INTEGER, fchecker INTEGER)")
                        .arg(table));
        const int user = newUser(QStringLiteral("u%1").arg(++n));
        // The other column gets user 1, so the bill names the tested user exactly once. For
        // icorderbill, the second case, that means bill 9002 with operator 1 and checker u2.
        insertBill(table, 9000 + n, c.asChecker ? 1 : user, c.asChecker ? user : 1);
        const auto r = store.deleteUser(user, me);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        // A refusal has to leave the user in place, not merely report failure.
        EXPECT_TRUE(store.user(user).has_value());
    }
}

// Two users get the same kinds of rows in five tables and one of them is deleted. The second
// serves as the control: its row counts are noted beforehand and must be unchanged, so a DELETE
// without the right condition would be noticed.
TEST_F(AdminTest, DeletingAUserRemovesEverythingOfItInOneGo) {
    vusk::UserStore store(db);
    const int user = newUser(QStringLiteral("gone"));
    const int keep = newUser(QStringLiteral("kept"));
    const int grp = newGroup(QStringLiteral("g"), {user, keep});
    for (int id : {user, keep}) {
        db.exec("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) VALUES (?, 1201)", {id});
        db.exec(
            "INSERT INTO tblEntryVisible (fUserId, fTypeId, fBillTypeId, fFieldName) VALUES (?, 2, 1, "
            "'fqty')",
            {id});
        db.exec("INSERT INTO tblFindSeek (fTypeId, fUserId, fSQL) VALUES (2, ?, 'and fqty > 0')", {id});
    }
    const char* tables[] = {"tblUser", "tblUserGroupRelation", "tblUserPrivillenge", "tblEntryVisible",
                            "tblFindSeek"};
    auto rows = [&](const char* t, int id) {
        return count(QStringLiteral("SELECT count(*) FROM %1 WHERE fuserid = ?").arg(QLatin1String(t)), {id});
    };
    QList<int> kept;
    for (const char* t : tables) {
        // Each table must hold something of the user beforehand; otherwise finding zero rows after
        // the deletion would prove nothing.
        EXPECT_GT(rows(t, user), 0) << t;
        kept << rows(t, keep);
    }
    ASSERT_TRUE(store.deleteUser(user, 1).ok);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows(tables[i], user), 0) << tables[i];
        EXPECT_EQ(rows(tables[i], keep), kept[i]) << tables[i];
    }
    // a group in use is kept; an unused one goes with its grants
    EXPECT_EQ(store.deleteGroup(grp).message, QStringLiteral("该用户组已经使用,不能删除！"));
    const int empty = newGroup(QStringLiteral("empty"));
    db.exec("INSERT INTO tblGroupPrivillenge (fuserid, fPrivillengeId) VALUES (?, 1201)", {empty});
    ASSERT_TRUE(store.deleteGroup(empty).ok);
    EXPECT_EQ(count("SELECT count(*) FROM tblGroupPrivillenge WHERE fuserid = ?", {empty}), 0);
    // The administrators' group cannot be deleted.
    EXPECT_FALSE(store.deleteGroup(2).ok);
}

// Drives the window's commands with scripted answers. Row 0 is the administrator and row 1 the new
// user, and each command acts on the grid's current row.
TEST_F(AdminTest, AdministrationWindowDeletesAfterConfirmation) {
    const int user = newUser(QStringLiteral("temp"));
    vusk::UserAdminWindow w;
    auto* grid = w.usersGrid();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("系统管理员"));
    EXPECT_EQ(grid->item(1, 5)->text(), QStringLiteral("正常"));
    grid->setCurrentCell(0, 1);
    kv::MsgBoxScript script;
    // For the administrator both commands end in a message without a question first, so no answer
    // is scripted.
    w.assignRights();
    w.deleteUser();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("系统管理员无需分配权限！"),
                                           QStringLiteral("系统管理员不能删除！")}));
    script.clear();
    grid->setCurrentCell(1, 1);
    // No leaves the user in place and Yes deletes it. The expected texts are therefore two
    // questions and a single success message.
    script.answer(QMessageBox::No);
    w.deleteUser();
    EXPECT_TRUE(vusk::UserStore(db).user(user).has_value());
    script.answer(QMessageBox::Yes);
    w.deleteUser();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定要删除吗？"), QStringLiteral("确定要删除吗？"),
                                           QStringLiteral("删除用户成功！")}));
    EXPECT_FALSE(vusk::UserStore(db).user(user).has_value());
    EXPECT_EQ(grid->rowCount(), 1);
    // clearing a password with no row asks first, then says so
    script.clear();
    // Setting the cell to -1, -1 leaves the grid without a current row.
    grid->setCurrentCell(-1, -1);
    script.answer(QMessageBox::Yes);
    w.clearPassword();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定要清除吗?"), QStringLiteral("请选择用户！")}));
}

// 用户及权限管理 at 1280x800 shows every column of both lists whole, and the built-in group of
// all users by its Chinese name, also where an older account set stores it in English.
TEST_F(AdminTest, AdministrationWindowShowsItsColumnsWholeAndGroupOneInChinese) {
    // The width checks below only mean something on this screen size, so another size stops the
    // test here.
    ASSERT_EQ(QApplication::primaryScreen()->availableGeometry().size(), QSize(1280, 800));
    newUser(QStringLiteral("仓库管理员甲"), {1});
    // A long name and a long description give the columns realistic content to hold; with short
    // texts the width check would pass too easily.
    db.exec("UPDATE tblUser SET fmemory = ? WHERE fusername = ?",
            {QStringLiteral("负责成品仓和原材料仓的收发与月末盘点"), QStringLiteral("仓库管理员甲")});
    for (const char* stored : {"用户", "Users"}) {
        db.exec("UPDATE tblUserGroup SET fGroupName = ? WHERE fGroupId = 1", {QString::fromUtf8(stored)});
        // The window is built anew for each stored name, since it reads the group names when it is
        // made.
        vusk::UserAdminWindow w;
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.isMaximized());
        // also where no window manager maximizes it
        w.showNormal();
        QApplication::processEvents();
        for (QTableWidget* grid : {w.usersGrid(), w.groupsGrid()}) {
            // Adds up the visible columns. The sum may not exceed the viewport, which means no
            // sideways scrolling, while each column must still be as wide as its widest text.
            int used = 0;
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (grid->isColumnHidden(c)) continue;
                used += grid->columnWidth(c);
                const QFontMetrics fm = grid->fontMetrics();
                // The header text sets the starting width and is measured in the header's own
                // font, which may differ from that of the cells.
                int widest = grid->horizontalHeader()->fontMetrics().horizontalAdvance(
                    grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString());
                for (int r = 0; r < grid->rowCount(); ++r)
                    widest = std::max(widest, fm.horizontalAdvance(grid->item(r, c)->text()));
                EXPECT_GE(grid->columnWidth(c), widest) << grid->objectName().toStdString() << " " << c;
            }
            EXPECT_LE(used, grid->viewport()->width()) << grid->objectName().toStdString() << " " << stored;
        }
        ASSERT_GE(w.groupsGrid()->rowCount(), 2);
        EXPECT_EQ(w.groupsGrid()->item(0, 1)->text(), QStringLiteral("用户")) << stored;
        // The group list of the user dialog has to translate the built-in name as well, not only
        // the administration window.
        vusk::UserDialog d(0);
        ASSERT_GE(d.memberList()->count(), 1);
        EXPECT_EQ(d.memberList()->item(0)->text(), QStringLiteral("用户")) << stored;
    }
    // a group of that name would be shown twice: refused
    vusk::GroupEdit e;
    // After the loop the stored name is "Users", so this refusal comes from the name that is
    // displayed and not from a match with the stored text.
    e.name = QStringLiteral("用户");
    EXPECT_EQ(vusk::UserStore(db).saveGroup(e).message, QStringLiteral("用户组名称已经存在！"));
}

// Both lists of 用户及权限管理 fill their width, the last column stretched to the right edge, as
// the window opens and after a user is added through 新增用户 (the lists read again).
TEST_F(AdminTest, AdministrationListsFillTheirWidthAfterAnAdd) {
    vusk::UserAdminWindow w;
    // Stands in for showing the dialog, so newUser does not wait for a person. It types a name and
    // saves; the script inside takes the message that save shows.
    w.showDialog = [](QDialog* d) {
        auto* u = static_cast<vusk::UserDialog*>(d);
        u->nameBox()->setText(QStringLiteral("新来的"));
        kv::MsgBoxScript box;
        EXPECT_TRUE(u->save());
    };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto expectFilled = [&](const char* when) {
        for (QTableWidget* grid : {w.usersGrid(), w.groupsGrid()}) {
            const QHeaderView* h = grid->horizontalHeader();
            // Equality is asked for, not just a fit: a smaller length leaves a gap at the right
            // edge and a larger one scrolls.
            EXPECT_EQ(h->length(), grid->viewport()->width())
                << grid->objectName().toStdString() << " " << when;
        }
    };
    expectFilled("opened");
    w.newUser();
    QApplication::processEvents();
    // The second row proves the lists were read again, so the widths measured next are those after
    // the refill.
    ASSERT_EQ(w.usersGrid()->rowCount(), 2);
    expectFilled("after an add");
}

// The new-user window opens with the keyboard in 用户名称: what is typed first is the name, and the
// properties of a user open the same way.
TEST_F(AdminTest, UserWindowsOpenWithTheKeyboardInTheName) {
    // Id 0 opens the dialog for a new user and id 1 the properties of an existing one.
    for (int id : {0, 1}) {
        vusk::UserDialog d(id);
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.nameBox()->clear();
        // The keys go to whichever widget has the focus, not to the name box directly. With the
        // focus elsewhere, the box cleared just before would stay empty.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zs"));
        EXPECT_EQ(d.nameBox()->text(), QStringLiteral("zs")) << id;
    }
}

// The rights window by keyboard: it opens in the tree, the arrow keys choose a group of rights, Tab
// reaches 全选 and 授权, Space presses them; the user then holds that group's rights and no other.
TEST_F(AdminTest, RightsAreGrantedByKeysAlone) {
    const int id = newUser(QStringLiteral("rk"));
    vusk::RightsWindow w(vusk::GrantSubject::User, id);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), w.tree());
    // Starting from the root makes the next step certain: the root is expanded, so one press of
    // Down lands on its first child.
    w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // the first group
    QTreeWidgetItem* group = w.tree()->currentItem();
    ASSERT_NE(group, nullptr);
    const int groupId = group->data(0, Qt::UserRole).toInt();
    ASSERT_GT(groupId, 0);
    // The expected number is counted straight from the table of rights, taking only detail rows
    // under this group, so the grid is compared with something other than the store.
    const int inGroup =
        db.scalar("SELECT count(*) FROM tblSystemPrivillenge WHERE fisdetail = 1 AND fparentid = ?",
                  {groupId})
            .toInt();
    ASSERT_GT(inGroup, 0);
    EXPECT_EQ(w.grid()->rowCount(), inGroup);
    kv::MsgBoxScript script;
    // Presses Tab up to 20 times until the focused widget carries the action with the wanted
    // object name; a tool button lists its action among its own. Space then presses it. A failed
    // ASSERT leaves only this lambda, not the whole test.
    auto pressTool = [&](const char* name) {
        QWidget* button = nullptr;
        for (int i = 0; i < 20 && !button; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* f = QApplication::focusWidget();
            for (QAction* a : f ? f->actions() : QList<QAction*>{})
                if (a->objectName() == QLatin1String(name)) button = f;
        }
        ASSERT_NE(button, nullptr) << name;
        QTest::keyClick(button, Qt::Key_Space);
    };
    pressTool("SelectAll");
    pressTool("Save");
    EXPECT_EQ(script.last(), QStringLiteral("权限保存成功！"));
    // Counts the grants that belong to the chosen group. The next check counts all grants of the
    // user; when both equal the group's size, nothing outside the group was granted.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblUserPrivillenge u JOIN tblSystemPrivillenge p "
                        "ON p.fitemid = u.fprivillengeid WHERE u.fuserid = ? AND p.fparentid = ?",
                        {id, groupId})
                  .toInt(),
              inGroup);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblUserPrivillenge WHERE fuserid = ?", {id}).toInt(), inGroup);
}

// 权限设置 opens maximised, as its window is made: on a 1280×800 screen both its columns are whole and
// the list holds as many rights as the screen's height gives it, not six at a time.
TEST_F(AdminTest, RightsWindowOpensOverTheScreen) {
    // The row counts expected below depend on this height, so a different screen stops the test.
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));
    const int id = newUser(QStringLiteral("rs"));
    vusk::RightsWindow w(vusk::GrantSubject::User, id);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.isMaximized());
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(free.contains(w.frameGeometry())) << w.width() << "x" << w.height();
    // The window opens on all rights, and there must be more of them than fit; a short list would
    // say nothing about how the height is used.
    ASSERT_GT(w.grid()->rowCount(), 30);
    EXPECT_EQ(kvuitest::cutColumns(w.grid()), QStringList());
    const int inSight = kvuitest::rowsInSight(w.grid());
    EXPECT_GE(inSight, 20);
    // no more rights would fit: the list ends near the foot of the screen
    EXPECT_LT(w.grid()->viewport()->height() - inSight * w.grid()->rowHeight(0), w.grid()->rowHeight(0));
    // Maps the lower edge of the list into window coordinates and allows at most 100 pixels below
    // it.
    EXPECT_GT(w.grid()->viewport()->mapTo(&w, QPoint(0, w.grid()->viewport()->height())).y(),
              free.height() - 100);
}

// 用户单据可视项设置 opens on a 1280×800 screen with every bill kind of its tree in sight, and once a kind
// is chosen its list shows the columns 不可见, 名称 and 类别 whole beside the scroll bar its fields need.
TEST_F(AdminTest, ColumnChoiceWindowShowsEveryKindAndEveryColumn) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800));
    newUser(QStringLiteral("cv"));
    vusk::EntryVisibleWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(w.frameGeometry()));
    auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("tv1"));
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* kinds = tree->topLevelItem(0);
    ASSERT_GT(kinds->childCount(), 10);
    // The whole rectangle of an item has to lie inside the viewport, so a half-visible last entry
    // fails as well.
    for (int i = 0; i < kinds->childCount(); ++i)
        EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(kinds->child(i))))
            << kinds->child(i)->text(0).toStdString();
    auto* grid = w.findChild<QTableWidget*>(QStringLiteral("fps1"));
    ASSERT_NE(grid, nullptr);
    // value(0) yields a null pointer when nothing matches, which the next check reports instead of
    // reading past an empty list.
    QTreeWidgetItem* issue =
        tree->findItems(QStringLiteral("销售出库单"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(issue, nullptr);
    // A real mouse click goes through the tree's own signals, the way a user chooses a kind.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(issue).center());
    // More rows than fit bring up the vertical scroll bar, which takes width from the columns;
    // they are measured with it in place.
    ASSERT_GT(grid->rowCount(), kvuitest::rowsInSight(grid));  // its fields scroll
    EXPECT_EQ(kvuitest::cutColumns(grid), QStringList());
}

// Walks one user from no password through two changes, with each refusal in between. The other
// columns are given unusual values first, so that a change that rewrote the whole row would be
// noticed at the end.
TEST_F(AdminTest, PasswordChange) {
    const int id = newUser(QStringLiteral("pc"));
    db.exec("UPDATE tblUser SET fmemory = 'm', fType = 2, fitemtype = 1 WHERE fuserid = ?", {id});
    using vusk::PasswordChange;
    // no password yet: the current field is left empty
    EXPECT_EQ(vusk::changePassword(db, id, "", " new ", " new"), PasswordChange::Mismatch);
    EXPECT_EQ(vusk::changePassword(db, id, "", "New", "new"), PasswordChange::Mismatch);
    // Two equal entries of blanks do match, but nothing is left after trimming, so the result is
    // Empty.
    EXPECT_EQ(vusk::changePassword(db, id, "", "  ", "  "), PasswordChange::Empty);
    // A user without a password must leave the old one empty; any text there is wrong.
    EXPECT_EQ(vusk::changePassword(db, id, "x", "new", "new"), PasswordChange::WrongOld);
    // Surrounding blanks are removed before hashing, which is why "new" verifies below.
    EXPECT_EQ(vusk::changePassword(db, id, "", " new", " new"), PasswordChange::Changed);
    const QString stored = db.scalar("SELECT fpassword FROM tblUser WHERE fuserid = ?", {id}).toString();
    EXPECT_TRUE(kv::verifyPassword("new", stored));
    // Now that a password exists, an empty old entry no longer passes. The next call shows that
    // the old entry is trimmed too.
    EXPECT_EQ(vusk::changePassword(db, id, "", "b", "b"), PasswordChange::WrongOld);
    EXPECT_EQ(vusk::changePassword(db, id, " new ", "it's", "it's"), PasswordChange::Changed);
    EXPECT_TRUE(kv::verifyPassword(
        "it's", db.scalar("SELECT fpassword FROM tblUser WHERE fuserid = ?", {id}).toString()));
    kv::Rows q =
        db.exec("SELECT fmemory, fType, fitemtype, fdeleted, fusertype FROM tblUser WHERE fuserid = ?", {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "m");
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_EQ(vusk::passwordChangeMessage(PasswordChange::WrongOld), QStringLiteral("旧密码输入错误！"));
    EXPECT_EQ(vusk::passwordChangeMessage(PasswordChange::Mismatch),
              QStringLiteral("两次输入的密码不一致！"));
}

// Saving has to touch just the rights it was given. One right outside the shown group and one id
// that is no right at all are planted first, and the counts after each save show what became of
// them.
TEST_F(AdminTest, RightsSaveReplacesOnlyTheShownRights) {
    const int user = newUser(QStringLiteral("r"));
    vusk::RightsStore store(db, vusk::GrantSubject::User);
    db.exec("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) VALUES (?, 1101)", {user});  // A01
    db.exec("INSERT INTO tblUserPrivillenge (fuserid, fPrivillengeId) VALUES (?, 99999)",
            {user});  // not a right
    QList<vusk::RightRow> b = store.rights(1200, user);
    ASSERT_FALSE(b.isEmpty());
    EXPECT_EQ(b.first().label(), QStringLiteral("(B01)采购入库单新增"));
    for (auto& r : b) r.granted = true;
    ASSERT_TRUE(store.save(user, b));
    // The two extra rows are A01, which belongs to another group, and the stray 99999; neither was
    // in the saved list.
    EXPECT_EQ(count("SELECT count(*) FROM tblUserPrivillenge WHERE fuserid = ?", {user}), b.size() + 2);
    QList<vusk::RightRow> all = store.rights(0, user);
    int granted = 0;
    for (auto& r : all) {
        granted += r.granted;
        r.granted = false;
    }
    // Reading all rights finds the saved group plus A01. The stray id is not a known right, so it
    // is not listed and not counted.
    EXPECT_EQ(granted, b.size() + 1);
    ASSERT_TRUE(store.save(user, all));
    EXPECT_EQ(count("SELECT count(*) FROM tblUserPrivillenge WHERE fuserid = ?", {user}),
              1);  // the stray row stays
    // An empty list is refused and does not mean that every grant should be withdrawn.
    EXPECT_FALSE(store.save(user, {}));

    // group grants go to their own table and count for members
    const int grp = newGroup(QStringLiteral("rg"), {user});
    vusk::RightsStore gs(db, vusk::GrantSubject::Group);
    QList<vusk::RightRow> rows = gs.rights(1200, grp);
    // Only the first row is ticked, which is B01, so the save writes a single grant.
    rows.first().granted = true;
    ASSERT_TRUE(gs.save(grp, rows));
    EXPECT_EQ(count("SELECT count(*) FROM tblGroupPrivillenge WHERE fuserid = ?", {grp}), 1);
    // The user's own grants were all withdrawn above, so the right can only come through the
    // group.
    EXPECT_TRUE(kv::userHasGrant(db, user, QStringLiteral("B01")));
}

// Checks how stored hidden names are matched to the columns of a bill kind, with the layout tables
// present or made here. In fBillTypeId, 1 stands for the bill's list and 2 for the result list.
TEST_F(AdminTest, HiddenColumnsWithAndWithoutLayoutTables) {
    const int user = newUser(QStringLiteral("cols"));
    vusk::ColumnStore store(db);
    // Only the new user counts; the administrator is left out.
    EXPECT_EQ(store.ordinaryUsers().size(), 1);
    EXPECT_EQ(store.billKinds(vusk::findSeekKinds()).size(), 15);
    if (!db.hasTable("tblBillInfoEntry")) {
        // Without the layout tables there are simply no columns, not an error.
        EXPECT_TRUE(store.columns(2, user).isEmpty());
        db.exec(
            "CREATE TABLE tblBillInfoEntry (fTypeId INTEGER, fCol INTEGER, FCaption VARCHAR(100), FFieldName "
            "VARCHAR(60))");
        db.exec(
            "CREATE TABLE tblFindInfoEntry (fTypeId INTEGER, fEntryId INTEGER, fFieldName VARCHAR(50), "
            "fTitleName VARCHAR(50))");
    }
    // Rows the account set may have for this kind are removed, so the three rows expected below
    // are exactly those inserted here.
    db.exec("DELETE FROM tblBillInfoEntry WHERE fTypeId = 2");
    db.exec("DELETE FROM tblFindInfoEntry WHERE fTypeId = 2");
    // The price is inserted first but has fCol 2, so finding fQty in front shows that the order
    // follows fCol and not insertion.
    db.exec(
        "INSERT INTO tblBillInfoEntry (fTypeId, fCol, FCaption, FFieldName) VALUES (2, 2, '单价', 'fPrice'), "
        "(2, 1, '数量', 'fQty')");
    db.exec(
        "INSERT INTO tblFindInfoEntry (fTypeId, fEntryId, fFieldName, fTitleName) VALUES (2, 1, 'fPrice', "
        "'单价')");
    // One name differs from its column only in letter case, and the other names no column of this
    // kind.
    db.exec(
        "INSERT INTO tblEntryVisible (fUserId, fTypeId, fBillTypeId, fFieldName) VALUES (?, 2, 1, 'FPRICE'), "
        "(?, 2, 1, 'fGone')",
        {user, user});
    QList<vusk::ColumnRow> rows = store.columns(2, user);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].fieldName, "fQty");
    EXPECT_FALSE(rows[0].hidden);
    EXPECT_TRUE(rows[1].hidden);   // stored in another letter case
    EXPECT_FALSE(rows[2].hidden);  // the result list is its own list
    EXPECT_EQ(rows[2].listText(), QStringLiteral("结果窗体"));
    rows[2].hidden = true;
    store.saveColumns(2, user, rows);
    kv::Rows q = db.exec(
        "SELECT fFieldName, fBillTypeId FROM tblEntryVisible WHERE fUserId = ? ORDER BY fBillTypeId", {user});
    QStringList stored;
    while (q.next()) stored << q.value(0).toString() + u':' + q.value(1).toString();
    // Saving writes the names as the layout spells them and once per list. FPRICE has become
    // fPrice, and fGone, which matched no column, is not carried over.
    EXPECT_EQ(stored, (QStringList{"fPrice:1", "fPrice:2"}));
}

TEST_F(AdminTest, FixedQueryConditionIsOneValidCondition) {
    const int user = newUser(QStringLiteral("fs"));
    vusk::ColumnStore store(db);
    QString message;
    // Holds a doubled quote, a line break and a quoted name, all of which must survive storing and
    // reading back unchanged.
    const QString text = QStringLiteral("and (fbillno like 'A''B%' or\n\"FBillNo\" = 'x')");
    ASSERT_TRUE(store.saveCondition(3, user, text, &message));
    ASSERT_TRUE(store.saveCondition(3, user, text, &message));
    // The same text was saved twice; one row shows that the second save replaced the first.
    EXPECT_EQ(count("SELECT count(*) FROM tblFindSeek WHERE fUserId = ?", {user}), 1);
    EXPECT_EQ(store.condition(3, user), text);
    // Note the order of the arguments, user before kind, unlike in the store. The stored text
    // keeps its leading "and", while the condition handed out has lost it.
    EXPECT_EQ(kv::fixedQueryCondition(db, user, 3),
              QStringLiteral("(fbillno like 'A''B%' or\n\"FBillNo\" = 'x')"));
    EXPECT_FALSE(store.saveCondition(3, user, QStringLiteral("and 1=1; drop table tblUser"), &message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(store.saveCondition(3, user, QStringLiteral("and pg_sleep(5) is null"), &message));
    // The message ends with the name of the refused function, so the administrator can see which
    // part to remove.
    EXPECT_EQ(message, QStringLiteral("查询条件无效：只能输入一个条件，不能含有分号、注释或其它语句！\n"
                                      "不能使用函数 pg_sleep"));
    EXPECT_EQ(store.condition(3, user), text);  // the old text stays
    // An empty text is accepted and is how a condition is removed.
    ASSERT_TRUE(store.saveCondition(3, user, QString(), &message));
    EXPECT_EQ(kv::fixedQueryCondition(db, user, 3), QString());
}

// Every name in a fixed condition must be a column of the kind's list view: one that is not is refused
// by name and the stored text stays.
TEST_F(AdminTest, FixedQueryConditionNamesOnlyColumnsOfTheKindsListView) {
    const int user = newUser(QStringLiteral("fc"));
    vusk::ColumnStore store(db);
    QString message;
    // FBILLNO is accepted in capitals, and lower is recognised as a function and not looked up as
    // a column.
    ASSERT_TRUE(store.saveCondition(
        3, user, QStringLiteral("and fcustomerid = 1 and lower(FBILLNO) like 'x%'"), &message))
        << message.toStdString();
    struct Case {
        int kind;
        const char* text;
        const char* column;
    } cases[] = {
        {3, "and fNoSuch = 1", "fNoSuch"},
        {3, "and fcustomerid = 1 or \"gone\" is null", "gone"},
        {2, "and fcustomerid = 1", "fcustomerid"},  // a sales column on the purchase receipt's list
        {15, "and coalesce(fqty2, 0) > 0", "fqty2"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(store.saveCondition(c.kind, user, QString::fromUtf8(c.text), &message)) << c.text;
        EXPECT_EQ(message,
                  QStringLiteral("查询条件无效：单据列表中没有字段“%1”！").arg(QString::fromUtf8(c.column)))
            << c.text;
    }
    EXPECT_EQ(store.condition(3, user), QStringLiteral("and fcustomerid = 1 and lower(FBILLNO) like 'x%'"));
    EXPECT_EQ(count("SELECT count(*) FROM tblFindSeek WHERE fUserId = ?", {user}), 1);
}

// Follows one dialog through its three states: creating a user, editing it, and the new-user state
// it enters after an edit. The titles tell them apart, 新建用户 when opened for a new user and 新增用户
// after an edit was saved.
TEST_F(AdminTest, UserPropertiesWindowKeepsGroupOnePinnedAndTurnsIntoANewUserWindowAfterAnEdit) {
    vusk::UserDialog d(0);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("新建用户"));
    ASSERT_EQ(d.memberList()->count(), 1);
    // Group 1 is in the list from the start and cannot be taken out, so the count stays at one.
    d.removeGroup(d.memberList()->item(0));  // Users stays
    EXPECT_EQ(d.memberList()->count(), 1);
    d.addGroup(d.otherList()->item(0));  // 系统管理员组
    d.nameBox()->setText(QStringLiteral("boss"));
    d.passwordBox()->setText(QStringLiteral("p"));
    d.confirmBox()->setText(QStringLiteral("p"));
    kv::MsgBoxScript script;
    ASSERT_TRUE(d.save());
    EXPECT_EQ(script.last(), QStringLiteral("数据保存成功！"));
    const int boss = db.scalar("SELECT fuserid FROM tblUser WHERE fusername = 'boss'").toInt();
    EXPECT_EQ(userType(boss), 1);

    vusk::UserDialog edit(boss);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("用户属性"));
    EXPECT_TRUE(edit.passwordBox()->text().isEmpty());  // never shown
    EXPECT_FALSE(edit.disabledBox()->isHidden());
    // Runs backwards because removing an item shifts those after it; going forwards would skip
    // entries. Group 1 is the one left over.
    for (int i = edit.memberList()->count() - 1; i >= 0; --i) edit.removeGroup(edit.memberList()->item(i));
    EXPECT_EQ(edit.memberList()->count(), 1);
    edit.disabledBox()->setChecked(true);
    ASSERT_TRUE(edit.save());
    // Removing the administrators' group in the dialog has cleared the flag. The password boxes
    // were empty, and the old password still verifies.
    EXPECT_EQ(userType(boss), 0);
    EXPECT_TRUE(kv::verifyPassword(
        "p", db.scalar("SELECT fpassword FROM tblUser WHERE fuserid = ?", {boss}).toString()));
    EXPECT_EQ(vusk::UserStore(db).user(boss)->deleted, 1);
    // now a new-user window that keeps the description, options, disabled box and lists
    EXPECT_EQ(edit.userId(), 0);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("新增用户"));
    EXPECT_TRUE(edit.nameBox()->text().isEmpty());
    EXPECT_TRUE(edit.passwordBox()->text().isEmpty());
    EXPECT_FALSE(edit.disabledBox()->isHidden());
    EXPECT_TRUE(edit.disabledBox()->isChecked());
    ASSERT_EQ(edit.memberList()->count(), 1);
    EXPECT_EQ(edit.memberList()->item(0)->data(Qt::UserRole).toInt(), 1);
    script.clear();
    // The name box was emptied by the change of state, so saving again at once is refused and
    // creates nobody.
    EXPECT_FALSE(edit.save());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("用户名称不能为空！")});
    // a new user saved with the box still ticked is stored disabled; the edited one is untouched
    edit.nameBox()->setText(QStringLiteral("helper"));
    ASSERT_TRUE(edit.save());
    const int helper = db.scalar("SELECT fuserid FROM tblUser WHERE fusername = 'helper'").toInt();
    EXPECT_NE(helper, boss);
    EXPECT_EQ(vusk::UserStore(db).user(helper)->deleted, 1);
    // The kept lists hold group 1 alone, so the new user does not become an administrator.
    EXPECT_EQ(userType(helper), 0);
    EXPECT_EQ(vusk::UserStore(db).user(boss)->name, QStringLiteral("boss"));
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("新增用户"));
}

// The role is checked when saving, not when the window opens: it is opened as an administrator,
// and the session is then switched underneath it.
TEST_F(AdminTest, QueryConditionWindowSavesForAdministratorsOnly) {
    const int user = newUser(QStringLiteral("q"));
    vusk::FindSeekWindow w;
    ASSERT_EQ(w.userList()->count(), 1);
    EXPECT_EQ(w.currentUser(), user);
    // The kind is chosen before the text is typed, because choosing one loads the stored condition
    // into the box.
    w.chooseKind(2);
    w.conditionBox()->setPlainText(QStringLiteral("and fqty > 0"));
    kv::MsgBoxScript script;
    loginAs(user, false);
    w.saveCurrent();
    EXPECT_EQ(script.texts(), QStringList{kRefused});
    EXPECT_EQ(count("SELECT count(*) FROM tblFindSeek WHERE fUserId = ?", {user}), 0);
    loginAs(1, true);
    script.clear();
    w.saveCurrent();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据保存成功!")});
    w.conditionBox()->setPlainText(QStringLiteral("and fqty > 0; delete from tblUser"));
    script.clear();
    w.saveCurrent();
    ASSERT_EQ(script.texts().size(), 1);
    EXPECT_NE(script.last(), QStringLiteral("数据保存成功!"));
    // Choosing the kind again reads the stored text, which shows that the refused one did not
    // overwrite it.
    w.chooseKind(2);
    EXPECT_EQ(w.conditionBox()->toPlainText(), QStringLiteral("and fqty > 0"));
}

// Runs the parser on its own. Accepted texts come back without their leading "and", while refused
// ones must leave the result empty.
TEST(QueryCondition, Cases) {
    struct Case {
        const char* text;
        bool valid;
        const char* condition;
    };
    // Only the first "and" is dropped, in any letter case and with the white space after it, so
    // fandvalue stays whole. An empty text is valid, but a lone "and" is not. Words and semicolons
    // inside quotes are plain text. Parentheses are judged by order and not by number alone:
    // ")fqty > 0(" has one of each and is refused. Casts, placeholders, prefixed strings,
    // backslashes and the full-width equals sign are refused too.
    const Case cases[] = {
        {"", true, ""},
        {"   ", true, ""},
        {"and fqty > 0", true, "fqty > 0"},
        {"AND\nfstockid in (1,2)", true, "fstockid in (1,2)"},
        {"fdeptid = 3", true, "fdeptid = 3"},
        {"and fname = 'select; -- drop'", true, "fname = 'select; -- drop'"},
        {"and fname = 'it''s'", true, "fname = 'it''s'"},
        {"and fandvalue = 1", true, "fandvalue = 1"},
        {"and", false, ""},
        {"and fqty > 0;", false, ""},
        {"and fqty > 0 -- x", false, ""},
        {"and fqty > 0 /* x */", false, ""},
        {"and (fqty > 0", false, ""},
        {"and fqty > 0)", false, ""},
        {"and )fqty > 0(", false, ""},
        {"and fname = 'open", false, ""},
        {"and fid in (select fuserid from tblUser)", false, ""},
        {"and 1=1 union all select 1", false, ""},
        {"and exec('x')", false, ""},
        {"and fqty > 0 OR DELETE", false, ""},
        {"and lower(fname) like '%a%'", true, "lower(fname) like '%a%'"},
        {"and coalesce(fqty, 0) > 1.5e3 or not (fqty in (3, 4))", true,
         "coalesce(fqty, 0) > 1.5e3 or not (fqty in (3, 4))"},
        {"and \"fname\" = '张三' and fqty between 1 and 2", true,
         "\"fname\" = '张三' and fqty between 1 and 2"},
        {"and fname <> 'a' || 'b'", true, "fname <> 'a' || 'b'"},
        {"and fname = $q$'$q$); DELETE FROM icstockbill; SELECT 1 WHERE ($q$'$q$ = ''", false, ""},
        {"and fname = $$x$$", false, ""},
        {"and pg_sleep(5) is null", false, ""},
        {"and pg_catalog.pg_sleep(5) is null", false, ""},
        {"and set_config('statement_timeout', '1', false) = '1'", false, ""},
        {"and fname = E'\\'; DELETE FROM tblUser; --'", false, ""},
        {"and fname = U&'d\\0061t'", false, ""},
        {"and fname = X'41'", false, ""},
        {"and fname = 'a\\' or 1=1", false, ""},
        {"and fqty::text = '1'", false, ""},
        {"and fqty = ?", false, ""},
        {"and fqty = :x", false, ""},
        {"and fname = current_user", false, ""},
        {"and fid in (table tblUser)", false, ""},
        {"and fqty > 0, 1", false, ""},
        {"and [fname] = 1", false, ""},
        {"and fname = 'a' collate \"C\"", false, ""},
        {"and \"fname\"(1) = 1", false, ""},
        {"and fname = 'x\x01y'", false, ""},
        {"and fname ＝ 'x'", false, ""},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a result left from the previous one cannot pass for
        // this one's.
        QString cond;
        EXPECT_EQ(kv::isSingleCondition(QString::fromUtf8(c.text), &cond), c.valid) << c.text;
        EXPECT_EQ(cond, QString::fromUtf8(c.condition)) << c.text;
    }
}

}  // namespace
