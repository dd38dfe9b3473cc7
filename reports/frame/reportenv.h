#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

#include "common/connection.h"
#include "common/database.h"
#include "reports/frame/reportdef.h"

class QWidget;

namespace reportframe {

// What a report library reads when its entry class is created: the session that the main program
// published (section SystemSetup of "Kvostrel", with the report libraries' own defaults) and the
// user as the in-process session knows them. A window copies these values; nothing is shared
// between windows.
struct LibraryValues {
    QString msgTitle = QStringLiteral("Tovrel进销存");
    int qtyDecimals = 0;    // intZeroNumber
    int priceDecimals = 2;  // intPriceNumber
    int currentYear = 0;
    int currentPeriod = 0;
    QString itemWord = QStringLiteral("货品");  // gItemAllName
    QString appPath;                            // the data folder
    int userId = 0;
    QString userName;
    // The library's section of the settings file for the frozen-column counts.
    QString lockSection = QStringLiteral("LockCols");

    static LibraryValues read();
    // The settings file (setupInfo.ini in the data folder).
    QString settingsFile() const;
};

// The settings a report's windows share with the library that opened them, plus the connection for
// the synchronous steps (widths, schemes, templates, margins) and the hooks tests replace.
struct ReportEnv {
    LibraryValues values;
    // A connection to use for the synchronous steps (tests); null: the shared connection, opened
    // for each step and closed after it.
    kv::Database* db = nullptr;
    // Opens the worker's own connection; empty: one on the program's account set.
    std::function<kv::Database()> connect;
    // Look-up of a base-data record for a code box or a criteria cell: the class and whether the
    // name (else the code) is wanted; nothing when cancelled. Empty: the base-data pick window with
    // the session's rights.
    std::function<std::optional<QString>(int classId, bool wantName)> pick;
};

// Whether the user signed in holds `right` (the administrator holds every one), read over the
// environment's connection when it has one; a refusal is said to the user.
bool hasRight(const ReportEnv& env, const char* right);

// Whether the access code a caller gives is the library's own.
inline bool codeMatches(const QString& given, const char* own) { return given == QLatin1String(own); }

// Runs `fn` on the environment's connection. Throws DbError when it cannot be opened.
template <class F>
auto withDb(const ReportEnv& env, F&& fn) -> std::invoke_result_t<F, kv::Database&> {
    if (env.db) return fn(*env.db);
    kv::openDBOrThrow();
    kv::DBScope scope;
    return fn(kv::sharedDB());
}

// The look-up through the environment's picker.
std::optional<QString> pickRecord(const ReportEnv& env, int classId, bool wantName);
// The environment's way to open the worker's connection.
std::function<kv::Database()> connectionFactory(const ReportEnv& env);

// The rights of the session's user as the base-data picker takes them: ",A01,B20,...," (every
// right of the user and of the user's groups); empty for an administrator, who may do everything.
QString sessionRightsText(kv::Database& db);

// Each result window keeps its own context: the report id it prints with, the criteria texts of
// its headings, the criteria of its last run and how it was opened.
struct ReportContext {
    int reportId = 0;
    // Template header controls 2 to 6 take these, in order: the first and last date, the first,
    // second and third range.
    static constexpr int kKeptHeadings = 5;
    QString headings[kKeptHeadings];
    // Every heading text of the run (a report may print more than five criteria).
    QStringList allHeadings;
    Criteria criteria;
    int drillMode = 0;  // 1: opened by a drill-down, without its print commands
    // The pages of a paging report, from its last run, and the page shown.
    QStringList pageKeys;
    int pageIndex = 0;

    // Keeps what a run was for: its criteria and the first five heading texts.
    void keepRun(const Criteria& c, const QStringList& headingTexts) {
        for (int i = 0; i < kKeptHeadings; ++i) headings[i] = headingTexts.value(i);
        allHeadings = headingTexts;
        criteria = c;
    }
};

}  // namespace reportframe
