/*
 * Loads, edits and saves the settings of an account set. AccountSetInfo moves an AccountSetData
 * between the database and the program: load reads it from one table of plain columns and one of
 * numbered text values, save rewrites both in one transaction, and applyToSession copies it to the
 * running session. FrmStockInfo shows the same structure in two tabs, with setData and data as the
 * two directions. After construction it holds defaults until loadAccountSetInfo is called; its OK
 * button saves, updates the session and then closes.
 */
#include "main/shell/accountsetinfo.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/connection.h"
#include "common/msgbox.h"
#include "common/programwindow.h"
#include "common/rows.h"

namespace vusk {

namespace {

// One setting as stored in tblSystemInfo. A new setting needs an entry in kRows, a case in valueOf
// and in load, and its number in the DELETE list of save.
struct Row {
    int typeId;
    const char* name;
    const char* description;
};
// Written in this order.
const Row kRows[] = {
    {7, "单据编号可以修改", "1:单据编号可以修改"},
    {8, "数量小数点位数", "数量小数点位数"},
    {30, "单价小数位", "单价小数位"},
    {19, "是否自动填加断号", "是否自动填加断号"},
    {20, "启动时是否显示库存预警信息", "启动时是否显示库存预警信息"},
    {31, "采购入库单取采购价", "采购入库单取采购价"},
    {34, "出库单取入库价", "出库单取入库价"},
    {15, "账套名称", "账套名称"},
    {42, "允许负库存", "允许负库存"},
    {43, "税率", "税率"},
};

QString flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// Turns a setting into the text kept in fValue: flags as 1 or 0, numbers in digits. A typeId
// without a case gives a null string.
QString valueOf(const AccountSetData& d, int typeId) {
    switch (typeId) {
        case 7:
            return flag(d.billNoEditable);
        case 8:
            return QString::number(d.qtyDecimals);
        case 30:
            return QString::number(d.priceDecimals);
        case 19:
            return flag(d.reuseFreedNumbers);
        case 20:
            return flag(d.stockAlarm);
        case 31:
            return flag(d.receiptTakesPurchasePrice);
        case 34:
            return flag(d.issueTakesReceiptPrice);
        case 15:
            return d.name;
        case 42:
            // Stored the other way round: allowed gives 0, not allowed gives 1. load turns it
            // back.
            return flag(!d.allowNegativeStock);
        case 43:
            return kv::shortDecimalText(d.taxRate);
    }
    return QString();
}

// The order of the grid rows, which is also the order of kCaptions. A row inserted in one must be
// inserted at the same place in the other, and the row count of 10 in the constructor has to
// follow.
enum GridRow { gQty, gPrice, gName, gBillNo, gPurchasePrice, gAlarm, gReuse, gNegative, gIssuePrice, gTax };
const char* kCaptions[] = {
    "数量小数位",       "单价小数位",   "账套名称",   "单据编号可以修改", "入库单取采购价",
    "启动显示库存预警", "自动填加断号", "允许负库存", "出库单取入库价",   "税率"};

}  // namespace

// Settings without a row keep the defaults of AccountSetData, and numbers without a case are
// ignored. Should tblStockInfo hold several rows, the last one read wins.
AccountSetData AccountSetInfo::load(kv::Database& db) {
    AccountSetData d;
    kv::Rows c = db.exec(
        QStringLiteral("SELECT fOrgName, fAddress, fPhone, fLinker, fPost, fEmail FROM tblStockInfo"));
    while (c.next()) {
        d.orgName = c.value(0).toString();
        d.address = c.value(1).toString();
        d.phone = c.value(2).toString();
        d.linker = c.value(3).toString();
        d.post = c.value(4).toString();
        d.email = c.value(5).toString();
    }
    kv::Rows q = db.exec(QStringLiteral("SELECT fTypeId, fValue FROM tblSystemInfo ORDER BY fTypeId"));
    while (q.next()) {
        const QString v = q.value(1).toString().trimmed();
        switch (q.value(0).toInt()) {
            case 8:
                // Kept within the 0 to 15 that the spin boxes accept: 20 becomes 15, and text that
                // is not a number reads as 0.
                d.qtyDecimals = qBound(0, v.toInt(), 15);
                break;
            case 30:
                d.priceDecimals = qBound(0, v.toInt(), 15);
                break;
            case 15:
                // Takes the text untrimmed, unlike the other settings.
                d.name = q.value(1).toString();
                break;
            case 7:
                d.billNoEditable = v == QLatin1String("1");
                break;
            case 31:
                d.receiptTakesPurchasePrice = v == QLatin1String("1");
                break;
            case 20:
                d.stockAlarm = v == QLatin1String("1");
                break;
            case 19:
                d.reuseFreedNumbers = v == QLatin1String("1");
                break;
            case 42:
                // Anything but 1, empty text included, allows negative stock.
                d.allowNegativeStock = v != QLatin1String("1");
                break;
            case 34:
                d.issueTakesReceiptPrice = v == QLatin1String("1");
                break;
            case 43:
                d.taxRate = kv::Decimal::parse(v);
                break;
        }
    }
    return d;
}

// 0 gives #,### and 2 gives #,###.## with one # for each decimal; a negative count is treated as
// 0.
QString AccountSetInfo::displayFormat(int decimals) {
    if (decimals < 1) return QStringLiteral("#,###");
    return QStringLiteral("#,###.") + QString(decimals, u'#');
}

// Replaces the stored data by deleting and inserting, so rows that were missing before are
// created. The settings and the column formats that depend on them commit together at the end.
void AccountSetInfo::save(kv::Database& db, const AccountSetData& d) {
    kv::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM tblStockInfo"));
    db.exec(
        QStringLiteral("INSERT INTO tblStockInfo (fOrgName, fAddress, fPhone, fLinker, fPost, fEmail) VALUES "
                       "(?, ?, ?, ?, ?, ?)"),
        {d.orgName.trimmed(), d.address.trimmed(), d.phone.trimmed(), d.linker.trimmed(), d.post.trimmed(),
         d.email.trimmed()});
    // These are the ten numbers of kRows; other rows of the table stay as they are.
    db.exec(
        QStringLiteral("DELETE FROM tblSystemInfo WHERE fTypeId IN (7, 8, 15, 19, 30, 31, 42, 43, 20, 34)"));
    for (const Row& r : kRows)
        db.exec(
            QStringLiteral(
                "INSERT INTO tblSystemInfo (fTypeId, fName, fValue, fDescription) VALUES (?, ?, ?, ?)"),
            {r.typeId, QString::fromUtf8(r.name), valueOf(d, r.typeId), QString::fromUtf8(r.description)});
    // The layout tables belong to the layout designer; an account set without them has nothing to format.
    // Field names are matched without regard to letter case, as the database matches identifiers.
    if (db.hasTable(QStringLiteral("tblBillInfoEntry"))) {
        // This table takes the count of decimals itself, while tblFindInfoEntry below takes a
        // format text built from it.
        db.exec(
            QStringLiteral("UPDATE tblBillInfoEntry SET fNumberDec = ? WHERE lower(fFieldName) = 'fqty2'"),
            {d.qtyDecimals});
        db.exec(
            QStringLiteral("UPDATE tblBillInfoEntry SET fNumberDec = ? WHERE lower(fFieldName) = 'fprice'"),
            {d.priceDecimals});
    }
    if (db.hasTable(QStringLiteral("tblFindInfoEntry"))) {
        db.exec(
            QStringLiteral("UPDATE tblFindInfoEntry SET fDataFormat = ? WHERE lower(fFieldName) = 'fqty2'"),
            {displayFormat(d.qtyDecimals)});
        db.exec(
            QStringLiteral("UPDATE tblFindInfoEntry SET fDataFormat = ? WHERE lower(fFieldName) = 'fprice'"),
            {displayFormat(d.priceDecimals)});
    }
    tx.commit();
}

// Copies the settings into the session, flags as 1 or 0. It does not touch the database, and
// stockAlarm is not among the copied values.
void AccountSetInfo::applyToSession(const AccountSetData& d, kv::Session& s) {
    s.isUpdateBillNo = d.billNoEditable ? 1 : 0;
    s.qtyDecimals = d.qtyDecimals;
    s.priceDecimals = d.priceDecimals;
    s.isAddDelNumber = d.reuseFreedNumbers ? 1 : 0;
    s.fPrice1 = d.receiptTakesPurchasePrice ? 1 : 0;
    s.fPrice4 = d.issueTakesReceiptPrice ? 1 : 0;
    // 1 means that negative stock is not allowed, as in the stored value.
    s.yxfkc = d.allowNegativeStock ? 0 : 1;
    s.taxRate = d.taxRate;
    s.accountSetName = d.name;
}

FrmStockInfo::FrmStockInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStockInfo"));
    setWindowTitle(QStringLiteral("账套信息设置"));
    kv::openOverOpener(this);
    auto* tabs = new QTabWidget(this);
    auto* basic = new QWidget;
    auto* form = new QFormLayout(basic);
    // The order of the six fields matters: data and setData address edits_ by index, from 0 for
    // the organisation name to 5 for the e-mail.
    const char* labels[] = {"单位名称：", "地址：", "联系电话：", "联系人：", "邮政编码：", "电子邮件："};
    const char* names[] = {"txtOrgName", "txtAddress", "txtPhone", "txtLinker", "txtPost", "txtEmail"};
    for (int i = 0; i < 6; ++i) {
        edits_[i] = new QLineEdit;
        edits_[i]->setObjectName(QString::fromLatin1(names[i]));
        form->addRow(QString::fromUtf8(labels[i]), edits_[i]);
    }
    tabs->addTab(basic, QStringLiteral("账套基本信息"));

