/*
 * Builds a launch window whose menus, icon buttons and links lead to named commands, and remembers
 * the selected page between runs. Tables drive the layout: the menu and command tables fill the
 * menu bar, while kPads fills the two page stacks and the lookups from pad number to widget and
 * command. Clicks on these go through runCommand, which hands library commands to dispatchLibrary
 * and runs the rest here after passGuard. User-defined reports take another path, through
 * slotReport_ and runUserReport. The constructor must build menus, pages and section bars before
 * it selects a page, fills the report links or sets availability, because those steps look up the
 * widgets without creating them.
 */
#include "main/shell/frmmain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "common/connection.h"
#include "common/inifile.h"
#include "common/msgbox.h"
#include "common/rights.h"
#include "common/rows.h"
#include "common/session.h"
#include "main/shell/accountsetinfo.h"
#include "main/shell/billnumbering.h"
#include "main/shell/commands.h"
#include "main/shell/libraryregistry.h"
#include "main/shell/missingnumbers.h"
#include "main/shell/openingbalances.h"
#include "main/shell/periodcommands.h"

namespace vusk {

namespace {

// One colour for three uses: heading text, the banner background and the section bars that are not
// selected.
const QColor kHeading(61, 114, 189);
const char* kSupplierName = "Tovrel软件";
const char* kSupplierContact = "服务电话：400-000-0000    网址：www.tovrel.cn";
const char* kSupplierUrl = "http://www.tovrel.cn";

// Texts of one page: the section bar's title, then the headings above the middle and right
// columns. They are UTF-8 bytes and have to be converted with fromUtf8.
struct PageInfo {
    const char* title;
    const char* middle;
    const char* right;
};
// The row position is the page number, so the order must match Pad::page. A page without a row
// here would have null texts.
const PageInfo kPageInfo[FrmMain::kPages] = {
    {"原材料管理", "业务处理", "查询及报表"}, {"产成品管理", "业务处理", "查询及报表"},
    {"应收应付", "业务处理", "查询及报表"},   {"核算及报表", "报表系统", "查询及报表"},
    {"系统设置", "基础资料", "系统设置"},
};

// One entry of a page, shown as an icon with a caption or as a text link. Table order is display
// order; the index has no effect on position.
struct Pad {
    int page;
    // True puts an icon in the middle column, false a link in the right column.
    bool middle;
    // Key into the icon or the link hashes, and the suffix of the object name. It must be unique
    // across all pages within its kind, because a repeat would replace the earlier hash entry. An
    // icon and a link may share a number, as both use 0 for purchase orders. Links must also stay
    // out of 36 to 50, which the user-report slots occupy.
    int index;
    const char* caption;
    // Lookup key for findCommand, so it must match the command table letter for letter, including
    // spellings such as MeunCLReport.
    const char* command;
    int group = 0;  // page 3 middle: 0 raw materials, 1 finished goods
};

// The same command may stand on several pages under different indexes: MenuReportHigh is link 54
// on page 1 and link 53 on page 2. That is why the hashes are keyed by index and not by command.
const Pad kPads[] = {
    {0, true, 0, "采购订单", "MenuPurOrder"},
    {0, true, 5, "采购入库单", "MenuCGIn"},
    {0, true, 6, "生产领料单", "MenuLLOut"},
    {0, false, 0, "采购订单查询", "MenuPurOrderFind"},
    {0, false, 5, "采购入库单查询", "MenuCGFind"},
    {0, false, 6, "生产领料单查询", "MenuLLOutFind"},
    {0, false, 30, "原材料即时库存", "MenuYCLTimeStock"},
    {0, false, 7, "收发单据汇总表", "MenuYCLItemInOutSum"},
    {0, false, 8, "收发明细表", "MenuYCLItemInOutDetail"},
    {0, false, 25, "收发存汇总表", "MenuYCLItemSum"},
    {0, false, 26, "库存台账", "MenuYCLStockDeskTop"},
    {0, false, 27, "采购入库汇总表", "MenuYCLCGInSum"},
    {0, false, 28, "生产领料汇总表", "MenuYCLLL"},
    {0, false, 29, "采购订单汇总表", "MenuCGPurSum"},

    {1, true, 1, "销售订单", "MenuSaleOrder"},
    {1, true, 30, "发货通知单", "MenuSCPlan"},
    {1, true, 7, "完工入库单", "MenuStockIn"},
    {1, true, 9, "销售出库单", "MenuSaleOut"},
    {1, false, 1, "销售订单查询", "MenuSaleOrderFind"},
    {1, false, 9, "发货通知单查询", "MenuSCPlanFind"},
    {1, false, 10, "销售出库单查询", "MenuSaleOutFind"},
    {1, false, 11, "完工入库单查询", "MenuStockInFind"},
    {1, false, 14, "即时库存查询", "MenuTimeStock"},
    {1, false, 12, "收发单据汇总表", "MenuInOutBillSum"},
    {1, false, 13, "收发明细表", "MenuGoodsInOutDetail"},
    {1, false, 23, "收发存汇总表", "MenuInOutSumReport"},
    {1, false, 24, "库存台账", "MenuGoodsItemInOutTZ"},
    {1, false, 31, "班组产量汇总表", "MeunCLReport"},
    {1, false, 32, "销售汇总表", "MenuSCItemSum"},
    {1, false, 54, "决策分析报表", "MenuReportHigh"},

    {2, true, 2, "销售发票", "MenuSaleFP"},
    {2, true, 28, "付款单", "MenuFK"},
    {2, true, 29, "收款单", "MenuMoneyIn"},
    {2, false, 2, "销售发票查询", "MenuSaleFPFind"},
    {2, false, 19, "付款单查询", "MenuFKFind"},
    {2, false, 20, "收款单查询", "MenuMoneyInFind"},
    {2, false, 21, "客户应收款报表", "MenuCustomerMoney"},
    {2, false, 52, "客户应收款报表(时间段)", "MenuCustFind1"},
    {2, false, 33, "客户往来对账", "MenuCustomerWL"},
    {2, false, 34, "供应商应付款报表", "MenuSupplyMoney"},
    {2, false, 51, "供应商应付款报表(时间段)", "MenuSuppFind1"},
    {2, false, 35, "供应商往来账", "MenuSupplyWL"},
    {2, false, 53, "决策分析报表", "MenuReportHigh"},

    {3, true, 3, "单据汇总表", "MenuYCLItemInOutSum", 0},
    {3, true, 13, "收发明细表", "MenuYCLItemInOutDetail", 0},
    {3, true, 14, "收发存汇总表", "MenuYCLItemSum", 0},
    {3, true, 15, "库存台账", "MenuYCLStockDeskTop", 0},
    {3, true, 16, "采购汇总表", "MenuYCLCGInSum", 0},
    {3, true, 17, "领料汇总表", "MenuYCLLL", 0},
    {3, true, 18, "采购订单汇总表", "MenuCGPurSum", 0},
    {3, true, 19, "单据汇总表", "MenuInOutBillSum", 1},
    {3, true, 32, "收发明细表", "MenuGoodsInOutDetail", 1},
    {3, true, 33, "收发存汇总表", "MenuInOutSumReport", 1},
    {3, true, 34, "库存台账", "MenuGoodsItemInOutTZ", 1},
    {3, true, 35, "产量统计表", "MeunCLReport", 1},
    {3, true, 36, "销售汇总表", "MenuSCItemSum", 1},
    {3, false, 3, "自定义报表", "MenuSelfReport"},

    {4, true, 4, "物料", "MenuItem"},
    {4, true, 20, "客户", "MenuCustomer"},
    {4, true, 21, "供应商", "MenuSupply"},
    {4, true, 22, "仓库", "MenuStockPlace"},
    {4, true, 23, "职员", "MenuEmper"},
    {4, true, 24, "部门", "MenuDepartment"},
    {4, true, 25, "库位", "MenuKW"},
    {4, true, 26, "其它资料", "MenuOtherJCZL"},
    {4, true, 27, "色别", "MenuSB"},
    {4, true, 37, "计量单位", "MenuMeasureUnit"},
    {4, false, 4, "账套参数设置", "MenuStockInfo"},
    {4, false, 15, "用户及权限管理", "MenuUserPrivillenge"},
    {4, false, 16, "单据打印模板设计", "MenuBillModule"},
    {4, false, 17, "加权平均法计算出库成本", "MenuJQPJCalCB"},
    {4, false, 22, "修改密码", "MenuUpdatePassword"},
};

// The font is changed in a copy and set back, so the widget's family and size stay as they were.
void setBold(QWidget* w, bool bold) {
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

// The label has no parent yet; it gets one when the layout it is added to belongs to a widget.
QLabel* heading(const QString& text, const char* name) {
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kHeading);
    l->setPalette(p);
    setBold(l, true);
    return l;
}

}  // namespace

FrmMain::FrmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("TovrelVX8(地板)"));
    // A plain QWidget takes no keyboard focus by default. Without this policy the Up and Down keys
    // could not reach keyPressEvent by way of the window's own focus.
    setFocusPolicy(Qt::StrongFocus);

    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    // Fills actions_, which the end of this constructor dereferences by name.
    buildMenus();

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("stb1"));
    statusBar_->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel;
        panels_[i]->setObjectName(QStringLiteral("stb1Panel%1").arg(i + 1));
        // The first panel gets a stretch of 2 against 1 for the others, so the account-set name
        // has the most room.
        statusBar_->addWidget(panels_[i], i == 0 ? 2 : 1);
    }

    label1_ = heading(QString(), "Label1");
    label2_ = heading(QString(), "Label2");
    frm1_ = new QStackedWidget;
    frm1_->setObjectName(QStringLiteral("frm1"));
    frm2_ = new QStackedWidget;
    frm2_->setObjectName(QStringLiteral("frm2"));
    // Creates the user-report buttons too, hidden for now; getTitleCaption expects to find them.
    buildPages();

    auto* middle = new QVBoxLayout;
    middle->addWidget(label1_);
    middle->addWidget(frm1_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(label2_);
    right->addWidget(frm2_, 1);
    auto* body = new QHBoxLayout;
    // Fills titles_, which selectPage indexes by page number. Without a stretch factor the bar
    // column takes no share of the spare width, which the other two columns divide 3 to 2.
    body->addWidget(buildSections());
    body->addLayout(middle, 3);
    body->addLayout(right, 2);

    auto* main = new QVBoxLayout(this);
    main->setMenuBar(menuBar_);
    main->addWidget(buildBanner());
    main->addLayout(body, 1);
    main->addWidget(statusBar_);

    // Loading.
    refreshStatusBar();
    currentPage_ = 0;
    // Sets a valid page before the saved value is read. If that value is a number outside 0 to 4,
    // the later selectPage call returns at once and page 0 stays on show.
    selectPage(0);
    // The menu is found by the object name that buildMenus gave it. Its menuAction is the entry in
    // the menu bar, so hiding that removes the whole menu for users who are not administrators.
    if (QMenu* higher = menuBar_->findChild<QMenu*>(QStringLiteral("MenuHigher")))
        higher->menuAction()->setVisible(kv::session().isAdmin);
    const QString saved =
        kv::GetIniS(QStringLiteral("KvERP"), QStringLiteral("iSaveIndex"), QStringLiteral("0"));
    bool ok = false;
    // Text that is not a number, such as "abc" or an empty value, leaves ok false and leads to
    // page 0.
    const int page = saved.trimmed().toInt(&ok);
    selectPage(ok ? page : 0);
    savedPage_ = ok ? page : 0;
    // The result can be ignored: when the database cannot be opened, the report links just stay
    // hidden.
    getTitleCaption();
    const kv::Session& s = kv::session();
    // Opening balances are offered while the books are still in their first period. With a start
    // of 2024/3, both entries show while the current period is 2024/3 and are hidden if the window
    // is built in 2024/4.
    const bool inStartPeriod = s.startYear == s.currentYear && s.startPeriod == s.currentPeriod;
    actions_.value(QStringLiteral("MenuCustInit"))->setVisible(inStartPeriod);
    actions_.value(QStringLiteral("MenuSuppInit"))->setVisible(inStartPeriod);
    refreshAvailability();
}

