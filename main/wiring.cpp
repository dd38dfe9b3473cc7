/*
 * Connects the names by which the program calls its libraries and windows with the code that
 * serves them. Each registration stores a handler under a library and a method name; when the
 * entry is called, the handler gets a LibraryCall, builds a fresh dialog or entry class, copies
 * the arguments it needs out of the call and runs it. The templates and helpers cover entries of
 * the same shape, and wireMainProgram runs them all, besides registering the stock procedures and
 * setting the factory for the launch pad.
 */
#include "main/wiring.h"

#include "basedata/window/basedatapicker.h"
#include "basedata/window/otherdatapicker.h"
#include "basedata/window/unitwindow.h"
#include "bills/amountadjust/clsamount.h"
#include "bills/deliverynotice/clsnotice.h"
#include "bills/finishedreceipt/clsin.h"
#include "bills/framework/billkind.h"
#include "bills/moneyreceipt/clssk.h"
#include "bills/otherissue/clsotherout.h"
#include "bills/otherreceipt/clsotherin.h"
#include "bills/payment/clsfk.h"
#include "bills/purchaseorder/clsorder.h"
#include "bills/purchasereceipt/clscgin.h"
#include "bills/requisition/clsllout.h"
#include "bills/salesinvoice/clsfp.h"
#include "bills/salesissue/clsscout.h"
#include "bills/salesorder/clssaleorder.h"
#include "bills/stocktaking/clspd.h"
#include "bills/transfer/clsmove.h"
#include "common/stock/stockprocs.h"
#include "main/printing/templatelistwindow.h"
#include "main/session/mdimain.h"
#include "main/session/passwordchange.h"
#include "main/session/peruserwindows.h"
#include "main/session/useradminwindow.h"
#include "main/shell/frmmain.h"
#include "main/shell/libraryregistry.h"
#include "main/viewer/frmuncheckbill.h"
#include "reports/decision/frmreporthigh.h"
#include "reports/rawmaterial/clsyclreport.h"
#include "reports/selfreport/clsselfreport.h"
#include "reports/stock/clsreport.h"
#include "reports/trade/tradeentry.h"
#include "setup/clsostrelsetup.h"

