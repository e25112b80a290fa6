#pragma once

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

#include <cstdio>

// The database the service's tests run on: a SQLite file per service, or, when
// TARVO_CLOUD_TEST_DB is "postgresql", a fresh schema per service on a PostgreSQL test
// server. That server is the one TARVO_CLOUD_TEST_PG_STATE describes (started once for all
// tests by pg_test_cluster), else one this process starts for itself.
namespace cloud_test_database {

// What a test executable returns when its database cannot be had here (CTest SKIP_RETURN_CODE).
constexpr int skipExitCode = 77;

bool usesPostgres();

// Why the tests cannot run on the chosen database, else empty (always empty for SQLite).
QString unavailableReason();

// Why the chosen database, though installed, cannot be used, else empty.
QString startFailure();

// A fresh, empty database for one service, as --db takes it. `folder` holds a SQLite file.
// Empty when no database could be made.
QString create(const QString& folder);

// Drops the PostgreSQL schema of `location` if create() made it here, once nothing uses it any
// more: a full run makes hundreds, and the server would otherwise keep them all until it stops.
// A SQLite file goes with its folder. A schema left by a test that crashed goes with the server.
void release(const QString& location);
// Drops every schema create() made here and nobody released: at the end of a test program.
void releaseAll();

// A connection of the test's own to a database the service uses, to look into what it keeps.
// Remove it with QSqlDatabase::removeDatabase(connectionName) when done.
QSqlDatabase connect(const QString& location, const QString& connectionName);

// Everything the database keeps, for tests that look for a text that must not be stored: the
// bytes of a SQLite file with its journal, or every row of every PostgreSQL table as text.
QByteArray storedBytes(const QString& location);

} // namespace cloud_test_database

// QTEST_GUILESS_MAIN for the service's tests: a run whose database cannot be had here ends
// with skipExitCode and says why, instead of passing without testing anything.
#define TARVO_CLOUD_TEST_MAIN(TestObject)                                                          \
    int main(int argc, char* argv[]) {                                                             \
        QCoreApplication app(argc, argv);                                                          \
        if (const QString reason = cloud_test_database::unavailableReason(); !reason.isEmpty()) {  \
            std::fprintf(stderr,                                                                   \
                         "SKIP: the PostgreSQL run of these tests cannot start here: %s\n",        \
                         qUtf8Printable(reason));                                                  \
            return cloud_test_database::skipExitCode;                                              \
        }                                                                                          \
        if (const QString failure = cloud_test_database::startFailure(); !failure.isEmpty()) {     \
            std::fprintf(stderr, "FAIL: no PostgreSQL server for these tests: %s\n",               \
                         qUtf8Printable(failure));                                                 \
            return 1;                                                                              \
        }                                                                                          \
        int result = 0;                                                                            \
        {                                                                                          \
            TestObject tc;                                                                         \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = QTest::qExec(&tc, argc, argv);                                                \
        }                                                                                          \
        cloud_test_database::releaseAll();                                                         \
        return result;                                                                             \
    }
