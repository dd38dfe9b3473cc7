#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <type_traits>

#include "bills/framework/billkind.h"
#include "common/accesscodes.h"
#include "common/connection.h"
#include "common/database.h"

class QWidget;

namespace bills {

class BillFindWindow;

// Access codes of the entry methods: interface tags that caller and library share (compared
// exactly, letter case included). The methods check the user's rights themselves.
inline constexpr const char* kOpenAccessCode = vusk::access::kBillOpen;
inline constexpr const char* kQueryAccessCode = vusk::access::kBillQuery;
// The sales libraries' codes (BillKindDef::salesCodes), and the code of their line picker.
inline constexpr const char* kSalesOpenAccessCode = vusk::access::kSalesBillOpen;
inline constexpr const char* kSalesQueryAccessCode = vusk::access::kSalesBillQuery;
inline constexpr const char* kPickAccessCode = vusk::access::kPick;

enum class FindMode { Query = 0, PickBills = 1, PickLines = 2 };

// What the kind's bill window is asked to show.
struct BillWindowRequest {
    int windowMode = 0;  // 0 new bill, 1 the bill `billId`
    qint64 billId = 0;
    bool openedFromList = false;
    bool modal = true;
    bool readOnly = false;      // opened from the list without the right to change
    QStringList navigationIds;  // the listed bills, for first/previous/next/last
    QString sourceOrderIds;     // downFromOrder
};

struct LibrarySettings;
// A kind's library gives the framework its bill window through this.
using BillWindowOpener = std::function<void(LibrarySettings&, const BillWindowRequest&, QWidget* parent)>;

// The settings of one bill library: the kind's constants, the values read when the library starts
// and the values its windows hand to each other.
struct LibrarySettings {
    BillKindDef kind;
    QString billCaption;      // the kind's caption, or tblMaxBillNo.fNewBillName
    QString periodStartDate;  // ISO text; empty when the current period has no row
    QString userRights;
    FindMode findMode = FindMode::Query;
    bool pickerMode = false;
    QString pickerFilter;
    QString pickedBillIds, pickedLineIds;
    QStringList navigationIds;
    int windowMode = 0;
    qint64 currentBillId = 0;
    bool openedFromList = false;
    QString sourceOrderIds;
    BillWindowOpener openBillWindow;
    // A connection to use for every operation (tests); null: the shared connection, opened for
    // each operation and closed after it.
    kv::Database* db = nullptr;

    QString right(const char* digits) const { return kind.right(digits); }
};

// The rights check of a library command for the session's user (shows the refusal itself).
bool checkRight(const LibrarySettings& s, const QString& code);

// Runs `fn` on the library's connection. Throws DbError when it cannot be opened.
template <class F>
auto withDb(const LibrarySettings& s, F&& fn) -> std::invoke_result_t<F, kv::Database&> {
    if (s.db) return fn(*s.db);
    kv::openDBOrThrow();
    kv::DBScope scope;
    return fn(kv::sharedDB());
}

// The one public class of a bill library, configured by its kind: opens the bill window, the
// query window, or the query window as a picker for another library.
class BillLibrary {
public:
    explicit BillLibrary(const BillKindDef& kind, kv::Database* db = nullptr);
    ~BillLibrary();
    BillLibrary(const BillLibrary&) = delete;
    BillLibrary& operator=(const BillLibrary&) = delete;

    QString billName;
    QString strAppPath;
    QString ReturnString;   // picked bill ids, one per picked line
    QString ReturnString1;  // picked line ids
    QString UserRight;

    void setBillWindowOpener(BillWindowOpener opener) { settings_.openBillWindow = std::move(opener); }

    // Each returns false; a wrong access code or a refused right opens nothing.
    bool newInfo(const QString& strSerialNo);
    bool downFromOrder(const QString& strInterIds);
    bool findInfo(const QString& strSerialNo);
    // Pickers: whole bills (追加) and lines (下推); `strSql` is the caller's extra condition. The
    // sales libraries' findInfo1 is their line picker.
    bool findInfo1(const QString& strSerialNo, const QString& strSql);
    QString findInfo2(const QString& strSql);

    LibrarySettings& settings() { return settings_; }
    // The query window (created on first use), for the methods above and for tests.
    BillFindWindow* findWindow(QWidget* parent = nullptr);

private:
    QString openCode() const;
    QString queryCode() const;
    void readDatabaseSettings();
    void runPicker(FindMode mode, const QString& sql);
    LibrarySettings settings_;
    std::unique_ptr<BillFindWindow> find_;
};

}  // namespace bills
