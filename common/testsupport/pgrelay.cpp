/*
 * Runs a background thread between PostgreSQL clients and the test server's Unix socket. The
 * constructor listens in a temporary folder and starts the thread, and through() points a
 * connection spec at that folder. The thread polls the sockets, gathers each side's bytes into
 * whole protocol messages, and passes these on unless one meets a condition a test has armed.
 * Tests arm conditions and read counts through atomic members, while the list of connections
 * belongs to the thread alone. The destructor wakes the thread through a pipe and joins it before
 * closing the descriptors.
 */
#include "common/testsupport/pgrelay.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "common/testsupport/kvtest.h"

namespace kvtest {

namespace {

// Returns a listening descriptor that the caller owns, or -1 with nothing left open. The zeroed
// address and the copy of at most size - 1 bytes keep the path NUL-terminated.
int listenOn(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    std::strncpy(a.sun_path, p.constData(), sizeof a.sun_path - 1);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

int connectTo(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    std::strncpy(a.sun_path, p.constData(), sizeof a.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// A message of the client (its type byte at `m`, then a length `len` that counts itself) that asks
// for a COMMIT: a simple query, or the parse of an extended one (a statement name, then the query).
bool asksCommit(const char* m, quint32 len) {
    // The length counts its own 4 bytes but not the type byte, so a simple query of COMMIT has
    // length 11 and a body of 7 bytes.
    const char* body = m + 5;
    size_t n = len >= 4 ? len - 4 : 0;
    if (m[0] == 'P') {
        const void* nameEnd = std::memchr(body, 0, n);
        if (!nameEnd) return false;
        const size_t name = size_t(static_cast<const char*>(nameEnd) - body) + 1;
        body += name;
        n -= name;
    } else if (m[0] != 'Q') {
        return false;
    }
    // Seven bytes take in the terminating NUL, so a longer statement that merely begins with
    // COMMIT does not match. In a parse message with an empty name the body is 10 bytes: one goes
    // with the name, and the 9 left hold the query and the parameter count.
    return n >= 7 && std::memcmp(body, "COMMIT", 7) == 0;
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a peer that has gone into
// a false result, where SIGPIPE could end the whole test program.
bool sendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

// The temporary folder holds the relay's socket and is removed along with this object. Descriptors
// start at -1 so that the destructor can tell which were opened.
struct PgRelay::State {
    QTemporaryDir dir;
    int port = 0;
    QString serverSocket;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
};

PgRelay::PgRelay() : state_(std::make_unique<State>()) {
    const kv::ConnectionSpec server = pgServer();
    state_->port = server.port;
    // libpq takes a host that is a folder and looks in it for .s.PGSQL.<port>. The relay's own
    // socket uses the same name and port in another folder, so a client only needs a different
    // host.
    state_->serverSocket = QDir(server.host).filePath(QStringLiteral(".s.PGSQL.%1").arg(server.port));
    state_->listener = listenOn(state_->dir.filePath(QStringLiteral(".s.PGSQL.%1").arg(server.port)));
    // The socket already listens before the thread starts, so a client that connects as soon as
    // the constructor returns waits in the backlog. On failure no thread exists, which the
    // destructor checks with joinable().
    if (state_->listener < 0 || ::pipe(state_->wake) != 0) return;
    state_->thread = std::thread([this] {
        struct Pair {
            int client, server;
            QByteArray fromServer;  // what the server sent and has not yet gone on, by whole messages
            QByteArray fromClient;  // the same of the client
            bool started = false;   // the client's first message, which has no type byte, went on
            bool ready = false;     // the server has said it is ready for the first statement
            bool held = false;      // what the server sends after that waits for the session's end
        };
        std::vector<Pair> pairs;
        char buf[65536];
        for (;;) {
            // Rebuilt each round, since connections come and go: slot 0 is the listener, slot 1
            // the wake pipe, and connection i has its client at 2 + 2i and its server at 3 + 2i.
            std::vector<pollfd> fds{{state_->listener, POLLIN, 0}, {state_->wake[0], POLLIN, 0}};
            for (const Pair& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[1].revents) break;
            // the pairs polled; one accepted below waits for the next round
            const size_t polled = pairs.size();
            if (fds[0].revents & POLLIN) {
                const int c = ::accept(state_->listener, nullptr, nullptr);
                // Only when both sockets exist is a pair added and holdNext_ taken, so a failed
                // connection to the server leaves the hold armed for the next client.
                const int s = c >= 0 ? connectTo(state_->serverSocket) : -1;
                if (s >= 0)
                    pairs.push_back({c, s, {}, {}, false, false, holdNext_.exchange(false)});
                else if (c >= 0)
                    ::close(c);
            }
            std::vector<size_t> closed;
            for (size_t i = 0; i < polled; ++i) {
                Pair& p = pairs[i];
                const pollfd& fc = fds[2 + 2 * i];
                const pollfd& fs = fds[3 + 2 * i];
                bool end = false;
                // Any event counts, not just POLLIN: a hangup or an error is reported unasked, and
                // recv then returns 0 or less, which ends the pair.
                if (fc.revents) {
                    const ssize_t n = ::recv(p.client, buf, sizeof buf, 0);
                    if (n <= 0) {
                        end = true;
                    } else {
                        p.fromClient.append(buf, n);
                        qsizetype at = 0;
                        for (;;) {
                            // The startup message is a bare length and body, so its length sits at
                            // offset 0; in later messages it follows the type byte.
                            const qsizetype head = p.started ? 1 : 0;
                            if (p.fromClient.size() - at < head + 4) break;
                            quint32 len;
                            std::memcpy(&len, p.fromClient.constData() + at + head, 4);
                            len = ntohl(len);
                            // The length counts itself, so it cannot be below 4. A first message
                            // of length 0 would also leave `at` where it is and loop forever.
                            if (len < 4) {  // no message of the protocol: the connection ends
                                end = true;
                                break;
                            }
                            // An incomplete message stays in the buffer until a later recv brings
                            // the rest.
                            if (p.fromClient.size() - at < head + qsizetype(len)) break;
                            // The exchange comes last, so only a COMMIT uses up the flag, and just
                            // one connection can take it.
                            if (p.started && asksCommit(p.fromClient.constData() + at, len) &&
                                commitArmed_.exchange(false)) {
                                ++dropped_;
                                end = true;
                                break;
                            }
                            at += head + qsizetype(len);
                            p.started = true;
                        }
                        // what came before the COMMIT reaches the server
                        if (at > 0 && !sendAll(p.server, p.fromClient.constData(), size_t(at))) end = true;
                        p.fromClient.remove(0, at);
                    }
                }
                if (!end && fs.revents) {
                    const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
                    if (n <= 0) {
                        // the session ended: what was held reaches the client at once
                        if (p.held && p.ready)
                            sendAll(p.client, p.fromServer.constData(), size_t(p.fromServer.size()));
                        end = true;
                    } else {
                        p.fromServer.append(buf, n);
                        // whole messages only: a type byte, then a length that counts itself
                        qsizetype at = 0;
                        // A held session stops here once it is ready: its bytes pile up in
                        // fromServer until recv reports the server's end. The ready message itself
                        // has gone on, because `at` moves past it before `ready` is set.
                        while (!end && !(p.held && p.ready) && p.fromServer.size() - at >= 5) {
                            quint32 len;
                            std::memcpy(&len, p.fromServer.constData() + at + 1, 4);
                            len = ntohl(len);
                            if (p.fromServer.size() - at < qsizetype(len) + 1) break;
                            // The command tag COMMIT with its NUL takes 7 bytes, and 4 for the
                            // length make 11. The tag of a rollback does not match.
                            const bool commitDone =
                                p.fromServer[at] == 'C' && len >= 11 &&
                                std::memcmp(p.fromServer.constData() + at + 5, "COMMIT", 7) == 0;
                            if (commitDone && armed_.exchange(false)) {
                                ++dropped_;
                                end = true;
                                break;
                            }
                            // The count runs over the data rows of all connections. With
                            // cutAfterRows(2) the first two rows take it from 2 to 0 and pass; the
                            // third finds 0, is cut, and leaves -1, which is the disarmed state.
                            if (p.fromServer[at] == 'D' && cutAfter_.load() >= 0 && cutAfter_-- == 0) {
                                ++cut_;
                                end = true;
                                break;
                            }
                            const bool firstReady = p.fromServer[at] == 'Z' && !p.ready;
                            at += qsizetype(len) + 1;
                            if (firstReady) {
                                p.ready = true;
                                // the client gets in, and the session ends at once
                                if (endAtStart_.exchange(false)) end = true;
                            }
                        }
                        if (!end && at > 0) {
                            end = !sendAll(p.client, p.fromServer.constData(), size_t(at));
                            p.fromServer.remove(0, at);
                        } else if (end && at > 0) {
                            // what came before the COMMIT's answer (or the cut, or with the ready)
                            // reaches the client
                            sendAll(p.client, p.fromServer.constData(), size_t(at));
                        }
                    }
                }
                if (end) closed.push_back(i);
            }
            // Erased from the highest index down, so that the smaller indexes still to come stay
            // valid.
            for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
                ::close(pairs[*it].client);
                ::close(pairs[*it].server);
                pairs.erase(pairs.begin() + qsizetype(*it));
            }
        }
        for (const Pair& p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
    });
}

// The byte makes the pipe readable and so ends a poll that has no timeout. The join must come
// before the closing and before any member goes, as the thread uses the descriptors and the
// atomics through `this`.
PgRelay::~PgRelay() {
    if (state_->thread.joinable()) {
        const char x = 0;
        [[maybe_unused]] const ssize_t w = ::write(state_->wake[1], &x, 1);
        state_->thread.join();
    }
    for (int fd : {state_->listener, state_->wake[0], state_->wake[1]})
        if (fd >= 0) ::close(fd);
}

kv::ConnectionSpec PgRelay::through(const kv::ConnectionSpec& spec) const {
    kv::ConnectionSpec s = spec;
    s.host = state_->dir.path();
    s.port = state_->port;
    return s;
}

}  // namespace kvtest
