/*
 * Runs the program's real wiring and then asks the registry for a written-out list of library and
 * method names. No handler is called, so no window opens.
 */
#include "main/wiring.h"

#include <gtest/gtest.h>

#include "common/testsupport/kvtest.h"
#include "main/shell/libraryregistry.h"

// Every launch-pad entry whose library this program links must be reachable; a missing
// registration would leave the entry disabled.
TEST(Wiring, EveryLinkedLibraryIsRegistered) {
    // Cleared first, so that an entry left over from another test in the same process cannot hide
    // a missing one.
    vusk::LibraryRegistry::clear();
    vusk::wireMainProgram();
    // Spelled out by hand instead of being derived from the bill kinds, so a library name changed
    // in a kind's record is noticed here as well. The 15 bill libraries take two entries each,
    // newInfo and findInfo, 30 in all. A new entry point needs a new line, since a registration
    // absent from this list goes unnoticed.
    const std::pair<const char*, const char*> entries[] = {
        {"VuskCGIn", "newInfo"},
        {"VuskCGIn", "findInfo"},
        {"VuskOrder", "newInfo"},
        {"VuskOrder", "findInfo"},
        {"VuskSK", "newInfo"},
        {"VuskSK", "findInfo"},
        {"VuskFK", "newInfo"},
        {"VuskFK", "findInfo"},
        {"VuskOut", "newInfo"},
        {"VuskOut", "findInfo"},
        {"VuskSaleOrder", "newInfo"},
        {"VuskSaleOrder", "findInfo"},
        {"VuskSaleNotice", "newInfo"},
        {"VuskSaleNotice", "findInfo"},
        {"VuskOtherOut", "newInfo"},
        {"VuskOtherOut", "findInfo"},
        {"VuskLLOut", "newInfo"},
        {"VuskLLOut", "findInfo"},
        {"VuskMove", "newInfo"},
        {"VuskMove", "findInfo"},
        {"VuskAmount", "newInfo"},
        {"VuskAmount", "findInfo"},
        {"VuskSaleFP", "newInfo"},
        {"VuskSaleFP", "findInfo"},
        {"VuskIn", "newInfo"},
        {"VuskIn", "findInfo"},
        {"VuskOtherIn", "newInfo"},
        {"VuskOtherIn", "findInfo"},
        {"VuskPD", "newInfo"},
        {"VuskPD", "findInfo"},
        {"VuskReport", "timeStock"},
        {"VuskReport", "timeStockYCL"},
        {"VuskReport", "inOutSumDate"},
        {"VuskSelfReport", "selfReport"},
        {"VuskSelfReport", "exeSelfReport"},
        {"VuskYCLReport", "timeStockYCL"},
        {"VuskYCLReport", "inOutSum"},
        {"VuskYCLReport", "inOutSumDate"},
        {"VuskYCLReport", "goodsInOutDetail"},
        {"VuskYCLReport", "goodsDetailByItem"},
        {"BaseDataPicker", "showBaseData"},
        {"OtherDataPicker", "showOtherData"},
        {"BaseDataCustomizer", "showCustomizer"},
        {"MeasureUnitPicker", "showUnits"},
        {"VuskSetup", "imExportData"},
        {"VuskSetup", "selfResult"},
        {"VuskSetup", "selfResult1"},
        {"VuskSetup", "selfBill"},
        {"VuskSetup", "selfBillD"},
        {"VuskSetup", "selfBillP"},
        {"VuskSetup", "selfBillFP"},
        {"VuskSetup", "selfBillQ"},
        {"Vusk", "frmUser"},
        {"Vusk", "frmChangePassword"},
        {"Vusk", "frmEntryVisible"},
        {"Vusk", "frmEntryVisibleC"},
        {"Vusk", "frmAbout"},
        {"Vusk", "frmBillPrint"},
        {"Vusk", "frmBillPrintA"},
        {"Vusk", "frmBillPrintD"},
        {"Vusk", "frmUnCheckBill"},
        {"Vusk", "frmReportHigh"},
    };
    // EXPECT lets the loop go on after a miss, so one run names all missing entries, each printed
    // as library.method.
    for (const auto& [library, method] : entries)
        EXPECT_TRUE(vusk::LibraryRegistry::has(QString::fromLatin1(library), QString::fromLatin1(method)))
            << library << "." << method;
}
