/*
 * Reads the --db text into a DatabaseLocation and supplies the SQL that differs between SQLite and
 * PostgreSQL. parse() first asks namesPostgres(); any other text is kept whole as the SQLite file
 * path. A PostgreSQL URI is taken apart by QUrl and a key=value string by splitKeyValues(), and
 * both end as one list of key and value pairs handed in order to assign(), which fills the fields
 * Qt's driver has setters for and collects the rest in options. The SqlDialect methods choose by
 * kind alone, except schemaStatement(), which rewrites SQLite schema text through a fixed list of
 * patterns.
 */
#include "storage/sql_dialect.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace tarvo::cloud {

namespace {

using Kind = DatabaseLocation::Kind;

// The libpq connection keys a key=value string may start with.
const QRegularExpression& keyValueStart() {
    // Anchored at the start, with spaces allowed around the key, and the key must be followed by
    // '=': "host=db" and " dbname = x" match, while a file path such as "host.db" does not.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(host|hostaddr|port|dbname|user|password|passfile|service|sslmode|"
                       "connect_timeout|application_name|options|sslrootcert|sslcert|sslkey|"
                       "target_session_attrs)\\s*="));
    return pattern;
}

// libpq's quoting for a value of a key=value string.
QString quoted(QString value) {
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash just put in front of each quote. Example: a'b\c becomes 'a\'b\\c'.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Puts one connection setting where Qt's driver takes it. False for a value it cannot carry.
bool assign(DatabaseLocation& location, const QString& key, const QString& value,
            QString* problem) {
    // The five keys with fields of their own are assigned, so a later duplicate overwrites an
    // earlier one; other keys are appended to options, where duplicates are all kept.
    if (key == QLatin1String("host")) {
        location.host = value;
    } else if (key == QLatin1String("port")) {
        bool ok = false;
        // toInt fails on empty or non-numeric text; "0" or "70000" are read but refused by the
        // range check, and parse() then returns nothing.
        location.port = value.toInt(&ok);
        if (!ok || location.port < 1 || location.port > 65535) {
            if (problem)
                *problem = QStringLiteral("the PostgreSQL port must be a number from 1 to 65535");
            return false;
        }
    } else if (key == QLatin1String("dbname")) {
        location.databaseName = value;
    } else if (key == QLatin1String("user")) {
        location.userName = value;
    } else if (key == QLatin1String("password")) {
        location.password = value;
    } else {
        // Qt turns ';' into the separator of libpq's pairs, so a value cannot hold one.
        if (value.contains(QLatin1Char(';'))) {
            if (problem)
                *problem = QStringLiteral("the PostgreSQL setting %1 cannot contain ';'").arg(key);
            return false;
        }
        // Example: sslmode=require, then connect_timeout=5, give options
        // "sslmode='require';connect_timeout='5'".
        if (!location.options.isEmpty())
            location.options += QLatin1Char(';');
        location.options += key + QLatin1Char('=') + quoted(value);
    }
    return true;
}

// key = value pairs separated by spaces; a value may be single-quoted, with \' and \\.
std::optional<QList<std::pair<QString, QString>>> splitKeyValues(const QString& text) {
    QList<std::pair<QString, QString>> pairs;
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
    };
    // Each round reads one pair; the loop ends only by returning, with every pair once the text is
    // used up, or nothing for a malformed one. Example: "host=db password='a b'" gives (host, db)
    // and (password, a b).
    while (true) {
        skipSpaces();
        if (i >= text.size())
            return pairs;
        const qsizetype keyStart = i;
        while (i < text.size() && !text.at(i).isSpace() && text.at(i) != QLatin1Char('='))
            ++i;
        const QString key = text.sliced(keyStart, i - keyStart);
        skipSpaces();
        // A key with no '=' after it, or text that starts with '=', makes the whole string
        // unreadable; spaces before the '=' are allowed.
        if (key.isEmpty() || i >= text.size() || text.at(i) != QLatin1Char('='))
            return std::nullopt;
        ++i;
        skipSpaces();
        QString value;
        // An unquoted value ends at the next space; a quoted one only at its closing quote, so it
        // may hold spaces. An empty value is allowed, as "key=" at the end or "key=''".
        const bool inQuotes = i < text.size() && text.at(i) == QLatin1Char('\'');
        if (inQuotes)
            ++i;
        bool closed = !inQuotes;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (inQuotes && c == QLatin1Char('\'')) {
                ++i;
                closed = true;
                break;
            }
            if (!inQuotes && c.isSpace())
                break;
            // A backslash takes the next character as it is, inside quotes or not; a backslash
            // that is the last character is kept itself.
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                ++i;
            value += text.at(i);
            ++i;
        }
        // An opening quote with no closing one, as in password='abc, fails the whole string.
        if (!closed)
            return std::nullopt;
        pairs.append({key, value});
    }
}

} // namespace

bool DatabaseLocation::namesPostgres(const QString& text) {
    const QString trimmed = text.trimmed();
    // Letter case is ignored only for the URI schemes; keys must be lower case to match the key
    // pattern.
    return trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive) ||
           keyValueStart().match(trimmed).hasMatch();
}