// Covers a window that is destroyed without being closed first; after a close, storePage returns
// without writing.
FrmMain::~FrmMain() { storePage(); }

void FrmMain::buildMenus() {
    // Maps a menu's object name to the menu while the commands are placed. A command's menu field
    // must name an entry of menuTable(), since the looked-up pointer is used directly.
    QHash<QString, QMenu*> menus;
    for (const MenuSpec& m : menuTable()) {
        QMenu* menu = menuBar_->addMenu(m.title);
        menu->setObjectName(m.name);
        menus.insert(m.name, menu);
    }
    for (const CommandSpec& c : commandTable()) {
        QAction* a = menus.value(c.menu)->addAction(c.caption);
        a->setObjectName(c.name);
        if (!c.shortcut.isEmpty()) a->setShortcut(c.shortcut);
        const QString name = c.name;
        // The lambda holds its own copy of the name, so the lookup in the command table happens at
        // the moment of the click.
        connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
        actions_.insert(c.name, a);
    }
}

QWidget* FrmMain::buildBanner() {
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("picBanner"));
    banner->setAutoFillBackground(true);
    QPalette p = banner->palette();
    p.setColor(QPalette::Window, kHeading);
    p.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(p);
    auto* title = new QLabel(QStringLiteral("Tovrel软件VX8(地板)"));
    title->setObjectName(QStringLiteral("Label5"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    title->setFont(f);
    auto* supplier = new QLabel(QString::fromUtf8(kSupplierName));
    supplier->setObjectName(QStringLiteral("Label6"));
    supplier->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter picks up the mouse release on it, recognised
    // by its object name.
    supplier->installEventFilter(this);
    auto* contact = new QLabel(QString::fromUtf8(kSupplierContact));
    contact->setObjectName(QStringLiteral("Label7"));
    auto* l = new QHBoxLayout(banner);
    l->addWidget(title);
    l->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(supplier);
    right->addWidget(contact);
    l->addLayout(right);
    return banner;
}

QWidget* FrmMain::buildSections() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("picSections"));
    auto* l = new QVBoxLayout(column);
    auto* head = new QLabel(QStringLiteral("功能选项"));
    head->setObjectName(QStringLiteral("Label3"));
    setBold(head, true);
    l->addWidget(head);
    for (int p = 0; p < kPages; ++p) {
        auto* bar = new QPushButton(QString::fromUtf8(kPageInfo[p].title));
        bar->setObjectName(QStringLiteral("lblTitle%1").arg(p));
        bar->setFlat(true);
        bar->setMinimumHeight(36);
        // A flat button usually paints no background of its own. This makes Qt fill it with the
        // palette's Button colour, which selectPage uses to mark the current page.
        bar->setAutoFillBackground(true);
        bar->setCursor(Qt::PointingHandCursor);
        // Clicking a bar leaves the keyboard focus where it was, so it does not take the arrow
        // keys away from the window.
        bar->setFocusPolicy(Qt::NoFocus);
        connect(bar, &QPushButton::clicked, this, [this, p] { selectPage(p); });
        // Appended in page order, so titles_[p] is the bar of page p.
        titles_ << bar;
        l->addWidget(bar);
    }
    l->addStretch();
    return column;
}

