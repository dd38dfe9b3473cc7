#pragma once

#include <QSqlResult>

struct sqlite3;
struct sqlite3_stmt;

namespace kv {

// A forward-only SQLite result that makes a row's values only when they are asked for. Qt's own SQLite
// result copies every value of a row as it steps to it, so the row is in memory twice before anyone can
// look at its size; here the row stays in the engine, and sqlite3_column_bytes tells what a value will
// take before it is copied (see ResultBudget::chargeRow). Values come as Qt's driver gives them.
class OnDemandSqliteResult : public QSqlResult {
public:
    OnDemandSqliteResult(const QSqlDriver* driver, sqlite3* connection);
    ~OnDemandSqliteResult() override;
    // The statement (a sqlite3_stmt*), null before the prepare.
    QVariant handle() const override;
    sqlite3_stmt* statement() const { return stmt_; }

protected:
    bool prepare(const QString& query) override;
    bool exec() override;
    bool reset(const QString& query) override;
    QVariant data(int i) override;
    bool isNull(int i) override;
    bool fetch(int i) override;
    bool fetchNext() override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override { return -1; }
    int numRowsAffected() override { return changes_; }
    QSqlRecord record() const override;
    void detachFromResultSet() override;

private:
    void finalize();
    bool step();  // false at the end or on an error (set as the last error)
    void fail(const QString& what, int code);
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool pendingRow_ = false;  // exec stepped to the first row, not fetched yet
    bool ended_ = false;
    int changes_ = -1;
};

}  // namespace kv
