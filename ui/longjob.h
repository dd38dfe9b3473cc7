#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>

#include "common/cancel.h"
#include "ui/waitwindow.h"

class QWidget;

namespace kvui {

// What a long job sees on its worker thread: the user's 取消 and where its count goes.
class JobControl {
public:
    kv::CancelToken& token() { return token_; }
    bool cancelled() const { return token_.cancelled(); }
    // Set by 取消, for work that reads a flag between its rows.
    const std::atomic_bool& stopFlag() const { return stopped_; }
    // Throws kv::Cancelled after 取消.
    void check() const { token_.check(); }
    // While the guard lives, 取消 also stops the statement running on `db`, a connection of the job.
    [[nodiscard]] kv::CancelToken::Watch watch(kv::Database& db) { return token_.watch(db); }
    // Shown as "done/total" in the wait window; any thread.
    void setProgress(qint64 done, qint64 total);

private:
    friend class LongJob;
    std::function<void(qint64, qint64)> counted_;  // LongJob::onProgress as the job started
    kv::CancelToken token_;
    std::atomic_bool stopped_{false};
    std::atomic<qint64> done_{0};
    std::atomic<qint64> total_{0};
};

// What 取消 does to the wait: WaitForJob keeps the wait window until the job has ended, so whatever it
// rolls back or removes is gone when run returns (writes); ReturnAtOnce returns at once and leaves the
// job to end on its own, its statements stopped, what it would have given dropped (reads: reports).
enum class OnCancel { WaitForJob, ReturnAtOnce };

// When the wait window shows: at once, or for work most often done before a user would see it (a save)
// once the job has run a moment (LongJob::kMomentMs). Until then the windows repaint but take no click
// or key, as behind the wait window.
enum class ShowWait { AtOnce, AfterAMoment };

// The one runner of long work: runs it on a worker thread while the window's thread shows the wait
// window and keeps repainting. A job that touches the database opens its own connection there (a
// connection belongs to the thread that opened it). 取消 asks the job to stop and stops the statement
// it runs on a watched connection, on the server too.
class LongJob {
public:
    // Returns true when 取消 was pressed before the job ended; whether the work took effect is for
    // the job's own outcome to say. An exception the job throws is thrown again here (not after a
    // ReturnAtOnce cancel). The job is copied: with ReturnAtOnce it may outlive the call.
    static bool run(QWidget* parent, const std::function<void(JobControl&)>& job,
                    OnCancel onCancel = OnCancel::WaitForJob, ShowWait show = ShowWait::AtOnce);
    // The same with a connection of the job's own: `connect` opens it on the worker, behind the wait
    // window, since opening may wait for another program's lock; 取消 reaches its statements. A stop
    // asked for while it opened throws kv::Cancelled before the job starts.
    static bool run(QWidget* parent, const std::function<kv::Database()>& connect,
                    const std::function<void(JobControl&, kv::Database&)>& job,
                    OnCancel onCancel = OnCancel::WaitForJob, ShowWait show = ShowWait::AtOnce);
    // How long a job runs before its wait window shows with ShowWait::AfterAMoment.
    static constexpr int kMomentMs = 500;

    // Waits for every job that 取消 left to end on its own, stopping its statements again while it
    // waits: no job may run on in a program being torn down. The programs call it once their event
    // loop has ended, before their windows and connections go; the application as it goes calls it
    // again, and so does exit(), for the jobs still running behind a wait window too. The window's
    // thread.
    static void waitForLeftJobs();
    // Stops every job, those running behind a wait window and those 取消 left: their statements stopped,
    // as by 取消. For a program that ends; the window's thread.
    static void stopAll();

    // Tests: called with the wait window once it shows (the window's thread); a job done before its
    // moment shows none.
    static std::function<void(WaitWindow*)>& onWait();
    // Tests: called on the worker thread before the job (e.g. to hold it until the window was seen).
    static std::function<void()>& onWorkerStart();
    // Tests: called on the worker thread each time the job counts its work (JobControl::setProgress).
    static std::function<void(qint64 done, qint64 total)>& onProgress();
};

}  // namespace kvui
