#pragma once

#include <QString>

#include "reports/selfreport/libstate.h"

class QWidget;

namespace selfreport {

// The entry class of VuskSelfReport. The caller passes the connection string, message title and
// program folder; the library works on the session's account set. Every method returns false.
class clsSelfReport {
public:
    // `db` (tests): the connection every operation uses.
    explicit clsSelfReport(kv::Database* db = nullptr);

    QWidget* parent = nullptr;

    // The report list, for administrators (others see "请用系统管理员身份登陆!"). A wrong access
    // code does nothing. An account set without the report tables gets them first.
    bool selfReport(const QString& strDBConnStr, const QString& strMsgTitle, const QString& strSerialNo,
                    const QString& strAppPath);

    // Runs report `reportId` (criteria window, then its preview) for a user who holds "RSelf" + id;
    // administrators pass. A wrong access code does nothing.
    bool exeSelfReport(const QString& strDBConnStr, const QString& strMsgTitle, const QString& strSerialNo,
                       const QString& strAppPath, int reportId, const QString& reportName);

    LibraryState& state() { return state_; }

private:
    LibraryState state_;
};

}  // namespace selfreport
