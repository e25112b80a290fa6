/*
 * Starts the Qt core application, sets its name and version, and hands the arguments to the
 * command-line runner.
 */
#include "app/command_line.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-cloud"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
    return tarvo::cloud::runCommandLine(QCoreApplication::arguments());
}
