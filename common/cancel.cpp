#include "common/cancel.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QHash>
#include <QSqlDriver>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

#include "common/databasedetail.h"
#include "common/transaction.h"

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

// What stops the statements of one SQLite connection: the token that watches it, if one does, and a
// condition of the caller's (a time limit), if one is set. One per open connection, made when it opens
// and freed when it closes; its handlers read it on the connection's own thread.
struct LiteStops {
    std::atomic<CancelToken::State*> token{nullptr};
    std::atomic<const std::function<bool()>*> extra{nullptr};
    std::atomic<int> busyLimitMs{dbdetail::kBusyWaitMs};
    // the steady clock's time (ns) no wait goes past; 0: none
    std::atomic<std::int64_t> busyUntil{0};
};

std::int64_t steadyNs(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::mutex g_liteMutex;
QHash<QString, sqlite3*>& liteByName() {
    static auto* names = new QHash<QString, sqlite3*>;
    return *names;
}
QHash<sqlite3*, LiteStops*>& liteStops() {
    static auto* stops = new QHash<sqlite3*, LiteStops*>;
    return *stops;
}

LiteStops* stopsOf(sqlite3* lite) {
    const std::lock_guard<std::mutex> lock(g_liteMutex);
    return liteStops().value(lite);
}

// SQLite calls it every thousand steps of a statement; non-zero stops the statement.
int stopWhenCancelled(void* p) {
    const auto* s = static_cast<const LiteStops*>(p);
    if (stopped(s->token.load())) return 1;
    const std::function<bool()>* extra = s->extra.load();
    return extra && (*extra)() ? 1 : 0;
}

// SQLite calls it while another connection holds the lock a statement needs; 0 gives up (the statement
// fails as busy). It waits as SQLite's own timeout does, pauses growing to 100 ms up to the connection's
// limit (kBusyWaitMs unless a BusyWaitLimit lives) in all, never past the end a BusyWaitLimit set, and
// gives up at once when a stop comes.
int waitWhileBusy(void* p, int count) {
    const auto* s = static_cast<const LiteStops*>(p);
    const int limit = s->busyLimitMs.load();
    static constexpr int pauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int known = int(std::size(pauses));
    int waited = 0;
    for (int i = 0; i < std::min(count, known); ++i) waited += pauses[i];
    int pause = pauses[std::min(count, known - 1)];
    if (count > known) waited += pause * (count - known);
    if (waited + pause > limit) pause = limit - waited;
    if (const std::int64_t until = s->busyUntil.load()) {
        const std::int64_t left = (until - steadyNs(std::chrono::steady_clock::now())) / 1000000;
        if (left < pause) pause = int(std::max<std::int64_t>(left, 0));
    }
    if (pause <= 0) return 0;
    std::unique_lock<std::mutex> lock(g_waitMutex);
    return g_stopCame.wait_for(lock, std::chrono::milliseconds(pause),
                               [s] { return stopped(s->token.load()); })
               ? 0
               : 1;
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
        auto* stops = new LiteStops;
        {
            const std::lock_guard<std::mutex> lock(g_liteMutex);
            if (sqlite3* old = liteByName().take(name)) delete liteStops().take(old);
            liteByName().insert(name, lite);
            liteStops().insert(lite, stops);
        }
        sqlite3_progress_handler(lite, 1000, &stopWhenCancelled, stops);
        sqlite3_busy_handler(lite, &waitWhileBusy, stops);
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
    {
        const std::lock_guard<std::mutex> lock(g_liteMutex);
        if (sqlite3* lite = liteByName().take(name)) {
            // the connection runs nothing more before it closes; its handlers go with their record
            sqlite3_progress_handler(lite, 0, nullptr, nullptr);
            sqlite3_busy_handler(lite, nullptr, nullptr);
            delete liteStops().take(lite);
        }
    }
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
        if (LiteStops* stops = stopsOf(e->lite)) stops->token = state_.get();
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
    if (entry_->lite)
        if (LiteStops* stops = stopsOf(entry_->lite)) stops->token = nullptr;
    if (entry_->server) {
        {
            std::lock_guard<std::mutex> lock(entry_->state->mutex);
            auto& list = entry_->state->servers;
            list.erase(std::remove(list.begin(), list.end(), entry_->server), list.end());
        }
        PQfreeCancel(entry_->server);
    }
}

ExtraStop::ExtraStop(Database& db, std::function<bool()> stop) : stop_(std::move(stop)) {
    if (db.engine() != Engine::SQLite) return;
    if (sqlite3* lite = liteOf(db.handle()))
        if (LiteStops* stops = stopsOf(lite)) {
            stops->extra = &stop_;
            lite_ = stops;
        }
}

ExtraStop::~ExtraStop() {
    if (lite_) static_cast<LiteStops*>(lite_)->extra = nullptr;
}

bool stopAskedFor(Database& db) {
    if (everyStatementStopped()) return true;
    if (db.engine() != Engine::SQLite) return false;
    sqlite3* lite = liteOf(db.handle());
    const LiteStops* stops = lite ? stopsOf(lite) : nullptr;
    return stops && stopped(stops->token.load());
}

int busyWaitMs(Database& db) {
    if (db.engine() == Engine::SQLite)
        if (sqlite3* lite = liteOf(db.handle()))
            if (const LiteStops* stops = stopsOf(lite)) return stops->busyLimitMs.load();
    return dbdetail::kBusyWaitMs;
}

BusyWaitLimit::BusyWaitLimit(Database& db, int ms) {
    if (db.engine() != Engine::SQLite) return;
    if (sqlite3* lite = liteOf(db.handle()))
        if (LiteStops* stops = stopsOf(lite)) {
            before_ = stops->busyLimitMs.exchange(std::max(0, ms));
            lite_ = stops;
        }
}

BusyWaitLimit::BusyWaitLimit(Database& db, std::chrono::steady_clock::time_point until) : byEnd_(true) {
    if (db.engine() != Engine::SQLite) return;
    if (sqlite3* lite = liteOf(db.handle()))
        if (LiteStops* stops = stopsOf(lite)) {
            untilBefore_ = stops->busyUntil.exchange(steadyNs(until));
            lite_ = stops;
        }
}

BusyWaitLimit::~BusyWaitLimit() {
    if (!lite_) return;
    auto* stops = static_cast<LiteStops*>(lite_);
    if (byEnd_)
        stops->busyUntil = untilBefore_;
    else
        stops->busyLimitMs = before_;
}

}  // namespace kv
