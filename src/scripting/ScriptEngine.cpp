#include "scripting/ScriptEngine.h"

#include <QJSEngine>
#include <QObject>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Scripting {

// Interrupts the engine when a run outlives its limit. One thread per engine, started with the
// first run and waiting between runs, so arming costs a lock and no thread start. The thread is
// woken only from its idle wait: a timed wait ends at its deadline, which is never later than
// a newer run's, and looks again then; so short runs in a row cost no thread switches.
class TScriptEngine::TWatchdog {
public:
    explicit TWatchdog(QJSEngine &engine) : FEngine(engine) {}
    ~TWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FWake.notify_one();
        if (FThread.joinable()) FThread.join();
    }

    void Arm(int ms)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (!FThread.joinable()) FThread = std::thread([this] { Loop(); });
        FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        FArmed = true;
        FFired = false;
        ++FRun;
        if (FIdle) FWake.notify_one();
    }
    // True when the run was stopped.
    bool Disarm()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FArmed = false;
        const bool fired = FFired;
        FFired = false;
        return fired;
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        while (!FStop) {
            if (!FArmed) {
                FIdle = true;
                FWake.wait(lock);
                FIdle = false;
                continue;
            }
            const auto run = FRun;
            const auto deadline = FDeadline;
            FWake.wait_until(lock, deadline, [&] { return FStop || !FArmed || FRun != run; });
            if (FArmed && FRun == run && std::chrono::steady_clock::now() >= deadline) {
                FFired = true;
                FArmed = false;
                FEngine.setInterrupted(true);  // thread-safe by the engine's contract
            }
        }
    }

    QJSEngine &FEngine;
    std::thread FThread;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::chrono::steady_clock::time_point FDeadline;
    unsigned long FRun = 0;
    bool FArmed = false, FFired = false, FStop = false, FIdle = false;
};

TScriptEngine::TScriptEngine() : FEngine(std::make_unique<QJSEngine>())
{
    // No extensions are installed: the engine knows the language's own objects only.
    FWatchdog = std::make_unique<TWatchdog>(*FEngine);
    // Kept out of the scripts' reach, so a script that replaces Object.defineProperty cannot
    // change how the next names are made.
    FDefine = FEngine->evaluate(QStringLiteral(
        "(function () { var define = Object.defineProperty;"
        " return function (g, n, v, w) { define(g, n, {value: v, writable: w, configurable: true, enumerable: true}); }; })()"));
    FDelete = FEngine->evaluate(QStringLiteral("(function (g, n) { delete g[n]; })"));
}

TScriptEngine::~TScriptEngine()
{
    FWatchdog.reset();
}

void TScriptEngine::ClearNames()
{
    QJSValue global = FEngine->globalObject();
    for (const QString &name : FNames) FDelete.call({global, name});
    FNames.clear();
}

void TScriptEngine::Clear()
{
    ClearNames();
    FLines.clear();
    FProgram = QJSValue();
    FFunctions = QJSValue();
    FError.clear();
    FErrorLine = 0;
}

void TScriptEngine::Define(const QString &name, double value, bool writable)
{
    FDefine.call({FEngine->globalObject(), name, value, writable});
    FNames.push_back(name);
}

void TScriptEngine::AddConstant(const QString &name, double value)
{
    Define(name, value, false);
}

void TScriptEngine::AddVariable(const QString &name, double value)
{
    Define(name, value, true);
}

void TScriptEngine::AddObject(const QString &name, QObject *object)
{
    if (!object) {
        FEngine->globalObject().deleteProperty(name);
        return;
    }
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    FEngine->globalObject().setProperty(name, FEngine->newQObject(object));
}

void TScriptEngine::SetLines(const QStringList &lines)
{
    FLines = lines;
    FProgram = QJSValue();
    FFunctions = QJSValue();
}

bool TScriptEngine::Failed(const QJSValue &error)
{
    FErrorLine = error.property(QStringLiteral("lineNumber")).toInt();
    FError = error.toString();
    if (FErrorLine > 0) FError += QStringLiteral(" (строка %1)").arg(FErrorLine);
    return false;
}

bool TScriptEngine::Compile()
{
    FError.clear();
    FErrorLine = 0;
    FFunctions = QJSValue();
    // The lines become the body of a function, so that compiling runs nothing; the header
    // stands on line 0 and the first script line keeps its number 1. The function gives back a
    // look-up of the functions its lines declared.
    const QString source = QStringLiteral("(function () { 'use strict';\n") + FLines.join(QLatin1Char('\n')) +
                           QStringLiteral("\n;return function (n) { if (!/^[A-Za-z_$][A-Za-z0-9_$]*$/.test(n)) return undefined;"
                                          " try { var f = eval(n); return typeof f === 'function' ? f : undefined; }"
                                          " catch (e) { return undefined; } }; })");
    QJSValue program = FEngine->evaluate(source, QString(), 0);
    if (program.isError()) {
        FProgram = QJSValue();
        return Failed(program);
    }
    FProgram = program;
    return true;
}

bool TScriptEngine::Invoke(QJSValue function, const QList<QJSValue> &arguments)
{
    FError.clear();
    FErrorLine = 0;
    FEngine->setInterrupted(false);
    FWatchdog->Arm(TimeLimitMs);
    const QJSValue result = function.call(arguments);
    const bool stopped = FWatchdog->Disarm();
    FEngine->setInterrupted(false);
    if (stopped) {
        FError = QStringLiteral("Скрипт остановлен: дольше %1 с").arg(TimeLimitMs / 1000.0);
        return false;
    }
    if (result.isError()) return Failed(result);
    if (function.strictlyEquals(FProgram)) FFunctions = result;
    return true;
}

void TScriptEngine::Use(const QJSValue &program)
{
    FProgram = program;
    FFunctions = QJSValue();
}

bool TScriptEngine::Run()
{
    if (!FProgram.isCallable()) {
        FError = QStringLiteral("Скрипт не откомпилирован");
        return false;
    }
    return Invoke(FProgram, {});
}

bool TScriptEngine::Call(const QString &function, const QList<QJSValue> &arguments, bool *found)
{
    if (found) *found = false;
    if (!FFunctions.isCallable() && !Run()) return false;
    const QJSValue target = FFunctions.call({function});
    if (!target.isCallable()) return true;
    if (found) *found = true;
    return Invoke(target, arguments);
}

double TScriptEngine::Value(const QString &name) const
{
    const QJSValue v = FEngine->globalObject().property(name);
    return v.isUndefined() ? std::nan("") : v.toNumber();
}

bool TScriptEngine::Has(const QString &name) const
{
    return FEngine->globalObject().hasProperty(name);
}

}
