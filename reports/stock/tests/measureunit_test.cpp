// Measuring units kept by a user through the windows: units with their factors, an item's default
// unit, a receipt whose line takes the item's unit, and current stock converted into the item's
// unit after it changed.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "basedata/measureunits.h"
#include "basedata/window/basedatawindow.h"
#include "basedata/window/unitwindow.h"
#include "common/keyentry.h"
#include "common/msgbox.h"
#include "reports/stock/currentstock.h"
#include "reports/testsupport/reportwindowtest.h"
#include "reports/testsupport/stockreportfixture.h"

using namespace kv::basedata;
using reporttest::whenModal;

namespace {

template <typename T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Makes a modal window the active one, as the user's desktop would, so that keys reach its focus.
QWidget* activate(QWidget* w) {
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    return QApplication::focusWidget();
}

// Typed text, a key each; characters without a key of their own come as the text of a key
// event, as an input method hands them over.
void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(w, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types a new unit into the open unit dialog by keyboard: code, Enter, name, Enter, factor, Enter
// onto the default flag, Enter saves.
void typeUnit(QWidget* dlg, const char* code, const char* name, const char* factor) {
    QWidget* focus = activate(dlg);
    EXPECT_EQ(focus, child<QLineEdit>(dlg, "txtNumber"));
    typeText(focus, QString::fromUtf8(code));
    QTest::keyClick(focus, Qt::Key_Return);
    focus = QApplication::focusWidget();
    EXPECT_EQ(focus, child<QLineEdit>(dlg, "txtName"));
    typeText(focus, QString::fromUtf8(name));
    QTest::keyClick(focus, Qt::Key_Return);
    focus = QApplication::focusWidget();
    EXPECT_EQ(focus, child<QLineEdit>(dlg, "txtFactor"));
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    typeText(focus, QString::fromUtf8(factor));
    QTest::keyClick(focus, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

}  // namespace

class MeasureUnitFlowTest : public reporttest::StockReportFixture {
protected:
    void SetUp() override {
        StockReportFixture::SetUp();
        kv::installEnterPressesButtons(*qApp);
    }

    // The item window of `item`; picks the default unit at row `unitRow` of the pick list by F7,
    // arrows and Enter, writes the unit's name as the item's 单位 text, and saves.
    void pickDefaultUnit(int item, int unitRow, const QString& unitText) {
        const auto cls = BaseDataStore(db).classInfo(kItems);
        ASSERT_TRUE(cls);
        RecordDialog dlg(DbSource(&db, QString()), *cls, item, false, QString());
        auto* combo = child<QComboBox>(&dlg, "cboUnit");
        combo->setFocus();
        whenModal(QStringLiteral("frmMeasureUnit"), [unitRow](QWidget* w) {
            QWidget* grid = activate(w);
            EXPECT_EQ(grid, child<QTableWidget>(w, "gridUnit"));
            for (int i = 0; i < unitRow; ++i) QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        QTest::keyClick(combo, Qt::Key_F7);
        EXPECT_EQ(combo->currentText(), unitText);
        child<QLineEdit>(&dlg, "txt_fUnit")->setText(unitText);
        child<QPushButton>(&dlg, "cmdSave")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << messages.last().toStdString();
    }

    kv::MsgBoxScript messages;
};

TEST_F(MeasureUnitFlowTest, CurrentStockFollowsTheItemsDefaultUnit) {
    MeasureUnitPicker picker;
    picker.setDatabase(&db);
    // two units, typed into the maintenance window by keyboard alone
    whenModal(QStringLiteral("frmMeasureUnit"), [](QWidget* w) {
        QWidget* grid = activate(w);
        EXPECT_EQ(grid, child<QTableWidget>(w, "gridUnit"));
        whenModal(QStringLiteral("frmMeasureUnitEdit"), [](QWidget* d) { typeUnit(d, "01", "千克", "1"); });
        QTest::keyClick(grid, Qt::Key_Insert);
        whenModal(QStringLiteral("frmMeasureUnitEdit"), [](QWidget* d) { typeUnit(d, "02", "吨", "1000"); });
        QTest::keyClick(activate(w), Qt::Key_Insert);
        QTest::keyClick(activate(w), Qt::Key_Escape);
    });
    picker.showUnits(QString(), QString::fromLatin1(kMeasureUnitCode));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'\n').toStdString();
    MeasureUnitStore units(db);
    const auto kg = units.byNumber(QStringLiteral("01"));
    const auto t = units.byNumber(QStringLiteral("02"));
    ASSERT_TRUE(kg && t);
    EXPECT_EQ(kg->name, QStringLiteral("千克"));
    EXPECT_EQ(t->factor, kv::Decimal(1000));

    // a raw material with 千克 as its default unit receives 2,500
    BaseDataStore store(db);
    const int steel =
        store.addDetail(kItems, QStringLiteral("R1"), QStringLiteral("钢板"), {{QStringLiteral("ftype"), 2}});
    const int supplier = store.addDetail(kSuppliers, QStringLiteral("S01"), QStringLiteral("供应商甲"));
    pickDefaultUnit(steel, 0, QStringLiteral("千克"));
    EXPECT_EQ(db.scalar("SELECT fUnitId FROM ICItem WHERE fitemid = ?", {steel}).toInt(), kg->id);

    const qint64 receipt = saveLines(
        2, QDate(2024, 2, 6), {{QStringLiteral("fstockid1"), w1}, {QStringLiteral("fsupplyid"), supplier}},
        {{{QStringLiteral("fitemid"), steel},
          {QStringLiteral("fqty2"), kv::Decimal(2500)},
          {QStringLiteral("fprice"), kv::Decimal(2)},
          {QStringLiteral("famount"), kv::Decimal(5000)}}});
    ASSERT_GT(receipt, 0);
    // the line took the item's unit
    EXPECT_EQ(db.scalar("SELECT funitid FROM icstockbillentry WHERE finterid = ?", {receipt}).toInt(),
              kg->id);

    // then 吨 becomes its default unit: current stock shows 2.5 in 吨
    pickDefaultUnit(steel, 1, QStringLiteral("吨"));
    EXPECT_EQ(db.scalar("SELECT fUnitId FROM ICItem WHERE fitemid = ?", {steel}).toInt(), t->id);
    reportframe::Criteria c;
    c.queryFields = bills::loadQueryFields(db, 3001);
    reportframe::CancelFlag cancel{false};
    const reportframe::ReportResult got = stockreport::currentStockRows(
        db, stockreport::StockKind::RawMaterial, c, stockreport::Figures{2, 2}, cancel);
    ASSERT_EQ(got.rows.size(), 1);
    EXPECT_EQ(got.rows[0].texts().mid(8, 4).join(u'/'), QStringLiteral("吨/2.5/2000/5000"));

    // 千克 is held by the receipt's line and cannot go; the window says so and keeps it
    messages.clear();
    messages.answer(QMessageBox::Yes);
    whenModal(QStringLiteral("frmMeasureUnit"), [](QWidget* w) {
        QWidget* grid = activate(w);
        EXPECT_EQ(grid, child<QTableWidget>(w, "gridUnit"));
        EXPECT_EQ(child<QTableWidget>(w, "gridUnit")->currentRow(), 0);
        QTest::keyClick(grid, Qt::Key_Delete);
        QTest::keyClick(activate(w), Qt::Key_Escape);
    });
    picker.showUnits(QString(), QString::fromLatin1(kMeasureUnitCode));
    EXPECT_EQ(messages.last(), QStringLiteral("计量单位 千克 已在库存单据中使用，不能删除！"));
    EXPECT_TRUE(units.byNumber(QStringLiteral("01")));
}

// A changed bill keeps the unit its lines were stored with, and a line whose item changed takes
// the new item's unit.
TEST_F(MeasureUnitFlowTest, AChangedBillKeepsItsLinesUnits) {
    MeasureUnitStore units(db);
    MeasureUnit kgUnit;
    kgUnit.number = QStringLiteral("01");
    kgUnit.name = QStringLiteral("千克");
    const int kg = units.add(kgUnit);
    MeasureUnit tUnit;
    tUnit.number = QStringLiteral("02");
    tUnit.name = QStringLiteral("吨");
    tUnit.factor = kv::Decimal(1000);
    const int t = units.add(tUnit);
    BaseDataStore store(db);
    const int r1 = store.addDetail(kItems, QStringLiteral("R1"), QStringLiteral("钢板"),
                                   {{QStringLiteral("ftype"), 2}, {QStringLiteral("fUnitId"), kg}});
    const int r2 = store.addDetail(kItems, QStringLiteral("R2"), QStringLiteral("铝板"),
                                   {{QStringLiteral("ftype"), 2}, {QStringLiteral("fUnitId"), t}});
    const int supplier = store.addDetail(kSuppliers, QStringLiteral("S01"), QStringLiteral("供应商甲"));
    bills::SaveContext ctx;
    ctx.userId = 1;
    bills::BillHeaderInput h;
    h.date = QDate(2024, 2, 6);
    h.fields = {{QStringLiteral("fstockid1"), w1}, {QStringLiteral("fsupplyid"), supplier}};
    auto lineOf = [](qint64 entry, int item) {
        bills::BillLineInput l;
        l.entryId = entry;
        l.columns = {{QStringLiteral("fitemid"), item}, {QStringLiteral("fqty2"), kv::Decimal(10)}};
        return l;
    };
    bills::BillSaveService service(db, *bills::billKind(2), ctx);
    const bills::SaveResult r = service.insert(h, {lineOf(0, r1), lineOf(0, r1)});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // the item's default changes; line 1 is kept, line 2 now names another item
    db.exec("UPDATE ICItem SET fUnitId = ? WHERE fitemid = ?", {t, r1});
    const bills::SaveResult c = service.update(r.id, h, {lineOf(1, r1), lineOf(2, r2), lineOf(0, r1)});
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    QStringList got;
    kv::Rows q = db.exec(
        "SELECT fentryid, funitid FROM icstockbillentry WHERE finterid = ? ORDER BY fentryid", {r.id});
    while (q.next()) got << q.value(0).toString() + u':' + q.value(1).toString();
    EXPECT_EQ(got, (QStringList{QStringLiteral("1:%1").arg(kg), QStringLiteral("2:%1").arg(t),
                                QStringLiteral("3:%1").arg(t)}));
}