namespace vusk {

namespace {

// For dialogs that need nothing but a parent. The dialog lives on the stack of the handler: exec()
// blocks until it is closed and then it is destroyed, so nothing carries over to the next opening.
template <typename Dialog>
void addWindow(const char* form) {
    LibraryRegistry::add(QStringLiteral("Vusk"), QString::fromLatin1(form), [](const LibraryCall& c) {
        Dialog d(c.parent);
        d.exec();
    });
}

// Arguments are fetched by name and converted from variants, so a missing or misspelt key shows up
// as 0 or an empty string instead of an error. The keys here must match those the callers fill in.
void registerBaseData() {
    LibraryRegistry::add(QStringLiteral("BaseDataPicker"), QStringLiteral("showBaseData"),
                         [](const LibraryCall& c) {
                             kv::basedata::BaseDataPicker picker;
                             picker.showBaseData(c.args.value(QStringLiteral("classId")).toInt(),
                                                 c.args.value(QStringLiteral("keyField")).toString(),
                                                 c.args.value(QStringLiteral("typedText")).toString(),
                                                 c.args.value(QStringLiteral("connectionString")).toString(),
                                                 c.args.value(QStringLiteral("mode")).toInt(), c.accessCode);
                         });
    LibraryRegistry::add(
        QStringLiteral("OtherDataPicker"), QStringLiteral("showOtherData"), [](const LibraryCall& c) {
            kv::basedata::OtherDataPicker picker;
            picker.showOtherData(c.args.value(QStringLiteral("connectionString")).toString(), c.accessCode);
        });
    LibraryRegistry::add(
        QStringLiteral("MeasureUnitPicker"), QStringLiteral("showUnits"), [](const LibraryCall& c) {
            kv::basedata::MeasureUnitPicker picker;
            picker.showUnits(c.args.value(QStringLiteral("connectionString")).toString(), c.accessCode);
        });
    LibraryRegistry::add(
        QStringLiteral("BaseDataCustomizer"), QStringLiteral("showCustomizer"), [](const LibraryCall& c) {
            kv::basedata::BaseDataCustomizer customizer;
            // Unlike the pickers, the customizer takes its connection string as a member, so it
            // has to be set before showCustomizer.
            customizer.ConnectionString = c.args.value(QStringLiteral("connectionString")).toString();
            customizer.showCustomizer(c.accessCode);
        });
}

// A bill kind's entry points, under the library its record names: a new bill and the query, each
// through a fresh entry class.
template <typename EntryClass>
void registerBillLibrary(int kind) {
    // `kind` must have a record, as the pointer is used at once. Taking the name from the record
    // keeps it in one place: renaming the library there moves both entries.
    const QString library = bills::billKind(kind)->library;
    LibraryRegistry::add(library, QStringLiteral("newInfo"), [](const LibraryCall& c) {
        // The entry methods receive only the access code, so the application path is set on the
        // object first. The handler captures nothing: the entry class is fixed by the template,
        // one pair of handlers for each instantiation.
        EntryClass lib;
        lib.strAppPath = c.appPath;
        lib.newInfo(c.accessCode);
    });
    LibraryRegistry::add(library, QStringLiteral("findInfo"), [](const LibraryCall& c) {
        EntryClass lib;
        lib.strAppPath = c.appPath;
        lib.findInfo(c.accessCode);
    });
}

// A layout designer method: the kind, its caption, its view and the field letter come as arguments.
using DesignerMethod = bool (vusksetup::clsOSTRELSetup::*)(int, const QString&, const QString&,
                                                           const QString&, const QString&);

// The pointer to member lets methods with the same five parameters share one handler. A method
// with another signature does not fit and needs its own registration.
void registerDesigner(const char* method, DesignerMethod fn) {
    // `fn` is captured by value, because the handler runs long after this function has returned.
    LibraryRegistry::add(QStringLiteral("VuskSetup"), QString::fromLatin1(method),
                         [fn](const LibraryCall& c) {
                             vusksetup::clsOSTRELSetup lib;
                             (lib.*fn)(c.args.value(QStringLiteral("intTypeId")).toInt(),
                                       c.args.value(QStringLiteral("strBillName")).toString(),
                                       c.args.value(QStringLiteral("strViewName")).toString(),
                                       c.args.value(QStringLiteral("strPre")).toString(), c.accessCode);
                         });
}

// The five selfBill methods differ only in the method called; the other three take just the access
// code and are therefore added one by one.
void registerSetup() {
    registerDesigner("selfBill", &vusksetup::clsOSTRELSetup::selfBill);
    registerDesigner("selfBillD", &vusksetup::clsOSTRELSetup::selfBillD);
    registerDesigner("selfBillP", &vusksetup::clsOSTRELSetup::selfBillP);
    registerDesigner("selfBillFP", &vusksetup::clsOSTRELSetup::selfBillFP);
    registerDesigner("selfBillQ", &vusksetup::clsOSTRELSetup::selfBillQ);
    LibraryRegistry::add(QStringLiteral("VuskSetup"), QStringLiteral("imExportData"),
                         [](const LibraryCall& c) {
                             vusksetup::clsOSTRELSetup lib;
                             lib.imExportData(c.accessCode);
                         });
    LibraryRegistry::add(QStringLiteral("VuskSetup"), QStringLiteral("selfResult"), [](const LibraryCall& c) {
        vusksetup::clsOSTRELSetup lib;
        lib.selfResult(c.accessCode);
    });
    LibraryRegistry::add(QStringLiteral("VuskSetup"), QStringLiteral("selfResult1"),
                         [](const LibraryCall& c) {
                             vusksetup::clsOSTRELSetup lib;
                             lib.selfResult1(c.accessCode);
                         });
}

// A report library's entry points: the methods whose windows this build carries, each through a
// fresh entry class.
template <typename EntryClass>
void registerReportLibrary(const char* library) {
    // The entry class itself says which methods it can open, so a report added to that list is
    // registered without a change here.
    for (const QString& method : EntryClass::methodsWithWindows())
        LibraryRegistry::add(QString::fromLatin1(library), method, [method](const LibraryCall& c) {
            // One handler body serves all methods of the library: the captured copy of the name
            // tells call() which one is meant. The arguments are passed on whole, and reading them
            // is left to the entry class.
            EntryClass lib;
            lib.parent = c.parent;
            lib.call(method, c.accessCode, c.args);
        });
}

// The user-defined reports: the report list; the caller passes connection string, title and folder.
void registerSelfReport() {
    LibraryRegistry::add(
        QStringLiteral("VuskSelfReport"), QStringLiteral("selfReport"), [](const LibraryCall& c) {
            selfreport::clsSelfReport lib;
            lib.parent = c.parent;
            lib.selfReport(c.args.value(QStringLiteral("connectionString")).toString(),
                           c.args.value(QStringLiteral("msgTitle")).toString(), c.accessCode, c.appPath);
        });
    // Takes the same values as selfReport, followed by the number and name of one report.
    LibraryRegistry::add(
        QStringLiteral("VuskSelfReport"), QStringLiteral("exeSelfReport"), [](const LibraryCall& c) {
            selfreport::clsSelfReport lib;
            lib.parent = c.parent;
            lib.exeSelfReport(c.args.value(QStringLiteral("connectionString")).toString(),
                              c.args.value(QStringLiteral("msgTitle")).toString(), c.accessCode, c.appPath,
                              c.args.value(QStringLiteral("reportNo")).toInt(),
                              c.args.value(QStringLiteral("reportName")).toString());
        });
}

}  // namespace

// Only the handlers are stored here; the dialogs and entry classes they use are created when an
// entry is called, so this can run before any window exists.
void wireMainProgram() {
    kv::registerStockProcedures();
    addWindow<ChangePasswordDialog>("frmChangePassword");
    addWindow<UserAdminWindow>("frmUser");
    addWindow<EntryVisibleWindow>("frmEntryVisible");
    addWindow<FindSeekWindow>("frmEntryVisibleC");
    addWindow<AboutBox>("frmAbout");
    // Goes through the class's own run() instead of addWindow, which leaves the way it is shown to
    // that class.
    LibraryRegistry::add(QStringLiteral("Vusk"), QStringLiteral("frmReportHigh"),
                         [](const LibraryCall& c) { decision::FrmReportHigh::run(c.parent); });
    registerPrintingWindows();
    // Registered beside its window instead of through addWindow, whose exec() would make the list
    // modal; it is meant to stay open modeless.
    registerUnCheckBillWindow();
    registerBaseData();
    // which entry class serves each kind: the one thing about a kind that only code can say
    registerBillLibrary<cgin::clsCGIn>(bills::kPurchaseReceipt);
    // The namespace matters: clsCGIn exists in cgin, purorder and finishedreceipt, and clsMoney in
    // sk and fk. A mix-up still compiles but puts the wrong entry class behind the kind's library.
    registerBillLibrary<purorder::clsCGIn>(bills::kPurchaseOrder);
    registerBillLibrary<sk::clsMoney>(bills::kMoneyReceipt);
    registerBillLibrary<fk::clsMoney>(bills::kPayment);
    registerBillLibrary<salesissue::clsSCOut>(bills::kSalesIssue);
    registerBillLibrary<salesorder::clsOrder>(bills::kSalesOrder);
    registerBillLibrary<deliverynotice::clsNotice>(bills::kDeliveryNotice);
    registerBillLibrary<otherissue::clsOtherOut>(bills::kOtherIssue);
    registerBillLibrary<requisition::clsLLOut>(bills::kRequisition);
    registerBillLibrary<transfer::clsMove>(bills::kTransfer);
    registerBillLibrary<amountadjust::clsAmount>(bills::kAmountAdjust);
    registerBillLibrary<salesinvoice::clsFP>(bills::kSalesInvoice);
    registerBillLibrary<finishedreceipt::clsCGIn>(bills::kFinishedReceipt);
    registerBillLibrary<otherreceipt::clsOtherIn>(bills::kOtherReceipt);
    registerBillLibrary<stocktaking::clsPD>(bills::kStocktaking);
    registerSetup();
    // The report libraries have no kind record, so their names are given here as literals. Their
    // entry classes are all called clsReport and again differ only by namespace.
    registerReportLibrary<stockreport::clsReport>("VuskReport");
    registerSelfReport();
    registerReportLibrary<yclreport::clsReport>("VuskYCLReport");
    registerReportLibrary<tradereport::clsReport>("VuskYSKReport");
    // A factory instead of a finished pad, because the frame it belongs to is only known when the
    // factory is called.
    MdiMain::setLaunchPadFactory([](MdiMain* frame) {
        auto* pad = new FrmMain(frame);
        // Leaving the launch pad closes the whole frame. It goes through QWidget::close, so the
        // frame still receives its close event and can do its own work or refuse.
        QObject::connect(pad, &FrmMain::exitRequested, frame, &QWidget::close);
        return pad;
    });
}

}  // namespace vusk
