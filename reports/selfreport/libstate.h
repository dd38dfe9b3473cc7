#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

#include "common/database.h"

class QWidget;

namespace selfreport {

// What the windows of the library share: set by the entry method, then passed from window to window.
struct LibraryState {
    QString connectionString;  // as the caller passed it
    QString msgTitle;
    QString programFolder;
    int reportId = 0;
    QString reportName;
    int reportEditMode = 0;  // 0 new, 1 change
    int listRow = 0;
    int keyId = 0;
    int keyMode = 0;  // 0 new, 1 change
    // A connection to use (tests); null: the session's account set, opened for each operation and
    // closed after it.
    kv::Database* db = nullptr;
    // Opens the connection a report's statement runs on, beside the window's (tests give their account
    // set's). Empty: one on the session's account set; with `db` given, the statement runs on `db` itself.
    std::function<kv::Database()> connect;
};

// The library's connection failures: "服务器不存在或服务器拒绝访问!", "用户名或密码错误!",
// "数据库不存在或服务器拒绝访问!".
QString openFailureText(kv::DbErrorKind kind);

// Runs `fn` on the library's connection: a failed open shows its message (stop icon); a refusal
// (selfreport::Refused) or a database error shows its text with `errorIcon`. False after a failure.
// `refusedField` (when given) gets the field of a refusal, for the focus.
bool withDb(const LibraryState& s, const std::function<void(kv::Database&)>& fn,
            QMessageBox::Icon errorIcon = QMessageBox::Warning, int* refusedField = nullptr);

// How the report list's 打开 runs a report (its criteria window); none until the run is there.
using ReportRunner = std::function<void(LibraryState&, QWidget* parent)>;
void setReportRunner(ReportRunner runner);
const ReportRunner& reportRunner();

}  // namespace selfreport