    grid_ = new QTableWidget(10, 2);
    grid_->setObjectName(QStringLiteral("grdParam"));
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->hide();
    for (int r = 0; r < 10; ++r) {
        auto* cap = new QTableWidgetItem(QString::fromUtf8(kCaptions[r]));
        // Enabled, but neither selectable nor editable, so the captions cannot be typed over.
        cap->setFlags(Qt::ItemIsEnabled);
        cap->setBackground(QColor(244, 244, 217));
        grid_->setItem(r, 0, cap);
    }
    // The widgets in column 1 hold the values. data and setData cast each one to the type set here
    // and use it without a null test, so a change of widget type has to be made in all three
    // places.
    auto spin = [&](int row, const char* name) {
        auto* s = new QSpinBox;
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 15);
        grid_->setCellWidget(row, 1, s);
    };
    spin(gQty, "spnQtyDecimals");
    spin(gPrice, "spnPriceDecimals");
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("txtAccountSetName"));
    grid_->setCellWidget(gName, 1, name);
    auto check = [&](int row, const char* objName, const char* text) {
        auto* c = new QCheckBox(QString::fromUtf8(text));
        c->setObjectName(QString::fromLatin1(objName));
        grid_->setCellWidget(row, 1, c);
    };
    check(gBillNo, "chkBillNoEditable", "是/否");
    check(gPurchasePrice, "chkPurchasePrice", "是/否");
    check(gAlarm, "chkStockAlarm", "是/否");
    check(gReuse, "chkReuseNumbers", "是/否");
    check(gNegative, "chkNegativeStock", "允许");
    check(gIssuePrice, "chkIssuePrice", "是/否");
    auto* tax = new QDoubleSpinBox;
    tax->setObjectName(QStringLiteral("spnTax"));
    tax->setRange(0, 100);
    tax->setDecimals(2);
    grid_->setCellWidget(gTax, 1, tax);
    // the captions whole and all ten rows in sight: the grid asks for the room they take
    grid_->resizeColumnToContents(0);
    grid_->resizeRowsToContents();
    // The widest value widget decides the room for column 1, which stretches as the last section
    // and so has no fixed width to go by.
    int value = 0;
    for (int r = 0; r < grid_->rowCount(); ++r)
        value = qMax(value, grid_->cellWidget(r, 1)->sizeHint().width());
    const int frame = 2 * grid_->frameWidth();
    // Both headers are hidden, so only the frame is added. The vertical header still keeps the row
    // heights, and its length is their sum.
    grid_->setMinimumSize(grid_->columnWidth(0) + value + frame, grid_->verticalHeader()->length() + frame);
    // The minimum size above already shows the whole grid, so scroll bars would only take room
    // from it.
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabs->addTab(grid_, QStringLiteral("账套参数设置"));

    auto* ok = new QPushButton(QStringLiteral("确定(&Q)"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("关闭(&C)"));
    cancel->setObjectName(QStringLiteral("cmdClose"));
    // The window closes only after a successful save; on failure it stays open with the entries.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (saveAccountSetInfo()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(tabs);
    main->addLayout(buttons);
    setData(AccountSetData{});
}

