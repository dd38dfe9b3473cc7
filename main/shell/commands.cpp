/*
 * Defines the main window's menus and commands as data and turns a chosen command into a library
 * call. buildTable() assembles the command list once from small factory functions and two included
 * lists of bill kinds, and findCommand() looks an entry up by name. dispatchLibrary() checks the
 * entry's guard, lets libraryCallFor() add the current session's values and passes the result to
 * LibraryRegistry. Commands without a library are refused by dispatchLibrary(), so their caller
 * has to run them itself. User-defined reports bypass the table through runUserReport().
 */
#include "main/shell/commands.h"

#include "common/accesscodes.h"
#include "common/msgbox.h"
#include "common/rights.h"
#include "common/session.h"
#include "main/shell/libraryregistry.h"

namespace vusk {

namespace {

using namespace access;

// The base of all the factories. Captions are decoded as UTF-8 because they hold Chinese text; the
// other strings must stay within Latin-1. The library stays empty, which isAvailable() takes as
// available and dispatchLibrary() as not its business.
CommandSpec own(const char* menu, const char* name, const char* caption, Guard g, const char* right = "") {
    CommandSpec c;
    c.menu = QString::fromLatin1(menu);
    c.name = QString::fromLatin1(name);
    c.caption = QString::fromUtf8(caption);
    c.guard = g;
    c.right = QString::fromLatin1(right);
    return c;
}

CommandSpec lib(const char* menu, const char* name, const char* caption, Guard g, const char* right,
                const char* library, const char* method, const char* code, bool appPath = false,
                QVariantMap args = {}) {
    CommandSpec c = own(menu, name, caption, g, right);
    c.library = QString::fromLatin1(library);
    c.method = QString::fromLatin1(method);
    // A null code is allowed and becomes an empty access code, as for the windows and a few of the
    // reports.
    c.accessCode = code ? QString::fromLatin1(code) : QString();
    c.appPath = appPath;
    c.args = std::move(args);
    return c;
}

// A window of the main program that another module owns.
CommandSpec window(const char* menu, const char* name, const char* caption, Guard g, const char* right,
                   const char* form) {
    // The form name travels as the method of library "Vusk", so such a window is available only
    // once it is registered under that pair.
    return lib(menu, name, caption, g, right, "Vusk", form, nullptr);
}

CommandSpec baseData(const char* name, const char* caption, const char* right, int classId) {
    // Only the class id differs between these entries; the other arguments are the same for every
    // class. The connection string is not among them, because the table is built once and
    // libraryCallFor() reads the session at each call.
    return lib("MenuBase", name, caption, Guard::Right, right, "BaseDataPicker", "showBaseData", kBaseData,
               false,
               {{QStringLiteral("classId"), classId},
                {QStringLiteral("keyField"), QStringLiteral("fNumber")},
                {QStringLiteral("typedText"), QString()},
                {QStringLiteral("mode"), 0}});
}

CommandSpec layout(const char* name, const char* caption, const char* method, int kind, const char* billName,
                   const char* view, const char* pre) {
    // The bill name is decoded as UTF-8, while the view name and prefix are Latin-1 like the other
    // identifiers.
    return lib("MenuHigher", name, caption, Guard::None, "", "VuskSetup", method, kLayoutDesigner, false,
               {{QStringLiteral("intTypeId"), kind},
                {QStringLiteral("strBillName"), QString::fromUtf8(billName)},
                {QStringLiteral("strViewName"), QString::fromLatin1(view)},
                {QStringLiteral("strPre"), QString::fromLatin1(pre)}});
}

// A bill kind's rows in the bill menus, as its record (bills/<kind>/kind.json) gives them: the new bill
// (rights letter + 01) and the query (caption + 查询, letter + 20).
struct BillMenuRow {
    const char* menu;
    const char* newRow;
    const char* findRow;
    const char* caption;
    // One letter yields two rights in buildTable(): 'A' would give A01 for the new bill and A20
    // for the query.
    char rightsLetter;
    const char* library;
    // Chooses the sales pair of access codes instead of the general one, for both the new bill and
    // the query.
    bool salesCodes;
    // When set, the call for either command carries the session's application path.
    bool appPath;
};
// The included rows initialise this struct directly and have to be constant expressions, so a
// change to its fields must be matched in the include.
constexpr BillMenuRow kBillMenuRows[] = {
#include "kinds/menurows.inc"
};

// A bill kind's row in the layout designer's menu, from its record.
struct LayoutMenuRow {
    // Becomes the command name, so it has to be unique across the whole table: findCommand() stops
    // at the first match.
    const char* row;
    const char* caption;
    const char* method;
    int kind;
    const char* billName;
    const char* view;
    // Handed to the designer as strPre.
    const char* fieldLetter;
};
constexpr LayoutMenuRow kLayoutMenuRows[] = {
#include "kinds/layoutrows.inc"
};

// Entries keep the order in which they are appended. Each t.last() changes the entry added just
// before it, so nothing may be inserted between the two statements, or the shortcut, right or
// caption lands on another command.
QList<CommandSpec> buildTable() {
    const Guard R = Guard::Right;
    QList<CommandSpec> t;
    // 系统
    t << window("MenuSystem", "MenuUpdatePassword", "修改密码", Guard::None, "", "frmChangePassword");
    t << own("MenuSystem", "MenuFileExit", "退出", Guard::None);
    t.last().shortcut = QKeySequence(QStringLiteral("Ctrl+Q"));
    // 原材料管理, 产成品管理, 仓存管理: each bill kind's new bill and query, from its record
    for (const BillMenuRow& r : kBillMenuRows) {
        // The right is put together at run time while lib() takes a C string, so both entries are
        // added with an empty right that is filled in straight afterwards. Under Guard::Right an
        // entry left without it would be checked against an empty right.
        const QString right = QString(QLatin1Char(r.rightsLetter));
        t << lib(r.menu, r.newRow, r.caption, R, "", r.library, "newInfo",
                 r.salesCodes ? kSalesBillOpen : kBillOpen, r.appPath);
        t.last().right = right + QLatin1String("01");
        t << lib(r.menu, r.findRow, r.caption, R, "", r.library, "findInfo",
                 r.salesCodes ? kSalesBillQuery : kBillQuery, r.appPath);
        t.last().caption += QStringLiteral("查询");
        t.last().right = right + QLatin1String("20");
    }
    // 报表
    const char* Y = "VuskYCLReport";
    // Several method names exist in more than one report library, for example goodsDetailByItem
    // for both raw materials and products, so library and method identify a report only together.
    const char* S = "VuskReport";
    const char* K = "VuskYSKReport";
    t << lib("MenuReport", "MenuYCLItemInOutSum", "原材料收发单据汇总表", R, "R01", Y, "goodsBillInOutSum",
             kBillSummary);
    t << lib("MenuReport", "MenuInOutBillSum", "收发单据汇总表", R, "R09", S, "goodsBillInOutSum",
             kBillSummary);
    t << lib("MenuReport", "MenuYCLItemInOutDetail", "原材料收发明细表", R, "R02", Y, "goodsInOutDetail",
             kMovementDetail);
    t << lib("MenuReport", "MenuGoodsInOutDetail", "收发明细表", R, "R10", S, "goodsInOutDetail",
             kMovementDetail);
    // libraryCallFor() recognises inOutSumDate by its name and adds aviPath; a renamed method has
    // to be changed there as well.
    t << lib("MenuReport", "MenuYCLItemSum", "原材料收发存汇总表", R, "R03", Y, "inOutSumDate",
             kBalanceSummary);
    t << lib("MenuReport", "MenuInOutSumReport", "收发存汇总表", R, "R11", S, "inOutSumDate",
             kBalanceSummary);
    t << lib("MenuReport", "MenuYCLStockDeskTop", "原材料库存台账", R, "R04", Y, "goodsDetailByItem",
             kStockLedger);
    t << lib("MenuReport", "MenuGoodsItemInOutTZ", "库存台账", R, "R12", S, "goodsDetailByItem",
             kStockLedger);
    t << lib("MenuReport", "MeunCLReport", "班组产量汇总表", R, "R13", S, "report1", kSummaryReport);
    t << lib("MenuReport", "MenuYCLCGInSum", "原材料采购汇总表", R, "R05", Y, "report3", kSummaryReport);
    t << lib("MenuReport", "MenuCGPurSum", "采购订单汇总表", R, "R07", Y, "report6", kSummaryReport);
    t << lib("MenuReport", "MenuItemPurSum", "入库汇总表", R, "R05", S, "report3", kSummaryReport);
    t << lib("MenuReport", "MenuYCLLL", "原材料生产领料汇总表", R, "R06", Y, "report5", kSummaryReport);
    t << lib("MenuReport", "MenuSCItemSum", "销售汇总表", R, "R14", S, "report5", kSummaryReport);
    t << lib("MenuReport", "MenuCustomerMoney", "客户应收款报表", R, "R15", K, "order5", nullptr);
    t << lib("MenuReport", "MenuCustomerWL", "客户往来账", R, "R16", K, "custWL", kAccountReport);
    // Shares R15 with the receivables report above, so one grant opens both; the two payables
    // reports share R17 in the same way.
    t << lib("MenuReport", "MenuCustFind1", "客户应收款(时间段)", R, "R15", K, "custFind1", kAccountReport);
    t << lib("MenuReport", "MenuSupplyMoney", "供应商应付款报表", R, "R17", K, "order6", nullptr);
    t << lib("MenuReport", "MenuSupplyWL", "供应商往来账", R, "R18", K, "suppWL", kAccountReport);
    t << lib("MenuReport", "MenuSuppFind1", "供应商应付款(时间段)", R, "R17", K, "suppFind1", kAccountReport);
    t << lib("MenuReport", "MenuTimeStock", "地板即时库存", R, "R07", S, "timeStock", nullptr);
    t << lib("MenuReport", "MenuYCLTimeStock", "原材料即时库存", R, "R08", Y, "timeStockYCL", nullptr);
    // Open to administrators only, and a refusal is explained by a message. The library name also
    // makes libraryCallFor() add the connection string and message title.
    t << lib("MenuReport", "MenuSelfReport", "自定义报表", Guard::AdminReport, "", "VuskSelfReport",
             "selfReport", kUserReportManager, true);
    t << window("MenuReport", "MenuReportHigh", "决策分析报表", R, "R19", "frmReportHigh");
    // 基础资料
    t << baseData("MenuItem", "物料", "Y320", 3);
    t.last().shortcut = QKeySequence(QStringLiteral("Ctrl+W"));
    // The right is built from the class id: Y, the id, then 20, so class 1 needs Y120 and class 10
    // needs Y1020. A new class should keep the id and the right in step.
    t << baseData("MenuCustomer", "客户", "Y120", 1);
    t << baseData("MenuSupply", "供应商", "Y220", 2);
    t << baseData("MenuStockPlace", "仓库", "Y420", 4);
    t << baseData("MenuEmper", "职员", "Y920", 9);
    t << baseData("MenuDepartment", "部门", "Y520", 5);
    t << baseData("MenuKW", "库位", "Y1020", 10);
    t << baseData("MenuSB", "色别", "Y1120", 11);
    t << baseData("MenuWater", "水份", "Y1220", 12);
    t << baseData("MenuLevel", "等级", "Y1320", 13);
    t << lib("MenuBase", "MenuOtherJCZL", "其它资料", R, "Z20", "OtherDataPicker", "showOtherData",
             kOtherData);
    // Units have no right of their own: whoever may open 物料 (Y320) may open them too.
    t << lib("MenuBase", "MenuMeasureUnit", "计量单位", R, "Y320", "MeasureUnitPicker", "showUnits",
             kMeasureUnit);
    // 系统设置 (the opening balances are guarded by W11)
    t << own("MenuSetup", "MenuCustInit", "应收款初始值", R, "W11");
    t << own("MenuSetup", "MenuSuppInit", "应付款初始值", R, "W11");
    // Entries made with own() in this menu name no library, so choosing one has to be handled by
    // name outside dispatchLibrary(); those made with window() go through the registry.
    t << own("MenuSetup", "MenuStockInfo", "账套参数设置", R, "W01");
    t << window("MenuSetup", "MenuEntryVisibleC", "单据查询条件设置", Guard::AdminSetup, "",
                "frmEntryVisibleC");
    // AdminQuiet turns other users away without a message, unlike the AdminSetup entries around
    // it.
    t << window("MenuSetup", "MenuUserPrivillenge", "用户及权限管理", Guard::AdminQuiet, "", "frmUser");
    t << own("MenuSetup", "MenuCloseStock", "期末结账", R, "W02");
    t << own("MenuSetup", "MenuUnCloseStock", "期末反结账", R, "W03");
    t << window("MenuSetup", "MenuBillModule", "单据打印格式设计", R, "W04", "frmBillPrint");
    t << window("MenuSetup", "MenuReportPrint", "报表打印模板设计", R, "W05", "frmBillPrintA");
    t << window("MenuSetup", "MenuReportPrintD", "报表打印模板设计(原材料)", R, "W06", "frmBillPrintD");
    // this month's unaudited stock bills, with a right of their own
    t << window("MenuSetup", "MenuUnCheckBill", "本月未审核的单据", R, "W12", "frmUnCheckBill");
    t << own("MenuSetup", "MenuBillNoManage", "单据编号名称管理", R, "W07");
    t << own("MenuSetup", "MenuLossBillNoSetup", "断号设置", R, "W08");
    t << own("MenuSetup", "MenuAdjustTimeStock", "调整即时库存", R, "W09");
    t << own("MenuSetup", "MenuJQPJCalCB", "加权平均法计算出库成本", R, "W10");
    t << window("MenuSetup", "MenuBillItemSetup", "设置单据项目", Guard::AdminSetup, "", "frmEntryVisible");
    // 自定义及数据导入导出 (the menu is shown to administrators only)
    for (const LayoutMenuRow& r : kLayoutMenuRows)
        t << layout(r.row, r.caption, r.method, r.kind, r.billName, r.view, r.fieldLetter);
    // Guard::None lets passGuard() accept this entry and the ones below unconditionally; the
    // restriction lies in who is shown the menu.
    t << lib("MenuHigher", "MenuResultSelf", "单据结果窗体自定义", Guard::None, "", "VuskSetup", "selfResult",
             kResultSetup);
    t << lib("MenuHigher", "MenuBasicSelfSetup", "基础资料结果窗体自定义", Guard::None, "", "VuskSetup",
             "selfResult1", kResultSetup);
    t << lib("MenuHigher", "MenuHSXMSelf", "基础资料自定义", Guard::None, "", "BaseDataCustomizer",
             "showCustomizer", kBaseDataClass);
    t << lib("MenuHigher", "MenuBasicItemSelf", "基础数据导入导出", Guard::None, "", "VuskSetup",
             "imExportData", kImportExport);
    // 帮助
    t << window("MenuHelp", "MenuHelpAbout", "关于", Guard::None, "", "frmAbout");
    t.last().shortcut = QKeySequence(QStringLiteral("Ctrl+A"));
    return t;
}

}  // namespace

const QList<MenuSpec>& menuTable() {
    // The names are the keys that command entries carry in their menu field, so renaming one means
    // changing the factories and rows that use it. Built on the first call and shared from then
    // on.
    static const QList<MenuSpec> m = {
        {QStringLiteral("MenuSystem"), QStringLiteral("系统(&S)")},
        {QStringLiteral("MenuYCL"), QStringLiteral("原材料管理(&Y)")},
        {QStringLiteral("MenuCCP"), QStringLiteral("产成品管理(&X)")},
        {QStringLiteral("MenuStock"), QStringLiteral("仓存管理(&S)")},
        {QStringLiteral("MenuReport"), QStringLiteral("报表(&R)")},
        {QStringLiteral("MenuBase"), QStringLiteral("基础资料(&B)")},
        {QStringLiteral("MenuSetup"), QStringLiteral("系统设置(&S)")},
        {QStringLiteral("MenuHigher"), QStringLiteral("自定义及数据导入导出(&H)")},
        {QStringLiteral("MenuHelp"), QStringLiteral("帮助(&H)")},
    };
    return m;
}

const QList<CommandSpec>& commandTable() {
    // Built on the first call and not changed afterwards, which is why findCommand() can return
    // pointers into it that stay valid while the program runs.
    static const QList<CommandSpec> t = buildTable();
    return t;
}

// A linear, case-sensitive search. It returns null for an unknown name, so test the result before
// use.
const CommandSpec* findCommand(const QString& name) {
    for (const CommandSpec& c : commandTable())
        if (c.name == name) return &c;
    return nullptr;
}

// Can open a message box for the AdminSetup and AdminReport guards. Call it when the user runs a
// command, not to decide whether a menu entry is shown or enabled.
bool passGuard(const CommandSpec& c) {
    switch (c.guard) {
        case Guard::None:
            return true;
        case Guard::Right:
            return kv::isHaveRight(c.right);
        case Guard::AdminQuiet:
            return kv::session().isAdmin;
        case Guard::AdminSetup:
            if (kv::session().isAdmin) return true;
            kv::msgBox(QStringLiteral("请用系统管理员用户登陆进行设置!"), QMessageBox::Warning);
            return false;
        case Guard::AdminReport:
            if (kv::session().isAdmin) return true;
            kv::msgBox(QStringLiteral("请用系统管理员身份登陆!"), QMessageBox::Warning);
            return false;
    }
    // Reached only by a value outside the enum, which is refused.
    return false;
}

bool isAvailable(const CommandSpec& c) {
    // Says whether the command can be carried out, not whether the user may run it; rights are
    // left to passGuard().
    return c.library.isEmpty() || LibraryRegistry::has(c.library, c.method);
}

LibraryCall libraryCallFor(const CommandSpec& c, QWidget* parent) {
    const kv::Session& s = kv::session();
    LibraryCall call;
    call.library = c.library;
    call.method = c.method;
    call.accessCode = c.accessCode;
    call.parent = parent;
    // Works on a copy, so the session values inserted below never reach the shared table and a
    // later call picks up the session as it is then.
    call.args = c.args;
    if (c.appPath) call.appPath = s.appPath;
    // Tested by method alone, so the raw material and the product balance summary both get the
    // path.
    if (c.method == QLatin1String("inOutSumDate"))
        call.args.insert(QStringLiteral("aviPath"), s.appPath + QStringLiteral("/book.avi"));
    if (c.library == QLatin1String("BaseDataPicker") || c.library == QLatin1String("OtherDataPicker") ||
        c.library == QLatin1String("BaseDataCustomizer") || c.library == QLatin1String("VuskSelfReport"))
        call.args.insert(QStringLiteral("connectionString"), s.connectionString);
    if (c.library == QLatin1String("VuskSelfReport")) {
        call.args.insert(QStringLiteral("msgTitle"), s.msgTitle);
        // Set whatever the entry's appPath flag says, so this library gets the path in every case.
        call.appPath = s.appPath;
    }
    return call;
}

bool dispatchLibrary(const CommandSpec& c, QWidget* parent) {
    // The library test comes first, so a command without one is turned down before its guard can
    // show a message. False can therefore mean no library, no right or a failed call, and the
    // caller cannot tell which.
    if (c.library.isEmpty() || !passGuard(c)) return false;
    return LibraryRegistry::call(libraryCallFor(c, parent));
}

bool runUserReport(int reportNo, const QString& reportName, QWidget* parent) {
    // Each report has a right of its own, made from its number: report 7 needs RSelf7. The numbers
    // are known only at run time, so these reports have no entry in the command table and are
    // checked here instead of in passGuard().
    if (!kv::isHaveRight(QStringLiteral("RSelf%1").arg(reportNo))) return false;
    const kv::Session& s = kv::session();
    LibraryCall call;
    call.library = QStringLiteral("VuskSelfReport");
    call.method = QStringLiteral("exeSelfReport");
    call.accessCode = QString::fromLatin1(access::kUserReportRun);
    call.appPath = s.appPath;
    call.parent = parent;
    // This call does not pass through libraryCallFor(), so the connection string and title it adds
    // for the same library are repeated here; keep the two places in step.
    call.args = {{QStringLiteral("reportNo"), reportNo},
                 {QStringLiteral("reportName"), reportName},
                 {QStringLiteral("connectionString"), s.connectionString},
                 {QStringLiteral("msgTitle"), s.msgTitle}};
    return LibraryRegistry::call(call);
}

}  // namespace vusk
