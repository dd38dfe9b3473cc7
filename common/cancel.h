#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/database.h"

namespace kv {

// Thrown by work that stops because the user asked it to. A DbError, so every path that rolls back
// or removes what it made on a database failure does the same for a stop.
class Cancelled : public DbError {
public:
    Cancelled();
    static QString stoppedText();
};

// Lets the window's thread stop work that runs on another thread. Shared by both sides.
class CancelToken {
public:
    CancelToken();
    ~CancelToken();
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    // Any thread. Stops the statement running on each watched connection: on SQLite also every
    // statement started afterwards; on PostgreSQL only the one running now, so a caller that waits
    // for the work to end calls it again from time to time.
    void cancel();
    bool cancelled() const;
    // Throws Cancelled once cancel() was called.
    void check() const;

    // While it lives, cancel() reaches the statements of a connection. Made and dropped on the
    // thread that owns the connection.
    class Watch {
    public:
        Watch(Watch&& o) noexcept;
        Watch& operator=(Watch&&) = delete;
        Watch(const Watch&) = delete;
        ~Watch();

    private:
        friend class CancelToken;
        struct Entry;
        explicit Watch(std::unique_ptr<Entry> e);
        std::unique_ptr<Entry> entry_;
    };
    [[nodiscard]] Watch watch(Database& db);

    struct State;

private:
    std::shared_ptr<State> state_;
};

// SQLite: while it lives, the statements of `db` stop also when `stop` says so (a time limit, a flag of
// the caller's), as they still stop at the program's end and for a token that watches the connection.
// `stop` runs on the connection's thread, every thousand steps of a statement. Made and dropped on the
// thread that owns the connection; on PostgreSQL it does nothing.
class ExtraStop {
public:
    ExtraStop(Database& db, std::function<bool()> stop);
    ~ExtraStop();
    ExtraStop(const ExtraStop&) = delete;
    ExtraStop& operator=(const ExtraStop&) = delete;

private:
    std::function<bool()> stop_;
    void* lite_ = nullptr;
};

// How long a statement of `db` waits for a lock another connection holds: on SQLite the connection's
// wait (kBusyWaitMs, or that of the BusyWaitLimit living on it); on PostgreSQL, where the server waits,
// the same promise, which a retried transaction keeps to.
int busyWaitMs(Database& db);

// SQLite: while it lives, a statement of `db` waits at most `ms` for a lock another connection holds,
// in place of the usual wait; a stop still ends the wait at once. Made and dropped on the thread that
// owns the connection; on PostgreSQL it does nothing (a lock timeout is the server's setting there).
class BusyWaitLimit {
public:
    BusyWaitLimit(Database& db, int ms);
    // The same with one end for every statement: none waits past `until`, however long the others waited.
    BusyWaitLimit(Database& db, std::chrono::steady_clock::time_point until);
    ~BusyWaitLimit();
    BusyWaitLimit(const BusyWaitLimit&) = delete;
    BusyWaitLimit& operator=(const BusyWaitLimit&) = delete;

private:
    int before_ = 0;
    std::int64_t untilBefore_ = 0;
    bool byEnd_ = false;
    void* lite_ = nullptr;
};

}  // namespace kv