// Makes one middle and one right widget for each page and adds them in page order, so the page
// number is also the index in both stacks. The object names matter as well: eventFilter reads the
// pad number back out of them.
void FrmMain::buildPages() {
    const QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (int p = 0; p < kPages; ++p) {
        auto* mid = new QWidget;
        mid->setObjectName(QStringLiteral("frm1_%1").arg(p));
        auto* midLayout = new QVBoxLayout(mid);
        // the second grid only on the reports page, which has two groups
        QGridLayout* grids[2] = {new QGridLayout, p == 3 ? new QGridLayout : nullptr};
        // Entries placed so far in each grid; they give the next free cell.
        int counts[2] = {0, 0};
        if (p == 3) {
            midLayout->addWidget(heading(QStringLiteral("原材料报表："), "Label4"));
            midLayout->addLayout(grids[0]);
            QLabel* goods = heading(QStringLiteral("产成品报表："), "Label8");
            goods->setCursor(Qt::PointingHandCursor);
            goods->installEventFilter(this);
            midLayout->addWidget(goods);
            midLayout->addLayout(grids[1]);
        } else {
            midLayout->addLayout(grids[0]);
        }
        midLayout->addStretch();

        auto* right = new QWidget;
        right->setObjectName(QStringLiteral("frm2_%1").arg(p));
        auto* rightLayout = new QVBoxLayout(right);

        for (const Pad& pad : kPads) {
            if (pad.page != p) continue;
            if (pad.middle) {
                auto* cell = new QVBoxLayout;
                auto* b = new QToolButton;
                b->setObjectName(QStringLiteral("img02_%1").arg(pad.index));
                b->setIcon(icon);
                b->setIconSize(QSize(40, 40));
                b->setAutoRaise(true);
                b->setCursor(Qt::PointingHandCursor);
                // Lets eventFilter see the mouse enter the button. The click itself still arrives
                // through the signal below.
                b->installEventFilter(this);
                auto* cap = new QLabel(QString::fromUtf8(pad.caption));
                cap->setObjectName(QStringLiteral("lbl02_%1").arg(pad.index));
                cap->setAlignment(Qt::AlignHCenter);
                cell->addWidget(b, 0, Qt::AlignHCenter);
                cell->addWidget(cap);
                // Pages other than 3 have just the first grid, so the group is ignored there.
                const int g = p == 3 ? pad.group : 0;
                // Four cells to a row: with 5 entries already placed, the next goes to row 1,
                // column 1, both counted from 0.
                grids[g]->addLayout(cell, counts[g] / 4, counts[g] % 4);
                ++counts[g];
                const QString cmd = QString::fromLatin1(pad.command);
                const int index = pad.index;
                connect(b, &QToolButton::clicked, this, [this, cmd] { runCommand(cmd); });
                icons_.insert(index, b);
                iconCaptions_.insert(index, cap);
                iconCommand_.insert(index, cmd);
            } else {
                auto* b = new QPushButton(QString::fromUtf8(pad.caption));
                b->setObjectName(QStringLiteral("lbl13_%1").arg(pad.index));
                b->setFlat(true);
                b->setCursor(Qt::PointingHandCursor);
                b->setStyleSheet(QStringLiteral("text-align: left;"));
                b->installEventFilter(this);
                const QString cmd = QString::fromLatin1(pad.command);
                connect(b, &QPushButton::clicked, this, [this, cmd] { runCommand(cmd); });
                rightLayout->addWidget(b);
                links_.insert(pad.index, b);
                linkCommand_.insert(pad.index, cmd);
            }
        }
        if (p == 3) {
            // The slots, numbered 36 to 50, are created once and reused each time getTitleCaption
            // runs. They have no entry in linkCommand_, so refreshAvailability leaves them alone.
            for (int i = 0; i < kUserReportSlots; ++i) {
                const int slot = kUserReportFirstSlot + i;
                auto* b = new QPushButton;
                b->setObjectName(QStringLiteral("lbl13_%1").arg(slot));
                b->setFlat(true);
                b->setCursor(Qt::PointingHandCursor);
                b->setStyleSheet(QStringLiteral("text-align: left;"));
                b->installEventFilter(this);
                b->hide();
                // The report number is looked up when the button is clicked, because a refill can
                // assign the slot to another report. The button's current text is passed on as the
                // report name.
                connect(b, &QPushButton::clicked, this, [this, slot, b] {
                    if (slotReport_.contains(slot)) runUserReport(slotReport_.value(slot), b->text(), this);
                });
                rightLayout->addWidget(b);
                links_.insert(slot, b);
            }
        }
        rightLayout->addStretch();
        frm1_->addWidget(mid);
        frm2_->addWidget(right);
    }
}

