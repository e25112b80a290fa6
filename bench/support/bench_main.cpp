#include <benchmark/benchmark.h>

#include <QCoreApplication>

#ifdef TARVO_BENCH_GUI
#include <QGuiApplication>
using BenchApplication = QGuiApplication;
#else
using BenchApplication = QCoreApplication;
#endif

namespace {

QtMessageHandler previousHandler = nullptr;

// The database's debug lines (an upgrade's ignored statements) would bury the results.
void dropDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtDebugMsg && previousHandler)
        previousHandler(type, context, text);
}

} // namespace

// Qt SQL loads its driver as a plugin, which needs an application object; documents with text
// need fonts, which need a GUI application (on the offscreen platform: no window is shown).
int main(int argc, char** argv) {
#ifdef TARVO_BENCH_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    BenchApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(dropDebugMessages);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
