#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

#include "common/connectionspec.h"
#include "common/decimal.h"

namespace kv {

enum class DbErrorKind {
    Unreachable,      // server not there or refused the connection
    DatabaseMissing,  // no such database or file, or not a database
    AuthFailed,       // user name or password refused
    UnknownUser,      // signed in as the operating-system user, whom the server has no role for; the
                      // text names that user
    Statement,        // a statement failed
    Busy,             // locked by another session, a deadlock or a serialization failure: worth a retry
    Overflow,         // a value does not fit numeric(18,6); the text is Decimal::overflowText()
    ConnectionLost,   // the connection broke before anything was committed: connectionLostText()
    OutcomeUnknown,   // the connection broke while a write may have committed: outcomeUnknownText()
};

class DbError : public std::runtime_error {
public:
    DbError(DbErrorKind kind, const QString& text, const QString& code = {})
        : std::runtime_error(text.toStdString()), kind_(kind), text_(text), code_(code) {}
    DbErrorKind kind() const { return kind_; }
    const QString& text() const { return text_; }
    // The engine's own error number of a failed statement (SQLSTATE on PostgreSQL), when known.
    const QString& code() const { return code_; }

private:
    DbErrorKind kind_;
    QString text_;
    QString code_;
};

// Other sessions kept the transaction from its end, again and again; or another connection held the
// file or a row longer than a statement waits for it.
QString busyText();
// The disk that holds the database (or the server's) has no room left for what a statement writes.
QString diskFullText();
// A text longer than its column (PostgreSQL), a LIKE pattern past the engine's limit (SQLite), a value
// larger than the engine holds.
QString textTooLongText();
QString patternTooLongText();
QString valueTooBigText();
// The server ran out of memory for a statement (a value or row past what it holds, too).
QString serverOutOfMemoryText();
QString connectionLostText();
QString outcomeUnknownText();

// SQLite keeps figures as doubles, which hold six decimals exactly below 10^9 (15 significant
// digits), through the sums its statements round to six decimals: on SQLite a figure is stored only
// within that range, else refused with embeddedOverflowText (never stored rounded).
inline constexpr int64_t kEmbeddedMaxUnits = 999999999999999LL;  // 999,999,999.999999
bool fitsEmbedded(Decimal d);
QString embeddedOverflowText();
// What `engine` stores of a figure (PostgreSQL: numeric(18,6)'s 12 whole digits), and the refusal of
// a larger one: for windows that refuse at entry what a save would refuse.
bool fitsStored(Engine engine, Decimal d);
QString storedOverflowText(Engine engine);

}  // namespace kv
