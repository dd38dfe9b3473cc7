/*
 * Gives the library's windows one way to run database work and turns its failures into message
 * boxes. withDb() uses the connection in the state when there is one, otherwise it opens the
 * shared one for that call. The report runner is kept in one variable for the whole process.
 */
#include "reports/selfreport/libstate.h"

#include "common/connection.h"
#include "common/msgbox.h"
#include "reports/selfreport/selfreportstore.h"

namespace selfreport {

namespace {
ReportRunner g_runner;
}

QString openFailureText(kv::DbErrorKind kind) {
    switch (kind) {
        case kv::DbErrorKind::Unreachable:
            return QStringLiteral("服务器不存在或服务器拒绝访问!");
        case kv::DbErrorKind::AuthFailed:
            return QStringLiteral("用户名或密码错误!");
        default:
            return QStringLiteral("数据库不存在或服务器拒绝访问!");
    }
}

bool withDb(const LibraryState& s, const std::function<void(kv::Database&)>& fn, QMessageBox::Icon errorIcon,
            int* refusedField) {
    try {
        if (s.db) {
            fn(*s.db);
            return true;
        }
        try {
            kv::openDBOrThrow();
        } catch (const kv::DbError& e) {
            kv::closeDB();
            kv::msgBox(openFailureText(e.kind()), QMessageBox::Critical);
            return false;
        }
        kv::DBScope scope;
        fn(kv::sharedDB());
        return true;
    } catch (const Refused& r) {
        // Written for a refusal only, so the caller's initial value survives other failures.
        if (refusedField) *refusedField = r.field();
        kv::msgBox(r.text(), QMessageBox::Warning);
    } catch (const kv::DbError& e) {
        kv::msgBox(e.text(), errorIcon);
    }
    return false;
}

void setReportRunner(ReportRunner runner) { g_runner = std::move(runner); }
const ReportRunner& reportRunner() { return g_runner; }

}  // namespace selfreport
