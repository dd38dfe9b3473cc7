#pragma once

#include <QString>
#include <atomic>
#include <memory>

#include "common/database.h"

namespace kvtest {

// A relay between a client and the test server (PostgreSQL, over Unix sockets): a socket folder of
// its own whose connections it passes on to the server's socket. Armed, it drops the server's answer
// to the next COMMIT and closes that connection, as a network that fails just after the server
// committed; or the next COMMIT itself, before the server reads it, as a network that fails just
// before, so that the server rolls the transaction back. Or it closes a connection part-way through
// the rows of an answer, as a server session that ends while a read streams in.
class PgRelay {
public:
    PgRelay();
    ~PgRelay();
    PgRelay(const PgRelay&) = delete;
    PgRelay& operator=(const PgRelay&) = delete;

    // `spec` (of the test server) reached through the relay.
    kv::ConnectionSpec through(const kv::ConnectionSpec& spec) const;
    void dropNextCommitAnswer() { armed_ = true; }
    void dropNextCommit() { commitArmed_ = true; }
    // Passes `rows` more rows of the server's answers on, then closes that connection.
    void cutAfterRows(int rows) { cutAfter_ = rows; }
    // Connections closed so by now.
    int cut() const { return cut_; }
    // Closes the next connection as soon as the server has said it is ready, before the client's
    // first statement: a session the server ends just after it let the client in.
    void endNextSessionAtItsStart() { endAtStart_ = true; }
    // Holds what the server sends the next connection once it has said it is ready, until the server ends
    // that session, then passes it on whole and closes: the client meets the session's end together with
    // the answer to its first statement, as when the server ends it just as that statement has run.
    void holdNextSessionUntilItEnds() { holdNext_ = true; }
    // COMMITs and COMMIT answers dropped so far.
    int dropped() const { return dropped_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::atomic<bool> armed_{false};
    std::atomic<bool> commitArmed_{false};
    std::atomic<bool> endAtStart_{false};
    std::atomic<bool> holdNext_{false};
    std::atomic<int> dropped_{0};
    std::atomic<int> cutAfter_{-1};
    std::atomic<int> cut_{0};
};

}  // namespace kvtest
