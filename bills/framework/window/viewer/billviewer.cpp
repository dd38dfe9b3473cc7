/*
 * Shows one stored stock bill read-only and, in audit mode, lets the user audit it. ViewedBill
 * reads the bill without any window and ends in a state with a message. The BillViewer constructor
 * builds the empty window, has the bill read, adds fields and columns if a layout was reached, and
 * fills them only if the bill loaded; otherwise it shows the message and leaves a window that can
 * just be closed. The grid's model works on the lines that the bill owns, so the two must be
 * parted before the bill goes.
 */
#include "bills/framework/window/viewer/billviewer.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "bills/framework/billstate.h"
#include "bills/framework/headervalue.h"
#include "bills/framework/window/billform.h"
#include "bills/framework/window/headedit.h"
#include "bills/framework/window/linegrid.h"
#include "common/connection.h"
#include "common/msgbox.h"
#include "common/rights.h"
#include "common/rows.h"
#include "common/session.h"

namespace bills {

namespace {

constexpr int kDesignRows = 30;
constexpr int kRowsBelow = 3;  // empty rows kept below the last line

}  // namespace

// ---- the bill without a window ----

void ViewedBill::read(kv::Database& db, qint64 id) {
    // A database error becomes the Failed state, so callers look at state() and message() instead
    // of catching. What was read before the error is kept, the layout included.
    id_ = id;
    try {
        load(db);
    } catch (const kv::DbError& e) {
        state_ = State::Failed;
        message_ = e.text();
    }
}

void ViewedBill::load(kv::Database& db) {
    // The outcome of the early returns that set nothing else: no such bill, an unknown kind, or a
    // kind that moves no stock.
    state_ = State::NoBill;
    message_ = readErrorText();
    kv::Rows k = db.exec(QStringLiteral("SELECT ftrantype FROM icstockbill WHERE finterid = ?"), {id_});
    if (!k.next()) return;
    kind_ = k.value(0).toInt();
    const BillKindDef* def = billKind(kind_);
    if (!def || !def->movesStock) return;

    caption_ = def->caption;
    kv::Rows c = db.exec(QStringLiteral("SELECT fNewBillName FROM tblMaxBillNo WHERE fTypeId = ?"), {kind_});
    // A missing or blank stored name leaves the kind's own caption.
    if (c.next() && !c.value(0).toString().trimmed().isEmpty()) caption_ = c.value(0).toString().trimmed();

    // every column the layout shows: the viewer applies no user's hidden columns
    layout_ = BillLayout::load(db, kind_, 0, true);
    lines_ = std::make_unique<BillLines>(layout_, kDesignRows, def);
    // Set before the view is checked, so a read that fails further down still gives the window its
    // columns.
    laidOut_ = true;

    // the kind's own view only: a view named elsewhere is not read
    view_ = def->view;
    kv::Rows v = db.exec(QStringLiteral("SELECT fView FROM tblFindInfo WHERE fTypeId = ?"), {kind_});
    if (v.next()) {
        const QString named = v.value(0).toString().trimmed();
        // A blank name passes, and so does the same name in other letter case; a different one
        // ends the read.
        if (!named.isEmpty() && named.compare(view_, Qt::CaseInsensitive) != 0) {
            state_ = State::Failed;
            message_ = QStringLiteral("%1的查询视图%2无效!").arg(caption_, named);
            return;
        }
    }
    // A view's name cannot be bound as a parameter and goes into the SQL text itself, so it must
    // be a plain identifier.
    if (!kv::isPlainIdentifier(view_)) {
        state_ = State::Failed;
        message_ = QStringLiteral("%1的查询视图%2无效!").arg(caption_, view_);
        return;
    }

    QList<QMap<QString, QVariant>> rows;
    kv::Rows q =
        db.exec(QStringLiteral("SELECT * FROM %1 WHERE finterid = ? ORDER BY forderid").arg(view_), {id_});
    while (q.next()) {
        QMap<QString, QVariant> row;
        const QSqlRecord rec = q.record();
        // Keys are kept in lower case and the look-ups lower their names to match; a name looked
        // up directly, such as fstatus, must be written in lower case.
        for (int i = 0; i < rec.count(); ++i) row.insert(rec.fieldName(i).toLower(), q.value(i));
        rows << row;
    }
    if (rows.isEmpty()) {
        // message_ still holds the text set at the start of load().
        state_ = State::NoRows;
        return;
    }

    const QMap<QString, QVariant>& first = rows.first();
    // Gives an empty text for a null value and also for a column the view does not have.
    auto text = [&](const QString& name) {
        const QVariant x = first.value(name.toLower());
        return x.isNull() ? QString() : x.toString().trimmed();
    };
    billNo = text(QStringLiteral("fbillno"));
    for (const HeaderFieldDef& h : layout_.header) {
        if (h.fieldName.isEmpty()) continue;
        // Type 0 shows the stored text itself. A field with an item class stores a key, and its
        // text comes from a second column: for fKey that is fKeyName. An empty or 0 key means
        // nothing was chosen and shows blank. Other fields get no entry.
        if (h.fieldType == 0) {
            headerTexts[h.index] = text(h.fieldName);
        } else if (h.itemClassId != 0) {
            const QString key = text(h.fieldName);
            headerTexts[h.index] = key.isEmpty() || key == QLatin1String("0")
                                       ? QString()
                                       : text(h.fieldName + QStringLiteral("Name"));
        }
    }
    operatorName = text(QStringLiteral("fOperatorName"));
    checkerName = text(QStringLiteral("fCheckerName"));
    date = kv::dateFromDb(first.value(QStringLiteral("fdate")));
    // Status and red mark come from the last row, unlike the head values above, which come from
    // the first. A status of 1 or more counts as audited; null reads as 0 and does not.
    audited = rows.last().value(QStringLiteral("fstatus")).toInt() >= 1;
    red = rows.last().value(QStringLiteral("frob")).toInt() == 1;

    lineCount = int(rows.size());
    // At least 30 rows: 20 lines give 30, while 28 lines give 31, so that three empty rows still
    // follow.
    lines_->setRowCount(qMax(kDesignRows, lineCount + kRowsBelow));
    for (int i = 0; i < lineCount; ++i) {
        const QMap<QString, QVariant>& row = rows[i];
        // Lines count from 1 and rows from 0. The line asks for its values by column name through
        // the callback.
        lines_->loadLine(i + 1, [&](const QString& name) { return row.value(name.toLower()); });
    }
    // Set last, so that no earlier return or error can leave a half-read bill marked as loaded.
    state_ = State::Loaded;
    message_.clear();
}

// ---- the window ----

BillViewer::BillViewer(qint64 billId, Mode mode, kv::Database* db, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      billId_(billId),
      mode_(mode),
      db_(db) {
    setObjectName(QStringLiteral("frmMainBill1"));
    // showBill() keeps the viewer as a local variable and asks it for the result after closing, so
    // closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildUi();
    // read() handles its own database errors; one caught here arose outside it, and the window is
    // left without fields or columns.
    try {
        kv::onGivenOrSharedDb(db_, [&](kv::Database& d) { bill_.read(d, billId_); });
    } catch (const kv::DbError& e) {
        toolbar_->hide();
        kv::msgBox(e.text(), QMessageBox::Critical);
        return;
    }
    // Done before the state is looked at, so a bill without rows still shows its empty columns.
    if (bill_.hasLayout()) buildLayout();
    if (bill_.state() != ViewedBill::State::Loaded) {
        // the window stays, without a toolbar, for closing
        toolbar_->hide();
        kv::msgBox(bill_.message(), QMessageBox::Critical);
        return;
    }
    showLoaded();
}

BillViewer::~BillViewer() {
    // the grid's model reads the bill's lines, which go before the dialog hides its children
    if (grid_) grid_->setModel(nullptr);
}

bool BillViewer::showBill(qint64 billId, Mode mode, QWidget* parent, kv::Database* db) {
    // When the read fails, the message box appears during construction, before exec() shows the
    // window.
    BillViewer w(billId, mode, db, parent);
    w.exec();
    return w.audited();
}

void BillViewer::buildUi() {
    auto* root = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    root->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    QAction* exit = file->addAction(QStringLiteral("关闭"));
    exit->setObjectName(QStringLiteral("MenuExit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &QDialog::reject);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    if (mode_ == Mode::Audit) {
        QAction* check = toolbar_->addAction(QStringLiteral("审核"));
        check->setObjectName(QStringLiteral("Check"));
        setAuditKey(check);
        actions_.insert(check->objectName(), check);
        connect(check, &QAction::triggered, this, [this] { audit(); });
        toolbar_->addSeparator();
    }
    QAction* close = toolbar_->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("Exit"));
    actions_.insert(close->objectName(), close);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    root->addWidget(toolbar_);

    const BillHeadStrip head = BillHeadStrip::add(this, root, BillHeadStrip::Look::View);
    title_ = head.title;
    redStamp_ = head.redStamp;
    checkStamp_ = head.checkStamp;
    billNo_ = head.billNo;
    date_ = head.date;

    headerArea_ = new QWidget(this);
    headerArea_->setObjectName(QStringLiteral("headerArea"));
    root->addWidget(headerArea_);

    grid_ = new LineGridView(this);
    grid_->setObjectName(QStringLiteral("fps1"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // pixels, as the totals below it scroll
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    root->addWidget(grid_, 1);
    totals_ = newTotalsGrid(this);
    // The cast is unchecked and relies on newTotalsGrid() giving the view a QStandardItemModel.
    totalsModel_ = static_cast<QStandardItemModel*>(totals_->model());
    root->addLayout(newTotalsRow(this, grid_, totals_));

    auto* people = new QHBoxLayout;
    checker_ = newFixedField(this, QStringLiteral("txtChecker"), QStringLiteral("审核："));
    biller_ = newFixedField(this, QStringLiteral("txtBiller"), QStringLiteral("制单人："));
    people->addWidget(checker_);
    people->addWidget(biller_);
    people->addStretch();
    root->addLayout(people);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("stb1"));
    root->addWidget(status);
    // The window opens maximized; this is the size it takes when restored.
    resize(1000, 640);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void BillViewer::buildLayout() {
    const BillLayout& l = bill_.layout();
    title_->setText(bill_.caption());
    setWindowTitle(bill_.caption() + QStringLiteral("查看"));
    for (const HeaderFieldDef& h : l.header) {
        HeadEdit* f = newHeaderField(headerArea_, h);
        f->setReadOnly(true);
        fields_[h.index] = f;
    }
    fitHeaderArea(headerArea_, fields_);

    // The model refers to the bill's own lines, already read by now, and does not own them.
    model_ = new LineGridModel(*bill_.lines(), this);
    model_->setReadOnly(true);
    model_->setShowTip(false);
    grid_->setModel(model_);
    // The totals need their columns before these can be aligned or hidden by index.
    totalsModel_->setColumnCount(l.columnCount());
    alignTotals(grid_, totals_, l);
    for (int c = 1; c <= l.columnCount(); ++c) {
        const LineColumnDef* d = l.column(c);
        // A column without a definition is hidden like one marked invisible, and in both grids, so
        // that the totals stay under their figures.
        const bool hide = !d || !d->visible;
        grid_->setColumnHidden(c - 1, hide);
        totals_->setColumnHidden(c - 1, hide);
    }
}

void BillViewer::showLoaded() {
    billNo_->setText(bill_.billNo);
    // A text whose index has no field is passed over.
    for (auto it = bill_.headerTexts.cbegin(); it != bill_.headerTexts.cend(); ++it)
        if (HeadEdit* f = fields_.value(it.key())) f->setText(it.value());
    biller_->setText(bill_.operatorName);
    checker_->setText(bill_.checkerName);
    // Without a valid date the field keeps the value it was created with.
    if (bill_.date.isValid()) date_->setDate(bill_.date);
    checkStamp_->setVisible(bill_.audited);
    redStamp_->setVisible(bill_.red);
    model_->setRed(bill_.red);
    // Comes after setRed(), so that the view rereads its cells with the red state already in
    // place.
    model_->reset();
    widenTextColumns(grid_, bill_.layout());
    showTotals();
}

void BillViewer::showTotals() {
    // Qualified because the member function of the same name hides the free one.
    bills::showTotals(totalsModel_, bill_.layout(), bill_.lines()->totals());
    // Runs once the totals are filled in, as the columns have to suit the figures of both grids.
    widenFigureColumns(grid_, totals_, bill_.layout(), bill_.lines()->lastDataRow());
}

// True only when this call audited the bill. The mode and state are tested here too, so a call
// made without the toolbar action is held to the same conditions.
bool BillViewer::audit() {
    if (mode_ != Mode::Audit || bill_.state() != ViewedBill::State::Loaded) return false;
    const BillKindDef* def = bill_.kindDef();
    if (!def) return false;
    try {
        // The right is checked on the same database that the audit then runs on. A missing right
        // comes back as an empty result.
        const OpResult r = kv::onGivenOrSharedDb(db_, [&](kv::Database& d) {
            // the refusal is shown by the check
            if (!kv::isHaveRight(d, def->right("04"))) return OpResult{};
            return BillStateService(d, *def, kv::session().userId).run(BillOp::Audit, {billId_});
        });
        if (!r.ok) {
            // No message means that the user has already been told, so no second box follows.
            if (!r.message.isEmpty()) kv::msgBox(r.message, QMessageBox::Warning);
            return false;
        }
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    kv::msgBox(BillStateService::successText(BillOp::Audit), QMessageBox::Information);
    // The bill is not read again: name and stamp are set from the session, and bill_.audited keeps
    // the value it was read with.
    checker_->setText(kv::session().userName);
    checkStamp_->show();
    auditedHere_ = true;
    return true;
}

}  // namespace bills