// Panels count from 1 here but from 0 in the array; any other number gives an empty string.
QString FrmMain::statusText(int panel) const {
    if (panel < 1 || panel > 3) return QString();
    return panels_[panel - 1]->text();
}

// Copies the session values at the time of the call. Nothing updates the panels by itself, so
// commands that change these values have to call this again.
void FrmMain::refreshStatusBar() {
    const kv::Session& s = kv::session();
    panels_[0]->setText(s.accountSetName);
    panels_[1]->setText(PeriodCommands::periodText(s.currentYear, s.currentPeriod));
    panels_[2]->setText(QStringLiteral("操作员：") + s.userName);
}

// Brings the bars, both stacks and both headings to the same page, so the two columns cannot show
// different pages. A number out of range changes nothing, not even the page to be saved.
void FrmMain::selectPage(int p) {
    if (p < 0 || p >= kPages) return;
    for (int i = 0; i < kPages; ++i) {
        QPushButton* t = titles_[i];
        QPalette pal = t->palette();
        pal.setColor(QPalette::Button, i == p ? QColor(214, 228, 247) : kHeading);
        pal.setColor(QPalette::ButtonText, i == p ? Qt::black : Qt::white);
        t->setPalette(pal);
        setBold(t, i == p);
    }
    frm1_->setCurrentIndex(p);
    frm2_->setCurrentIndex(p);
    label1_->setText(QString::fromUtf8(kPageInfo[p].middle));
    label2_->setText(QString::fromUtf8(kPageInfo[p].right));
    currentPage_ = p;
    savedPage_ = p;
}

