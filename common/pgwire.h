#pragma once

// PostgreSQL's side of the pipeline (pgpipeline.cpp): values written as the text the server reads,
// results read as Qt's driver reads them.

#include <libpq-fe.h>

#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "common/database.h"

namespace kv::dbdetail {

// `sql` with its '?' marks numbered as PostgreSQL writes them ($1, $2, ...); marks inside quotes
// stay text. Empty when the marks are not `count`.
QByteArray numberedMarks(const QString& sql, size_t count);

// A column value of a result read as Qt's driver reads it with its default number precision. Numbers
// are read from the bytes themselves (locale-free, as the server writes them), texts as UTF-8.
QVariant pgValue(const PGresult* r, int row, int column);

bool succeeded(const PGresult* r);

// The failure of a pipelined statement as Qt's driver reports a failed statement.
QSqlError pgError(PGconn* conn, const PGresult* r);

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// The texts of a statement's values, one after another; a move keeps them where they are.
class TextBuffer {
public:
    // Space for `n` more bytes at the end, to be taken with used().
    char* room(size_t n) {
        if (size_ + n > capacity_) {
            const size_t capacity = std::max(capacity_ * 2, size_ + n + 256);
            auto grown = std::make_unique<char[]>(capacity);
            if (size_) std::memcpy(grown.get(), data_.get(), size_);
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void used(size_t n) { size_ += n; }
    void append(const char* from, size_t n) {
        std::memcpy(room(n), from, n);
        used(n);
    }
    size_t size() const { return size_; }
    const char* data() const { return data_.get(); }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

// Bound values as libpq takes them: each as its text, or null for NULL. The texts share one buffer.
struct PgParams {
    TextBuffer bytes;                 // each value's text ended by a NUL
    std::vector<const char*> values;  // into `bytes`, which a move keeps in place (a copy would not)
    PgParams() = default;
    PgParams(PgParams&&) = default;
    PgParams& operator=(PgParams&&) = default;
    PgParams(const PgParams&) = delete;
    PgParams& operator=(const PgParams&) = delete;
    int count() const { return int(values.size()); }
    // The values of a statement, checked and written as `db` writes them; nullopt when a value is of a
    // kind not sent this way. Throws DbError as binding them would (text with NUL, a decimal too big).
    static std::optional<PgParams> of(const Database& db, const Params& params);
};

}  // namespace kv::dbdetail
