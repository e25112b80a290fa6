#pragma once

#include "cloud_server_process.h"
#include "core/database/sql.h"
#include "test_env.h"

#include <QDebug>
#include <QProcess>

// Runs a program to its end and returns what it printed; empty when it failed.
inline QString runText(const QString& program, const QStringList& arguments,
                       const QByteArray& input = {}) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {};
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << program << "failed:" << process.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Puts tarvo-cloud's demo catalogue into the test environment's database, as
// scripts/load_demo_data.sh does for the program; returns how many products it then holds.
inline qint64 loadDemoProducts(TestEnv& env) {
    env.db(); // creates the file with its tables
    const QString script = runText(CloudServerProcess::executablePath(),
                                   {QStringLiteral("demo-products"), QStringLiteral("--sql")});
    if (!script.contains(QStringLiteral("INSERT")))
        return 0;
    runText(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), env.databaseHelper().filePath()},
            script.toUtf8());
    return sql::selectOne(env.db(), QStringLiteral("SELECT COUNT(*) AS n FROM produk"))
        ->value(QStringLiteral("n"))
        .toLongLong();
}