AccountSetData FrmStockInfo::data() const {
    AccountSetData d;
    d.orgName = edits_[0]->text();
    d.address = edits_[1]->text();
    d.phone = edits_[2]->text();
    d.linker = edits_[3]->text();
    d.post = edits_[4]->text();
    d.email = edits_[5]->text();
    d.qtyDecimals = qobject_cast<QSpinBox*>(grid_->cellWidget(gQty, 1))->value();
    d.priceDecimals = qobject_cast<QSpinBox*>(grid_->cellWidget(gPrice, 1))->value();
    d.name = qobject_cast<QLineEdit*>(grid_->cellWidget(gName, 1))->text();
    auto checked = [&](int row) { return qobject_cast<QCheckBox*>(grid_->cellWidget(row, 1))->isChecked(); };
    d.billNoEditable = checked(gBillNo);
    d.receiptTakesPurchasePrice = checked(gPurchasePrice);
    d.stockAlarm = checked(gAlarm);
    d.reuseFreedNumbers = checked(gReuse);
    d.allowNegativeStock = checked(gNegative);
    d.issueTakesReceiptPrice = checked(gIssuePrice);
    // the spin box holds two decimals; its text is the exact value
    d.taxRate = kv::Decimal::parse(
        QString::number(qobject_cast<QDoubleSpinBox*>(grid_->cellWidget(gTax, 1))->value(), 'f', 2));
    return d;
}

