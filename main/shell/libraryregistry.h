#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace vusk {

// One call of a library's entry class (or of a window of the main program that another module owns).
struct LibraryCall {
    QString library;     // "VuskCGIn", "VuskReport", "BaseDataPicker", "Vusk" (main-program windows)
    QString method;      // "newInfo", "findInfo", "report3", "showBaseData", "frmUser", ...
    QString accessCode;  // the role's code (accesscodes.h); empty for methods without one
    QString appPath;     // strAppPath, set only for the libraries that take it
    // Further arguments by name: intTypeId, strBillName, strViewName, strPre (layout designer);
    // classId, keyField, typedText, mode, connectionString (base data); reportNo, reportName,
    // msgTitle (user reports); aviPath (balance summaries).
    QVariantMap args;
    QWidget* parent = nullptr;
};

using EntryPoint = std::function<void(const LibraryCall&)>;

// The entry points the main program can reach, filled at start-up by the program that links the
// libraries. A command whose entry point is missing is shown disabled.
class LibraryRegistry {
public:
    static void add(const QString& library, const QString& method, EntryPoint fn);
    static void remove(const QString& library, const QString& method);
    static bool has(const QString& library, const QString& method);
    // Runs the entry point; false when none is registered. An exception from the library is shown
    // as a message and the program goes on.
    static bool call(const LibraryCall& call);
    static void clear();
};

}  // namespace vusk