std::optional<DatabaseLocation> DatabaseLocation::parse(const QString& text, QString* problem) {
    DatabaseLocation location;
    // Text not naming PostgreSQL is taken untrimmed as the SQLite file path.
    if (!namesPostgres(text)) {
        location.filePath = text;
        return location;
    }
    location.kind = Kind::Postgres;
    const QString trimmed = text.trimmed();
    // A problem already set by assign(), such as the port range, is kept in place of the general
    // one.
    const auto unreadable = [problem] {
        if (problem && problem->isEmpty())
            *problem = QStringLiteral("cannot read the PostgreSQL connection string");
        return std::nullopt;
    };

    QList<std::pair<QString, QString>> settings;
    // namesPostgres() matched either a URI scheme or a leading libpq key, and "://" tells which of
    // the two forms to read.
    if (trimmed.contains(QLatin1String("://"))) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (!url.isValid())
            return unreadable();
        if (!url.host().isEmpty())
            settings.append({QStringLiteral("host"), url.host()});
        // QUrl::port() is -1 when the URI has none, so the field keeps its -1 and the driver's
        // default port applies.
        if (url.port() > 0)
            settings.append({QStringLiteral("port"), QString::number(url.port())});
        const QString path = url.path(QUrl::FullyDecoded);
        // The path keeps its leading '/': "/shop" gives dbname "shop", and a bare "/" gives none.
        if (path.size() > 1)
            settings.append({QStringLiteral("dbname"), path.mid(1)});
        if (!url.userName().isEmpty())
            settings.append({QStringLiteral("user"), url.userName(QUrl::FullyDecoded)});
        if (!url.password().isEmpty())
            settings.append({QStringLiteral("password"), url.password(QUrl::FullyDecoded)});
        // Query parameters such as ?sslmode=require go through assign() like every other pair,
        // after the authority's, so a ?port= there overrides the URI's port.
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            settings.append({key, value});
    } else {
        const auto pairs = splitKeyValues(trimmed);
        if (!pairs)
            return unreadable();
        settings = *pairs;
    }
    // Settings are applied in order, and the first one assign() refuses ends the parse.
    for (const auto& [key, value] : settings) {
        if (!assign(location, key, value, problem))
            return unreadable();
    }
    return location;
}

QString SqlDialect::driverName() const {
    return isPostgres() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

QString SqlDialect::schemaStatement(const QString& sqliteStatement) const {
    if (!isPostgres())
        return sqliteStatement;
    if (sqliteStatement.startsWith(QLatin1String("PRAGMA")))
        return {};

    // SQLite's INTEGER holds 64 bits and its REAL is a double; text compares byte by byte
    // (the "C" collation), and an e-mail column ignores letter case. Foreign keys stay off, as
    // SQLite has them: a user whose store was removed is reported as such, not made impossible.
    static const QList<std::pair<QRegularExpression, QString>> replacements = {
        {QRegularExpression(QStringLiteral(" REFERENCES \\w+\\(\\w+\\)")), QString()},
        {QRegularExpression(QStringLiteral("\\bINTEGER PRIMARY KEY AUTOINCREMENT\\b")),
         QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")},
        {QRegularExpression(QStringLiteral("\\bINTEGER\\b")), QStringLiteral("BIGINT")},
        {QRegularExpression(QStringLiteral("\\bREAL\\b")), QStringLiteral("DOUBLE PRECISION")},
        {QRegularExpression(QStringLiteral("\\bTEXT\\b(?![^,()]*\\bCOLLATE\\b)")),
         QStringLiteral("TEXT COLLATE \"C\"")},
        {QRegularExpression(QStringLiteral("\\bCOLLATE NOCASE\\b")),
         QStringLiteral("COLLATE tarvo_nocase")},
    };
    // The order of the list matters: the AUTOINCREMENT key is rewritten before plain INTEGER,
    // which would otherwise leave "BIGINT PRIMARY KEY AUTOINCREMENT"; TEXT gets COLLATE "C" only
    // when no COLLATE follows before the next comma or parenthesis. Example: "id INTEGER PRIMARY
    // KEY AUTOINCREMENT, qty INTEGER REFERENCES p(id), email TEXT COLLATE NOCASE" becomes "id
    // BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, qty BIGINT, email TEXT COLLATE
    // tarvo_nocase".
    QString statement = sqliteStatement;
    for (const auto& [pattern, replacement] : replacements)
        statement.replace(pattern, replacement);
    return statement;
}

QStringList SqlDialect::schemaPrelude() const {
    // Empty on SQLite, whose NOCASE collation is built in.
    if (!isPostgres())
        return {};
    // Equal whatever the letter case, as SQLite's NOCASE, for unique e-mails.
    return {QStringLiteral("CREATE COLLATION IF NOT EXISTS tarvo_nocase (provider = icu,"
                           " locale = 'und-u-ks-level2', deterministic = false)")};
}

QString SqlDialect::beginStatement() const {
    return isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

QString SqlDialect::migrationLockStatement() const {
    // The two-number form of the key: it never meets the one-number keys of the stores.
    return isPostgres() ? QStringLiteral("SELECT pg_advisory_xact_lock(1952543350, 1)") : QString();
}

QString SqlDialect::storeLockStatement() const {
    // The cast gives the bound id the bigint type, which selects the one-number form of
    // pg_advisory_xact_lock, apart from the two-number migration key.
    return isPostgres() ? QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS BIGINT))")
                        : QString();
}

QString SqlDialect::wholePart(const QString& expression) const {
    // Example: -2.7 gives -2 on both. On PostgreSQL a bare cast to BIGINT would round it to -3, so
    // TRUNC cuts first; SQLite's cast to INTEGER already cuts.
    return isPostgres() ? QStringLiteral("CAST(TRUNC(%1) AS BIGINT)").arg(expression)
                        : QStringLiteral("CAST(%1 AS INTEGER)").arg(expression);
}

} // namespace tarvo::cloud
