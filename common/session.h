#pragma once

#include <QString>

#include "common/decimal.h"

namespace kv {

// The in-process session: who is logged in and the account set's parameters. The login fills it
// after checking the user against tblUser; rights and visibility are taken from here, never from
// the published settings.
struct Session {
    QString connectionString;  // the chosen account set (no password)
    QString msgTitle = QStringLiteral("TovrelVX8系列(地板)");

    int userId = 0;
    QString userName;
    bool isAdmin = false;
    int userType = 1;  // bill visibility: 1 all, 2 group, 3 own

    int startYear = 0;
    int startPeriod = 0;
    int currentYear = 0;
    int currentPeriod = 0;
    int isUpdateBillNo = 0;         // 7: bill number editable
    int qtyDecimals = 2;            // 8
    int isInit = 0;                 // 14
    QString accountSetName;         // 15
    int isAddDelNumber = 0;         // 19: reuse freed numbers
    int priceDecimals = 0;          // 30
    int fPrice1 = 0;                // 31: purchase receipt takes the purchase price
    int fPrice4 = 0;                // 34: issue takes the receipt price
    int yxfkc = 0;                  // 42: negative stock, "1" refused
    Decimal taxRate = Decimal(17);  // 43, percent
    QString seekItem = QStringLiteral("fNumber");
    QString itemAllName = QStringLiteral("货品");
    QString appPath;  // data folder, no trailing separator
};

// The session of this process.
Session& session();

// Writes the session to the per-user settings "Kvostrel" (DBOperation, SystemLogin, SystemSetup).
void publishSession(const Session& s);
// Writes the parameter keys of SystemSetup only (after the parameters or the period changed).
void publishSystemSetup(const Session& s);
// A library's start: the published values (connection string and parameters). The user's identity
// and rights stay those of the in-process session.
Session readPublishedSession();

// The settings file of the session's data folder (gAppPath; the data folder while no login set it).
QString sessionSettingsFile();

// Shortest decimal text of a number ("17", "13.5").
QString shortDecimalText(Decimal d);

}  // namespace kv
