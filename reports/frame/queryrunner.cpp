#include "reports/frame/queryrunner.h"

#include <memory>
#include <mutex>

#include "common/resultbound.h"
#include "ui/longjob.h"

namespace reportframe {

std::function<void(WaitWindow*)>& QueryRunner::onWait() { return kvui::LongJob::onWait(); }

QueryOutcome QueryRunner::run(QWidget* parent, const std::function<kv::Database()>& connect, Job job) {
    // the outcome outlives the wait: 取消 returns at once and leaves the query to end on its own
    struct Shared {
        std::mutex mutex;
        QueryOutcome outcome;
    };
    auto shared = std::make_shared<Shared>();
    const bool cancelled = kvui::LongJob::run(
        parent,
        [shared, connect, job](kvui::JobControl& c) {
            QueryOutcome out;
            try {
                kv::Database db = connect();
                // 取消 stops the statement running on the server, not only between rows
                const kv::CancelToken::Watch watch = c.watch(db);
                c.check();
                // the rows a report reads for its criteria take no more than the bound; past it the job
                // throws and what it read goes with it
                kv::ResultBudget bound;
                out.result = job(db, c.stopFlag());
                out.ok = !c.stopFlag();
                out.cancelled = c.stopFlag();
            } catch (const kv::DbError& e) {
                out.error = e.text();
                out.cancelled = c.stopFlag();
            } catch (const std::exception& e) {
                out.error = QString::fromUtf8(e.what());
            }
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->outcome = std::move(out);
        },
        kvui::OnCancel::ReturnAtOnce);
    if (cancelled) {
        QueryOutcome out;
        out.cancelled = true;
        return out;
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->outcome;
}

}  // namespace reportframe
