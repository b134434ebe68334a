// The program's start on a fresh data folder (start window off) until its main window, with
// every form made, has shown the new project's first rendered picture, beside a bare Qt main
// window with one OpenGL view, placed as the program's is (filling the screen), until it has
// shown its first picture. Both run as child processes, ending themselves at once at that
// picture, taken in turns so that both meet the same state of the machine; the medians of the
// turns are compared. Goals: at most 3 times the bare window, under 2 s. Run under a display
// of 1920 x 1080 (xvfb-run -s "-screen 0 1920x1080x24").
#include "../include/Goal.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <vector>

namespace {
// Seconds from the start of `program` to its end; negative when it failed.
double RunToFirstPicture(const QString &program, const QStringList &arguments)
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

double Nk3dStart()
{
    QTemporaryDir data;
    QFile settings(data.filePath(QStringLiteral("settings.ini")));
    settings.open(QIODevice::WriteOnly);
    settings.write("[NewProject]\r\nIsForm=0\r\n");
    settings.close();
    return RunToFirstPicture(TestPaths::Built("app/nk3d"), {QStringLiteral("--data-dir"), data.path()});
}

double BareStart() { return RunToFirstPicture(QString::fromUtf8(TestPaths::Beside("bench_bare_gl_window")), {}); }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_FirstPicture(benchmark::State &state)
{
    std::vector<double> program, bare;
    for (auto _ : state) {
        // A first run of each outside the count: the system's file cache filled for both.
        if (program.empty() && (Nk3dStart() < 0 || BareStart() < 0)) {
            state.SkipWithError("a program did not reach its first picture");
            return;
        }
        const double p = Nk3dStart(), b = BareStart();
        if (p < 0 || b < 0) {
            state.SkipWithError("a program did not reach its first picture");
            return;
        }
        program.push_back(p);
        bare.push_back(b);
        state.SetIterationTime(p);
    }
    const double p = Median(program), b = Median(bare);
    state.counters["nk3d_ms"] = p * 1000;
    state.counters["bare_qt_ms"] = b * 1000;
    PrintGoal("start-up to the first rendered picture / bare Qt GL window", p / b, TGoalRelation::AtMost, 3);
    PrintGoal("start-up to the first rendered picture", p, TGoalRelation::Below, 2, " s");
}
BENCHMARK(BM_FirstPicture)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
