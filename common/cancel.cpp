#include "common/cancel.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QHash>
#include <QSqlDriver>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <vector>

#include "common/databasedetail.h"

namespace kv {

Cancelled::Cancelled() : DbError(DbErrorKind::Statement, stoppedText()) {}

QString Cancelled::stoppedText() { return QStringLiteral("操作已取消"); }

struct CancelToken::State {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::vector<PGcancel*> servers;  // the PostgreSQL connections watched now
};

struct CancelToken::Watch::Entry {
    std::shared_ptr<State> state;
    sqlite3* lite = nullptr;
    PGcancel* server = nullptr;
};

namespace {

std::atomic<bool> g_everyStatementStopped{false};

// A stop, of the program or of a token, wakes the SQLite connections that wait for another one's lock.
std::mutex g_waitMutex;
std::condition_variable g_stopCame;

void wakeWaits() {
    { const std::lock_guard<std::mutex> lock(g_waitMutex); }
    g_stopCame.notify_all();
}

// The PostgreSQL connections open now, by connection name: what stops the statement each one runs.
// Never destroyed, so that a stop at the program's very end still finds it.
std::mutex g_serversMutex;
QHash<QString, PGcancel*>& openServers() {
    static auto* servers = new QHash<QString, PGcancel*>;
    return *servers;
}

bool stopped(const CancelToken::State* token) {
    return g_everyStatementStopped.load() || (token && token->cancelled.load());
}

// SQLite calls it every few hundred steps of a statement; non-zero stops the statement. `token`: the
// CancelToken that watches the connection, if one does.
int stopWhenCancelled(void* token) { return stopped(static_cast<CancelToken::State*>(token)) ? 1 : 0; }

// SQLite calls it while another connection holds the lock a statement needs; 0 gives up (the statement
// fails as busy). It waits as SQLite's own timeout does, pauses growing to 100 ms up to kBusyWaitMs in
// all, and gives up at once when a stop comes.
int waitWhileBusy(void* token, int count) {
    static constexpr int pauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int known = int(std::size(pauses));
    int waited = 0;
    for (int i = 0; i < std::min(count, known); ++i) waited += pauses[i];
    int pause = pauses[std::min(count, known - 1)];
    if (count > known) waited += pause * (count - known);
    if (waited + pause > dbdetail::kBusyWaitMs) pause = dbdetail::kBusyWaitMs - waited;
    if (pause <= 0) return 0;
    const auto* t = static_cast<const CancelToken::State*>(token);
    std::unique_lock<std::mutex> lock(g_waitMutex);
    return g_stopCame.wait_for(lock, std::chrono::milliseconds(pause), [t] { return stopped(t); }) ? 0 : 1;
}

void stoppableBy(sqlite3* lite, CancelToken::State* token) {
    sqlite3_progress_handler(lite, 1000, &stopWhenCancelled, token);
    sqlite3_busy_handler(lite, &waitWhileBusy, token);
}

sqlite3* liteOf(const QSqlDatabase& h) {
    const QVariant v = h.driver() ? h.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

PGconn* serverOf(const QSqlDatabase& h) {
    const QVariant v = h.driver() ? h.driver()->handle() : QVariant();
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

}  // namespace

void stopEveryStatement() {
    g_everyStatementStopped = true;
    wakeWaits();
    const std::lock_guard<std::mutex> lock(g_serversMutex);
    for (PGcancel* c : std::as_const(openServers())) {
        char why[256];
        PQcancel(c, why, sizeof why);  // a failed request changes nothing: the statement runs on
    }
}

bool everyStatementStopped() { return g_everyStatementStopped.load(); }

namespace dbdetail {

void keepStoppable(const QString& name, const QSqlDatabase& h) {
    if (sqlite3* lite = liteOf(h)) {
        stoppableBy(lite, nullptr);
        return;
    }
    PGconn* conn = serverOf(h);
    PGcancel* c = conn ? PQgetCancel(conn) : nullptr;
    if (!c) return;
    const std::lock_guard<std::mutex> lock(g_serversMutex);
    if (PGcancel* old = openServers().take(name)) PQfreeCancel(old);
    openServers().insert(name, c);
}

void noLongerStoppable(const QString& name) {
    PGcancel* c = nullptr;
    {
        const std::lock_guard<std::mutex> lock(g_serversMutex);
        c = openServers().take(name);
    }
    if (c) PQfreeCancel(c);
}

}  // namespace dbdetail

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

CancelToken::~CancelToken() = default;

void CancelToken::cancel() {
    state_->cancelled = true;
    wakeWaits();
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (PGcancel* c : state_->servers) {
        char why[256];
        PQcancel(c, why, sizeof why);  // a failed request changes nothing: the work runs on
    }
}

bool CancelToken::cancelled() const { return state_->cancelled.load(); }

void CancelToken::check() const {
    if (cancelled()) throw Cancelled();
}

CancelToken::Watch CancelToken::watch(Database& db) {
    auto e = std::make_unique<Watch::Entry>();
    e->state = state_;
    const QSqlDatabase h = db.handle();
    if ((e->lite = liteOf(h))) {
        stoppableBy(e->lite, state_.get());
    } else if (PGconn* conn = serverOf(h)) {
        e->server = PQgetCancel(conn);
        if (e->server) {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->servers.push_back(e->server);
        }
    }
    return Watch(std::move(e));
}

CancelToken::Watch::Watch(std::unique_ptr<Entry> e) : entry_(std::move(e)) {}

CancelToken::Watch::Watch(Watch&& o) noexcept : entry_(std::move(o.entry_)) {}

CancelToken::Watch::~Watch() {
    if (!entry_) return;
    // the program's end still stops the connection's statements
    if (entry_->lite) stoppableBy(entry_->lite, nullptr);
    if (entry_->server) {
        {
            std::lock_guard<std::mutex> lock(entry_->state->mutex);
            auto& list = entry_->state->servers;
            list.erase(std::remove(list.begin(), list.end(), entry_->server), list.end());
        }
        PQfreeCancel(entry_->server);
    }
}

}  // namespace kv
