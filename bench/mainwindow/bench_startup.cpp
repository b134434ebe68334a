// The program's start on a fresh data folder (start window off) until the main window, with
// every form made, shows the new project's first frame, beside an empty Qt main window with one
// OpenGL view until its first frame. Both run as child processes; run under a display (xvfb-run)
// with --benchmark_repetitions=10 for medians. The closing line gives the ratio beside the goal.
#include "../include/TimeKeeper.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// Seconds from the start of `program` to its end; negative when it failed.
double RunToFirstFrame(const QString &program, const QStringList &arguments)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NK3D_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

void Report(benchmark::State &state, double seconds)
{
    if (seconds < 0) state.SkipWithError("the program did not reach its first frame");
    else state.SetIterationTime(seconds);
}

void BM_Nk3dFirstFrame(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir data;
        QFile settings(data.filePath(QStringLiteral("settings.ini")));
        settings.open(QIODevice::WriteOnly);
        settings.write("[NewProject]\r\nIsForm=0\r\n");
        settings.close();
        Report(state, RunToFirstFrame(TestPaths::Built("app/nk3d"), {QStringLiteral("--data-dir"), data.path()}));
    }
}
BENCHMARK(BM_Nk3dFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BareQtFirstFrame(benchmark::State &state)
{
    for (auto _ : state) Report(state, RunToFirstFrame(QString::fromUtf8(TestPaths::Beside("bench_bare_gl_window")), {}));
}
BENCHMARK(BM_BareQtFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTimeKeeper keeper([](const TTimeKeeper &k) {
        const double program = k.Time("BM_Nk3dFirstFrame"), bare = k.Time("BM_BareQtFirstFrame");
        if (program <= 0 || bare <= 0) return;
        std::printf("\nstart-up to the first frame: %.0f ms, bare Qt %.0f ms: ratio %.2f (goal: at most 3), "
                    "%.2f s (goal: under 2 s)\n",
                    program, bare, program / bare, program / 1000.0);
    });
    benchmark::RunSpecifiedBenchmarks(&keeper);
    benchmark::Shutdown();
    return 0;
}
