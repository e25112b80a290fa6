#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

QtMessageHandler previousHandler = nullptr;

// The database's debug lines (an upgrade's ignored statements) would bury the results.
void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtDebugMsg && previousHandler)
        previousHandler(type, context, text);
}

} // namespace

// Qt SQL loads its driver as a plugin, which needs an application object.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(dropDebugMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
