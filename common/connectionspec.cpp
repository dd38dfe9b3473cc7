/*
 * Translates between a connection string and its parts, for SQLite files and PostgreSQL servers.
 * parse picks the engine by the scheme, in any letter case, and returns nothing for a string it
 * cannot use. uri writes the string from the parts, and withDatabase copies them with another
 * target.
 */
#include "common/connectionspec.h"

#include <QUrl>
#include <QUrlQuery>

namespace kv {

std::optional<ConnectionSpec> ConnectionSpec::parse(const QString& uri) {
    ConnectionSpec s;
    if (uri.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        s.engine = Engine::SQLite;
        s.path = uri.mid(7);
        if (s.path.startsWith(QLatin1String("//"))) s.path = s.path.mid(2);
        if (s.path.isEmpty()) return std::nullopt;
        return s;
    }
    if (uri.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        uri.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        QUrl url(uri, QUrl::StrictMode);
        if (!url.isValid()) return std::nullopt;
        s.engine = Engine::PostgreSQL;
        s.host = url.host();
        s.port = url.port(5432);
        s.user = url.userName();
        // The path's leading slash is no part of the name.
        s.database = url.path().mid(1);
        QUrlQuery query(url);
        // A socket folder cannot stand in the authority, so it comes as the query's host, which
        // replaces the one read above.
        if (query.hasQueryItem(QStringLiteral("host")))
            s.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        if (!url.password().isEmpty()) return std::nullopt;  // passwords never travel in the string
        if (s.database.isEmpty()) return std::nullopt;
        return s;
    }
    return std::nullopt;
}

QString ConnectionSpec::uri() const {
    if (engine == Engine::SQLite) return QStringLiteral("sqlite:") + path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setPath(u'/' + database);
    url.setPort(port);
    // A host that begins with a slash is a socket folder; it goes into the query percent-encoded,
    // /tmp as %2Ftmp.
    if (host.startsWith(u'/')) {
        url.setHost(QString());
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("host"), QString::fromLatin1(QUrl::toPercentEncoding(host)));
        url.setQuery(q);
        // QUrl drops an empty host with a port; build the authority by hand.
        return QStringLiteral("postgresql://%1@:%2/%3?host=%4")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(user)))
            .arg(port)
            .arg(database, QString::fromLatin1(QUrl::toPercentEncoding(host)));
    }
    url.setHost(host);
    return url.toString();
}

ConnectionSpec ConnectionSpec::withDatabase(const QString& dbOrPath) const {
    ConnectionSpec s = *this;
    if (engine == Engine::SQLite)
        s.path = dbOrPath;
    else
        s.database = dbOrPath;
    return s;
}

}  // namespace kv
