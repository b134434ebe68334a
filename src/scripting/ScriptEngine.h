#pragma once
// The engine that runs the program's short user scripts: C-like statements such as
// "{ Cost = Count*10; }", read as JavaScript by a bare QJSEngine. The engine has no file,
// network, process or module access (nothing but the language's own objects and what the
// caller hands it), runs in strict mode (a misspelt name is an error, not a new global),
// keeps constants read-only, and stops a run that takes longer than `TimeLimitMs`. Errors carry
// the line of the script lines as they were set.
#include <QJSValue>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QJSEngine;
class QObject;

namespace Scripting {

class TScriptEngine {
public:
    TScriptEngine();
    ~TScriptEngine();
    TScriptEngine(const TScriptEngine &) = delete;
    TScriptEngine &operator=(const TScriptEngine &) = delete;

    // Forgets the lines, the compiled program and every constant and variable added.
    void Clear();
    // Forgets the constants and variables only; the compiled program stays.
    void ClearNames();
    // A global name the scripts read (a constant refuses assignment) or read and write.
    void AddConstant(const QString &name, double value);
    void AddVariable(const QString &name, double value);
    // An object of the caller's reached by scripts under that name (its invokable methods);
    // the engine does not own it. Kept over Clear; null takes the name away.
    void AddObject(const QString &name, QObject *object);

    void SetLines(const QStringList &lines);
    const QStringList &Lines() const { return FLines; }
    // Compiles the lines as one block of statements; false with `ErrorText`.
    bool Compile();
    // Runs the compiled block; false with `ErrorText` when it threw or ran out of time.
    bool Run();
    // The compiled program, to be run again later without compiling (`Use`).
    QJSValue Program() const { return FProgram; }
    void Use(const QJSValue &program);
    // Calls a function the compiled lines define at their top level; false with `ErrorText`
    // when it threw or ran out of time. A missing function does nothing: true, `found` false.
    bool Call(const QString &function, const QList<QJSValue> &arguments, bool *found = nullptr);
    // The current value of a global name as a number (NaN when it is not a number).
    double Value(const QString &name) const;
    bool Has(const QString &name) const;
    // The message of the last failure: the engine's text and the line of the script lines.
    const QString &ErrorText() const { return FError; }
    // Line of the last failure (1 = the first of the lines set), 0 when unknown.
    int ErrorLine() const { return FErrorLine; }

    QJSEngine &Js() { return *FEngine; }

    int TimeLimitMs = 2000;

private:
    class TWatchdog;
    void Define(const QString &name, double value, bool writable);
    bool Invoke(QJSValue function, const QList<QJSValue> &arguments);
    bool Failed(const QJSValue &error);

    std::unique_ptr<QJSEngine> FEngine;
    std::unique_ptr<TWatchdog> FWatchdog;
    QJSValue FDefine, FDelete;
    QJSValue FProgram;  // the compiled lines as a function; its result the top-level functions
    QJSValue FFunctions;
    QStringList FLines;
    std::vector<QString> FNames;
    QString FError;
    int FErrorLine = 0;
};

}
