/*
 * Puts the library of one bill kind behind a public class and opens its bill windows. The
 * constructor hands the library an opener that carries the setup, so its requests for a window end
 * in openBillWindowWith. The new, order and find operations first push the public fields into the
 * library with sync, and the two pickers copy the return strings back with takeResults.
 */
#include "bills/framework/window/billentry.h"

#include "bills/framework/window/billwindow.h"

namespace bills {

std::function<void(BillWindow&)>& BillEntryClass::windowHook() {
    static std::function<void(BillWindow&)> hook;
    return hook;
}

void openBillWindowWith(LibrarySettings& s, const BillWindowRequest& r, QWidget* parent,
                        const BillEntryClass::WindowSetup& setup) {
    // With a hook set, even a request that is not modal gets a window on the stack: the hook runs
    // in place of exec(), and the window is gone when this returns.
    if (r.modal || BillEntryClass::windowHook()) {
        BillWindow w(s, parent);
        if (!w.layoutLoaded()) return;  // its error is shown; no window without its layout
        if (setup) setup(w, s);
        w.open(r);
        if (BillEntryClass::windowHook())
            BillEntryClass::windowHook()(w);
        else
            w.exec();
        return;
    }
    auto* w = new BillWindow(s, parent);
    if (!w->layoutLoaded()) {
        delete w;
        return;
    }
    // The setup runs before open(), so a library's additions are in place when the request is
    // handled.
    if (setup) setup(*w, s);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->open(r);
    w->show();
}

BillEntryClass::BillEntryClass(int kind, kv::Database* db, WindowSetup setup)
    : lib_(std::make_unique<BillLibrary>(*billKind(kind), db)) {
    // The setup is captured by value, since windows are opened long after the constructor's
    // argument is gone.
    lib_->setBillWindowOpener([setup](LibrarySettings& s, const BillWindowRequest& r, QWidget* parent) {
        openBillWindowWith(s, r, parent, setup);
    });
}

BillEntryClass::~BillEntryClass() = default;

void BillEntryClass::sync() {
    lib_->billName = billName;
    lib_->strAppPath = strAppPath;
    lib_->UserRight = UserRight;
}

void BillEntryClass::takeResults() {
    ReturnString = lib_->ReturnString;
    ReturnString1 = lib_->ReturnString1;
}

bool BillEntryClass::newInfo(const QString& strSerialNo) {
    sync();
    return lib_->newInfo(strSerialNo);
}

bool BillEntryClass::downFromOrder(const QString& strInterIds) {
    sync();
    return lib_->downFromOrder(strInterIds);
}

bool BillEntryClass::findInfo(const QString& strSerialNo) {
    sync();
    return lib_->findInfo(strSerialNo);
}

bool BillEntryClass::findInfo1(const QString& strSerialNo, const QString& strSql) {
    sync();
    // a picker that does not run leaves the caller's strings as they were
    lib_->ReturnString = ReturnString;
    lib_->ReturnString1 = ReturnString1;
    const bool r = lib_->findInfo1(strSerialNo, strSql);
    takeResults();
    return r;
}

QString BillEntryClass::findInfo2(const QString& strSql) {
    sync();
    const QString r = lib_->findInfo2(strSql);
    takeResults();
    return r;
}

}  // namespace bills
