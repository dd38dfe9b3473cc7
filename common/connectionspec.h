#pragma once

#include <QString>
#include <optional>

namespace kv {

enum class Engine { SQLite, PostgreSQL };

// Where an account set (or the catalog) lives. As text:
//   sqlite:/abs/path/file.kv
//   postgresql://user@host:port/dbname        (host "localhost" etc.)
//   postgresql://user@:port/dbname?host=/socket/dir
// It never carries a password.
struct ConnectionSpec {
    Engine engine = Engine::SQLite;
    QString path;  // SQLite file
    QString host;  // PostgreSQL host name or socket folder
    int port = 5432;
    QString user;
    QString database;

    static std::optional<ConnectionSpec> parse(const QString& uri);
    QString uri() const;
    // The same server with another database (PostgreSQL) or file (SQLite).
    ConnectionSpec withDatabase(const QString& dbOrPath) const;
};

}  // namespace kv