void FrmStockInfo::setData(const AccountSetData& d) {
    const QString texts[] = {d.orgName, d.address, d.phone, d.linker, d.post, d.email};
    for (int i = 0; i < 6; ++i) edits_[i]->setText(texts[i]);
    qobject_cast<QSpinBox*>(grid_->cellWidget(gQty, 1))->setValue(d.qtyDecimals);
    qobject_cast<QSpinBox*>(grid_->cellWidget(gPrice, 1))->setValue(d.priceDecimals);
    qobject_cast<QLineEdit*>(grid_->cellWidget(gName, 1))->setText(d.name);
    auto set = [&](int row, bool v) { qobject_cast<QCheckBox*>(grid_->cellWidget(row, 1))->setChecked(v); };
    set(gBillNo, d.billNoEditable);
    set(gPurchasePrice, d.receiptTakesPurchasePrice);
    set(gAlarm, d.stockAlarm);
    set(gReuse, d.reuseFreedNumbers);
    set(gNegative, d.allowNegativeStock);
    set(gIssuePrice, d.issueTakesReceiptPrice);
    // The spin box rounds to two decimals and stays within 0 to 100, so data() returns the rate in
    // that form: 13 comes back from the text 13.00.
    qobject_cast<QDoubleSpinBox*>(grid_->cellWidget(gTax, 1))->setValue(d.taxRate.toDouble());
}

// False means that the fields were left as they were: the connection could not be opened, or
// reading failed, in which case the message is shown here.
bool FrmStockInfo::loadAccountSetInfo() {
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    try {
        setData(AccountSetInfo::load(kv::sharedDB()));
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    return true;
}

bool FrmStockInfo::saveAccountSetInfo() {
    // Read once, so that the database and the session get the same values.
    const AccountSetData d = data();
    if (!kv::openDB(0)) return false;
    {
        kv::DBScope scope;
        try {
            AccountSetInfo::save(kv::sharedDB(), d);
        } catch (const kv::DbError& e) {
            kv::msgBox(e.text(), QMessageBox::Critical);
            // Leaves before the session is touched, which therefore keeps the old settings when
            // the save fails.
            return false;
        }
    }
    // published only now that the save has committed
    AccountSetInfo::applyToSession(d, kv::session());
    // Comes after applyToSession because it is given the session just updated.
    kv::publishSystemSetup(kv::session());
    return true;
}

}  // namespace vusk