// Down and Up step through the pages and stop at the first and last without wrapping. Both keys
// are consumed even at the ends; other keys go to the base class.
void FrmMain::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Down) {
        if (currentPage_ < kPages - 1) selectPage(currentPage_ + 1);
        return;
    }
    if (e->key() == Qt::Key_Up) {
        if (currentPage_ > 0) selectPage(currentPage_ - 1);
        return;
    }
    QWidget::keyPressEvent(e);
}

// Writes once in the life of the window. On exit it is reached from runCommand, from closeEvent
// and from the destructor, and the flag turns the later calls into no-ops. A page selected after
// the first call is therefore not saved.
void FrmMain::storePage() {
    if (stored_) return;
    stored_ = true;
    kv::SetIniS(QStringLiteral("KvERP"), QStringLiteral("iSaveIndex"), QString::number(savedPage_));
}

void FrmMain::closeEvent(QCloseEvent* e) {
    storePage();
    QWidget::closeEvent(e);
}

// Walks through all captions and not just the two that change, so no record of the previously
// highlighted one is needed. An index without an icon clears the highlight everywhere.
void FrmMain::highlightIcon(int index) {
    for (auto it = iconCaptions_.cbegin(); it != iconCaptions_.cend(); ++it) {
        QPalette p = it.value()->palette();
        p.setColor(QPalette::WindowText,
                   it.key() == index ? palette().color(QPalette::ButtonText) : Qt::black);
        it.value()->setPalette(p);
        setBold(it.value(), it.key() == index);
    }
}

