#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "bills/framework/window/billlibrary.h"

class QWidget;

namespace bills {

class BillWindow;

// The one public class of a bill library: the framework's library for a kind, opening the kind's
// bill window. A library derives from it and adds what its window carries of its own.
class BillEntryClass {
public:
    // Called with every bill window this library opens, before it is shown.
    using WindowSetup = std::function<void(BillWindow&, LibrarySettings&)>;

    // `db`: a connection for every operation (tests); null: the shared connection.
    BillEntryClass(int kind, kv::Database* db, WindowSetup setup = {});
    virtual ~BillEntryClass();

    QString billName;
    QString strAppPath;
    QString ReturnString1;
    QString ReturnString;
    QString UserRight;

    // The window for a new bill (modal). A wrong access code or a refused right opens nothing.
    bool newInfo(const QString& strSerialNo);
    bool downFromOrder(const QString& strInterIds);
    // The query window and result list (modal).
    bool findInfo(const QString& strSerialNo);
    // The pickers other libraries call: whole bills, and lines.
    bool findInfo1(const QString& strSerialNo, const QString& strSql);
    QString findInfo2(const QString& strSql);

    BillLibrary& library() { return *lib_; }

    // Tests: called with the window instead of showing it.
    static std::function<void(BillWindow&)>& windowHook();

private:
    void sync();
    void takeResults();
    std::unique_ptr<BillLibrary> lib_;
};

// Opens a bill window for a request of the framework, with a library's own additions: modal for
// requests that ask for it, else left open on its own.
void openBillWindowWith(LibrarySettings& s, const BillWindowRequest& r, QWidget* parent,
                        const BillEntryClass::WindowSetup& setup);

}  // namespace bills
