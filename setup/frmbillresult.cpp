#include "setup/frmbillresult.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "basedata/dbsource.h"
#include "common/msgbox.h"
#include "setup/fieldsetupwindow.h"
#include "setup/frmresultinfosetup.h"
#include "setup/frmsetupfind.h"

namespace vusksetup {

FrmBillResult::FrmBillResult(SetupVariant variant, kv::Database* db, QWidget* parent)
    : QDialog(parent), variant_(variant), db_(db) {
    const bool bill = variant == SetupVariant::Bill;
    setObjectName(bill ? QStringLiteral("frmBillResult") : QStringLiteral("frmBillResult1"));
    setWindowTitle(bill ? QStringLiteral("单据窗体信息设置") : QStringLiteral("基础资料结果窗体设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    lay->setMenuBar(bar);

    actClose = new QAction(QStringLiteral("关闭"), this);
    actClose->setObjectName(QStringLiteral("MenuFileClose"));
    actClose->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    actFormat = new QAction(QStringLiteral("设置格式"), this);
    actFormat->setObjectName(QStringLiteral("MenuFormatSetup"));
    actFind = new QAction(QStringLiteral("设置查找条件"), this);
    actFind->setObjectName(QStringLiteral("MenuFindSetup"));
    addActions({actClose, actFormat, actFind});
    connect(actClose, &QAction::triggered, this, &QDialog::reject);
    connect(actFormat, &QAction::triggered, this, [this] { setupFormat(); });
    connect(actFind, &QAction::triggered, this, [this] { setupFind(); });
    QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->setObjectName(QStringLiteral("MenuFile"));
    file->addAction(actClose);
    MenuFormat = bar->addMenu(QStringLiteral("格式(&F)"));
    MenuFormat->setObjectName(QStringLiteral("MenuFormat"));
    MenuFormat->addActions({actFormat, actFind});

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    auto* exit = new QAction(QStringLiteral("关闭"), this);
    exit->setObjectName(QStringLiteral("Exit"));
    toolbar->addAction(exit);
    connect(exit, &QAction::triggered, this, &QDialog::reject);
    lay->addWidget(toolbar);

    Label1 =
        new QLabel(bill ? QStringLiteral("单据结果窗体设置") : QStringLiteral("基础资料结果窗体设置"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    Label1->setFont(f);
    lay->addWidget(Label1);

    vsf1 = new QTableWidget(0, 2, this);
    vsf1->setObjectName(QStringLiteral("vsf1"));
    vsf1->setHorizontalHeaderLabels(
        {QStringLiteral("类别ID"), bill ? QStringLiteral("单据名称") : QStringLiteral("基础资料")});
    vsf1->setColumnHidden(cTypeId, true);
    vsf1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vsf1->setSelectionMode(QAbstractItemView::SingleSelection);
    vsf1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vsf1->horizontalHeader()->setStretchLastSection(true);
    vsf1->verticalHeader()->setVisible(false);
    vsf1->setContextMenuPolicy(Qt::CustomContextMenu);
    vsf1->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: rgb(162, 162, 162); }"));
    QPalette pal = vsf1->palette();
    pal.setColor(QPalette::Highlight, QColor(174, 198, 230));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    vsf1->setPalette(pal);
    lay->addWidget(vsf1, 1);
    connect(vsf1, &QTableWidget::cellDoubleClicked, this, [this] { setupFormat(); });
    connect(vsf1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { MenuFormat->popup(vsf1->viewport()->mapToGlobal(p)); });

    resize(800, 600);
    setWindowState(windowState() | Qt::WindowMaximized);
    getListInfo();
}

void FrmBillResult::getListInfo() {
    vsf1->setRowCount(0);
    QList<SetupKind> kinds;
    try {
        kv::basedata::DbSource::Lease lease = kv::basedata::DbSource(db_, QString()).lease();
        kinds = setupKinds(lease.db(), variant_);
    } catch (const kv::DbError& e) {
        kv::msgBox(setupFailureText(e), QMessageBox::Critical);
        return;
    }
    for (const SetupKind& k : kinds) {
        const int row = vsf1->rowCount();
        vsf1->insertRow(row);
        vsf1->setItem(row, cTypeId, new QTableWidgetItem(QString::number(k.typeId)));
        vsf1->setItem(row, cName, new QTableWidgetItem(k.name));
        vsf1->setCurrentCell(row, cName);
    }
}

std::optional<int> FrmBillResult::currentKind() const {
    const int row = vsf1->currentRow();
    if (row < 0 || row >= vsf1->rowCount()) return std::nullopt;
    bool ok = false;
    const int kind = vsf1->item(row, cTypeId)->text().toInt(&ok);
    if (!ok) return std::nullopt;
    return kind;
}

bool FrmBillResult::setupFormat() {
    const std::optional<int> kind = currentKind();
    if (!kind) return false;
    FrmResultInfoSetup w(variant_, *kind, db_, this);
    w.exec();
    return true;
}

bool FrmBillResult::setupFind() {
    const std::optional<int> kind = currentKind();
    if (!kind) return false;
    FrmSetupFind w(variant_, *kind, db_, this);
    w.exec();
    return true;
}

}  // namespace vusksetup