// Works like highlightIcon but changes the weight alone. The user-report slots are in links_ too,
// so they are highlighted in the same way.
void FrmMain::highlightLink(int index) {
    for (auto it = links_.cbegin(); it != links_.cend(); ++it) setBold(it.value(), it.key() == index);
}

bool FrmMain::eventFilter(QObject* o, QEvent* e) {
    const QString name = o->objectName();
    // Enter is handled and Leave is not, so the last entry the mouse touched stays highlighted
    // until it enters another of the same kind. The event is passed on, so the button still reacts
    // to it.
    if (e->type() == QEvent::Enter) {
        // The prefix is 6 characters long, so "img02_28" gives 28, the key used in iconCaptions_.
        if (name.startsWith(QLatin1String("img02_"))) highlightIcon(name.mid(6).toInt());
        if (name.startsWith(QLatin1String("lbl13_"))) highlightLink(name.mid(6).toInt());
    } else if (e->type() == QEvent::MouseButtonRelease &&
               (name == QLatin1String("Label6") || name == QLatin1String("Label8"))) {
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kSupplierUrl)));
        return true;
    }
    return QWidget::eventFilter(o, e);
}

// Starts from empty slots, hiding the buttons and dropping the old numbers, so a failure to open
// the database leaves no link from an earlier fill. Needs the buttons made by buildPages.
bool FrmMain::getTitleCaption() {
    for (int i = 0; i < kUserReportSlots; ++i) links_.value(kUserReportFirstSlot + i)->hide();
    slotReport_.clear();
    if (!kv::openDB(0)) return false;
    kv::DBScope scope;
    try {
        kv::Database& db = kv::sharedDB();
        // the user-report library creates its table; until then there is nothing to list
        if (!db.hasTable(QStringLiteral("tblSelfReport"))) return true;
        // The rows are read out in full before the loop below, so the rights queries do not run on
        // the same database in the middle of this result.
        QList<QPair<int, QString>> reports;
        kv::Rows q = db.exec(QStringLiteral("SELECT noid, fReportName FROM tblSelfReport ORDER BY noid"));
        while (q.next()) reports.append({q.value(0).toInt(), q.value(1).toString()});
        // Without a registered entry point the permitted reports are still listed, but disabled.
        const bool runnable =
            LibraryRegistry::has(QStringLiteral("VuskSelfReport"), QStringLiteral("exeSelfReport"));
        int k = 0;
        for (const auto& [noid, name] : reports) {
            // Permitted reports beyond the fifteenth are not listed; being ordered by noid, those
            // with the lowest numbers win.
            if (k >= kUserReportSlots) break;
            // Administrators see every report; others need a right made of "RSelf" and the number,
            // such as RSelf7 for report 7.
            if (!kv::session().isAdmin &&
                !kv::userHasGrant(db, kv::session().userId, QStringLiteral("RSelf%1").arg(noid)))
                continue;
            // The counter moves on just for permitted reports, so the slots fill without gaps.
            // With reports 3, 7 and 9 and no right to 7, slot 36 gets report 3 and slot 37 gets
            // report 9.
            const int slot = kUserReportFirstSlot + k++;
            QPushButton* b = links_.value(slot);
            b->setText(name);
            b->setEnabled(runnable);
            b->show();
            slotReport_.insert(slot, noid);
        }
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), QMessageBox::Critical);
        return false;
    }
    return true;
}

