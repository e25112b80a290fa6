// Starts or stops the PostgreSQL server the "_pg" runs of the service's tests share (a CTest
// fixture): pg_test_cluster start STATE | pg_test_cluster stop STATE. Start writes "port=N"
// and "folder=..." to STATE, or "unavailable=why" where PostgreSQL is not installed, and then
// succeeds, so that the tests report themselves skipped with that reason; a server that is
// installed but does not start fails the fixture, and with it the tests.
#include "postgres_test_server.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

bool writeState(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QString folderIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("folder="))
            return QString::fromUtf8(line.mid(7));
    }
    return {};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 ||
        (arguments.at(1) != QLatin1String("start") && arguments.at(1) != QLatin1String("stop"))) {
        std::fputs("usage: pg_test_cluster start|stop STATE-FILE\n", stderr);
        return 2;
    }
    const QString statePath = arguments.at(2);

    if (arguments.at(1) == QLatin1String("stop")) {
        const QString folder = folderIn(statePath);
        QFile::remove(statePath);
        QString problem;
        if (!folder.isEmpty() && !PostgresTestServer::stopAt(folder, &problem)) {
            std::fprintf(stderr, "pg_test_cluster: %s\n", qUtf8Printable(problem));
            return 1;
        }
        return 0;
    }

    // A server left behind by an interrupted run goes first.
    if (const QString old = folderIn(statePath); !old.isEmpty())
        PostgresTestServer::stopAt(old);
    if (const QString reason = PostgresTestServer::unavailableReason(); !reason.isEmpty()) {
        std::fprintf(stderr, "pg_test_cluster: no PostgreSQL for the tests: %s\n",
                     qUtf8Printable(reason));
        return writeState(statePath, "unavailable=" + reason.toUtf8() + '\n') ? 0 : 1;
    }
    PostgresTestServer server;
    if (!server.start()) {
        QFile::remove(statePath);
        std::fprintf(stderr, "pg_test_cluster: PostgreSQL would not start: %s\n",
                     qUtf8Printable(server.errorString()));
        return 1;
    }
    const QByteArray state =
        "port=" + QByteArray::number(server.port()) + "\nfolder=" + server.folder().toUtf8() + '\n';
    if (!writeState(statePath, state))
        return 1;
    std::printf("pg_test_cluster: PostgreSQL on 127.0.0.1:%d\n", server.port());
    server.detach();
    return 0;
}
