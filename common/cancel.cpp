#include "common/cancel.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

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

// SQLite calls it every few hundred steps of a statement; non-zero stops the statement.
int stopWhenCancelled(void* state) {
    return static_cast<CancelToken::State*>(state)->cancelled.load() ? 1 : 0;
}

}  // namespace

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

CancelToken::~CancelToken() = default;

void CancelToken::cancel() {
    state_->cancelled = true;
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
    const QVariant h = db.handle().driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
        e->lite = *static_cast<sqlite3* const*>(h.constData());
        if (e->lite) sqlite3_progress_handler(e->lite, 1000, &stopWhenCancelled, state_.get());
    } else if (h.isValid() &&
               (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0)) {
        if (PGconn* conn = *static_cast<PGconn* const*>(h.constData())) e->server = PQgetCancel(conn);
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
    if (entry_->lite) sqlite3_progress_handler(entry_->lite, 0, nullptr, nullptr);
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
