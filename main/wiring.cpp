#include "wiring.h"

#include "basedatapicker.h"
#include "clsamount.h"
#include "clscgin.h"
#include "clsfk.h"
#include "clsfp.h"
#include "clsin.h"
#include "clsllout.h"
#include "clsmove.h"
#include "clsnotice.h"
#include "clsorder.h"
#include "clsostrelsetup.h"
#include "clsotherin.h"
#include "clsotherout.h"
#include "clspd.h"
#include "clsreport.h"
#include "clssaleorder.h"
#include "clsscout.h"
#include "clsselfreport.h"
#include "clssk.h"
#include "clsyclreport.h"
#include "frmmain.h"
#include "frmreporthigh.h"
#include "frmuncheckbill.h"
#include "libraryregistry.h"
#include "mdimain.h"
#include "otherdatapicker.h"
#include "passwordchange.h"
#include "peruserwindows.h"
#include "stockprocs.h"
#include "templatelistwindow.h"
#include "tradeentry.h"
#include "unitwindow.h"
#include "useradminwindow.h"

namespace vusk {

namespace {

template <typename Dialog>
void addWindow(const char* form) {
    LibraryRegistry::add(QStringLiteral("Vusk"), QString::fromLatin1(form), [](const LibraryCall& c) {
        Dialog d(c.parent);
        d.exec();
    });
}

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
            customizer.ConnectionString = c.args.value(QStringLiteral("connectionString")).toString();
            customizer.showCustomizer(c.accessCode);
        });
}

// A bill library's entry points: a new bill and the query, each through a fresh entry class.
template <typename EntryClass>
void registerBillLibrary(const char* library) {
    LibraryRegistry::add(QString::fromLatin1(library), QStringLiteral("newInfo"), [](const LibraryCall& c) {
        EntryClass lib;
        lib.strAppPath = c.appPath;
        lib.newInfo(c.accessCode);
    });
    LibraryRegistry::add(QString::fromLatin1(library), QStringLiteral("findInfo"), [](const LibraryCall& c) {
        EntryClass lib;
        lib.strAppPath = c.appPath;
        lib.findInfo(c.accessCode);
    });
}

// A layout designer method: the kind, its caption, its view and the field letter come as arguments.
using DesignerMethod = bool (vusksetup::clsOSTRELSetup::*)(int, const QString&, const QString&,
                                                           const QString&, const QString&);

void registerDesigner(const char* method, DesignerMethod fn) {
    LibraryRegistry::add(QStringLiteral("VuskSetup"), QString::fromLatin1(method),
                         [fn](const LibraryCall& c) {
                             vusksetup::clsOSTRELSetup lib;
                             (lib.*fn)(c.args.value(QStringLiteral("intTypeId")).toInt(),
                                       c.args.value(QStringLiteral("strBillName")).toString(),
                                       c.args.value(QStringLiteral("strViewName")).toString(),
                                       c.args.value(QStringLiteral("strPre")).toString(), c.accessCode);
                         });
}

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

// The stock report library: the methods whose windows this build carries.
void registerStockReports() {
    for (const QString& method : stockreport::clsReport::methodsWithWindows())
        LibraryRegistry::add(QStringLiteral("VuskReport"), method, [method](const LibraryCall& c) {
            stockreport::clsReport lib;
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

// The raw-material report library: the methods whose windows this build carries.
void registerRawMaterialReports() {
    for (const QString& method : yclreport::clsReport::methodsWithWindows())
        LibraryRegistry::add(QStringLiteral("VuskYCLReport"), method, [method](const LibraryCall& c) {
            yclreport::clsReport lib;
            lib.parent = c.parent;
            lib.call(method, c.accessCode, c.args);
        });
}

// The trade report library: the methods whose windows this build carries.
void registerTradeReports() {
    for (const QString& method : tradereport::clsReport::methodsWithWindows())
        LibraryRegistry::add(QStringLiteral("VuskYSKReport"), method, [method](const LibraryCall& c) {
            tradereport::clsReport lib;
            lib.parent = c.parent;
            lib.call(method, c.accessCode, c.args);
        });
}

}  // namespace

void wireMainProgram() {
    kv::registerStockProcedures();
    addWindow<ChangePasswordDialog>("frmChangePassword");
    addWindow<UserAdminWindow>("frmUser");
    addWindow<EntryVisibleWindow>("frmEntryVisible");
    addWindow<FindSeekWindow>("frmEntryVisibleC");
    addWindow<AboutBox>("frmAbout");
    LibraryRegistry::add(QStringLiteral("Vusk"), QStringLiteral("frmReportHigh"),
                         [](const LibraryCall& c) { decision::FrmReportHigh::run(c.parent); });
    registerPrintingWindows();
    registerUnCheckBillWindow();
    registerBaseData();
    registerBillLibrary<cgin::clsCGIn>("VuskCGIn");
    registerBillLibrary<purorder::clsCGIn>("VuskOrder");
    registerBillLibrary<sk::clsMoney>("VuskSK");
    registerBillLibrary<fk::clsMoney>("VuskFK");
    registerBillLibrary<salesissue::clsSCOut>("VuskOut");
    registerBillLibrary<salesorder::clsOrder>("VuskSaleOrder");
    registerBillLibrary<deliverynotice::clsNotice>("VuskSaleNotice");
    registerBillLibrary<otherissue::clsOtherOut>("VuskOtherOut");
    registerBillLibrary<requisition::clsLLOut>("VuskLLOut");
    registerBillLibrary<transfer::clsMove>("VuskMove");
    registerBillLibrary<amountadjust::clsAmount>("VuskAmount");
    registerBillLibrary<salesinvoice::clsFP>("VuskSaleFP");
    registerBillLibrary<finishedreceipt::clsCGIn>("VuskIn");
    registerBillLibrary<otherreceipt::clsOtherIn>("VuskOtherIn");
    registerBillLibrary<stocktaking::clsPD>("VuskPD");
    registerSetup();
    registerStockReports();
    registerSelfReport();
    registerRawMaterialReports();
    registerTradeReports();
    MdiMain::setLaunchPadFactory([](MdiMain* frame) {
        auto* pad = new FrmMain(frame);
        QObject::connect(pad, &FrmMain::exitRequested, frame, &QWidget::close);
        return pad;
    });
}

}  // namespace vusk