// Changes the enabled state and not visibility, so entries hidden by the constructor stay hidden.
// The commands named in kPads must exist in commandTable(), because the result of findCommand is
// dereferenced here.
void FrmMain::refreshAvailability() {
    for (const CommandSpec& c : commandTable()) actions_.value(c.name)->setEnabled(isAvailable(c));
    for (auto it = iconCommand_.cbegin(); it != iconCommand_.cend(); ++it) {
        const bool on = isAvailable(*findCommand(it.value()));
        icons_.value(it.key())->setEnabled(on);
        if (QLabel* caption = iconCaptions_.value(it.key())) caption->setEnabled(on);
    }
    for (auto it = linkCommand_.cbegin(); it != linkCommand_.cend(); ++it)
        links_.value(it.key())->setEnabled(isAvailable(*findCommand(it.value())));
}

void FrmMain::runCommand(const QString& name) {
    const CommandSpec* c = findCommand(name);
    // Checked again although unavailable entries are disabled, since this method is public and can
    // be called with any name. Unknown or unavailable commands are dropped without a message.
    if (!c || !isAvailable(*c)) return;
    if (!c->library.isEmpty()) {
        // The guard belongs to dispatchLibrary, so calling passGuard here as well would run the
        // check twice.
        dispatchLibrary(*c, this);
        return;
    }
    // Handled before passGuard, so leaving the program does not depend on a guard.
    if (name == QLatin1String("MenuFileExit")) {
        storePage();
        close();
        // Sent after close() has returned, so listeners run once the window has handled its close
        // event.
        emit exitRequested();
        return;
    }
    if (!passGuard(*c)) return;
    runOwnCommand(name);
}

// Runs the launch pad's own operations. The caller has already applied the guard, so a new call
// must do that too. A name without a branch here does nothing, so a new command without a library
// needs one.
void FrmMain::runOwnCommand(const QString& name) {
    if (name == QLatin1String("MenuCloseStock")) {
        // The status bar is read again when the operation reports success, since it shows the
        // current period.
        if (PeriodCommands::closeStock()) refreshStatusBar();
    } else if (name == QLatin1String("MenuUnCloseStock")) {
        if (PeriodCommands::unCloseStock()) refreshStatusBar();
    } else if (name == QLatin1String("MenuAdjustTimeStock")) {
        PeriodCommands::adjustTimeStock();
    } else if (name == QLatin1String("MenuJQPJCalCB")) {
        PeriodCommands::calcCost();
    } else if (name == QLatin1String("MenuStockInfo")) {
        FrmStockInfo w(this);
        // The dialogs are filled before exec(), which blocks until they close. They live on the
        // stack, so they are gone when the branch ends.
        w.loadAccountSetInfo();
        if (w.exec() == QDialog::Accepted) refreshStatusBar();
    } else if (name == QLatin1String("MenuBillNoManage")) {
        FrmBillNoManage w(this);
        w.loadRows();
        w.exec();
    } else if (name == QLatin1String("MenuLossBillNoSetup")) {
        FrmLossBillNo w(this);
        w.loadList();
        w.exec();
    } else if (name == QLatin1String("MenuCustInit") || name == QLatin1String("MenuSuppInit")) {
        // Customers and suppliers share one dialog class; the command name decides which side it
        // works on.
        FrmPartnerInit w(
            name == QLatin1String("MenuCustInit") ? PartnerSide::Customers : PartnerSide::Suppliers, this);
        w.loadRows();
        w.showMaximized();
        w.exec();
    }
}

}  // namespace vusk
