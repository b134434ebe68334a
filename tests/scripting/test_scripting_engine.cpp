// The script engine: statements in braces over constants and variables, errors with their
// line, a stopped endless loop, and nothing of the machine within the scripts' reach.
#include "scripting/ScriptEngine.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QObject>

#include <gtest/gtest.h>

#include "CoreApplicationEnvironment.h"

using Scripting::TScriptEngine;

NK3D_CORE_APPLICATION_FOR_TESTS;

namespace test_scripting_engine {

// Compiles and runs one block; the error text when either fails.
QString RunBlock(TScriptEngine &engine, const QString &script)
{
    engine.SetLines({QStringLiteral("{"), script, QStringLiteral("}")});
    if (!engine.Compile()) return QStringLiteral("compile: ") + engine.ErrorText();
    if (!engine.Run()) return QStringLiteral("run: ") + engine.ErrorText();
    return {};
}

class TRecorder : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Note(const QString &text) { Notes << text; }
    QStringList Notes;
};

}

using namespace test_scripting_engine;

TEST(ScriptingEngine, ComputesOverConstantsAndVariables)
{
    TScriptEngine engine;
    engine.AddConstant(QStringLiteral("Count"), 1.5);
    engine.AddConstant(QStringLiteral("Rate"), 2);
    engine.AddVariable(QStringLiteral("Edge"), 0);
    engine.AddVariable(QStringLiteral("Cost"), 0);
    EXPECT_EQ(RunBlock(engine, QStringLiteral("Edge = Count*Rate; Cost = Edge + 1;")), QString());
    EXPECT_DOUBLE_EQ(engine.Value(QStringLiteral("Edge")), 3);
    EXPECT_DOUBLE_EQ(engine.Value(QStringLiteral("Cost")), 4);
    // A C-like if and a loop read as they stand.
    EXPECT_EQ(RunBlock(engine, QStringLiteral("if (Count > 1) { Cost = 0; for (var i = 0; i < 3; i++) Cost += i; }")), QString());
    EXPECT_DOUBLE_EQ(engine.Value(QStringLiteral("Cost")), 3);

    // Clear forgets the names: a script that uses them no longer runs.
    engine.Clear();
    EXPECT_FALSE(engine.Has(QStringLiteral("Cost")));
    EXPECT_TRUE(std::isnan(engine.Value(QStringLiteral("Cost"))));
    EXPECT_NE(RunBlock(engine, QStringLiteral("Cost = 1;")), QString());
}

TEST(ScriptingEngine, ConstantsRefuseAssignmentAndUnknownNamesAreErrors)
{
    TScriptEngine engine;
    engine.AddConstant(QStringLiteral("Count"), 2);
    engine.AddVariable(QStringLiteral("Cost"), 0);
    const struct {
        const char *script;
        bool runs;
    } cases[] = {
        {"Count = 5;", false},          // a constant stays
        {"cost = 5;", false},           // a misspelt name is no new global
        {"Cost = Count * 10;", true},
        {"var local = 3; Cost = local;", true},
        {"Cost = ", false},             // does not compile
    };
    for (const auto &c : cases) {
        const QString error = RunBlock(engine, QString::fromUtf8(c.script));
        EXPECT_EQ(error.isEmpty(), c.runs) << c.script << " " << error.toStdString();
    }
    EXPECT_DOUBLE_EQ(engine.Value(QStringLiteral("Count")), 2);
    EXPECT_FALSE(engine.Has(QStringLiteral("cost")));
}

TEST(ScriptingEngine, ErrorsNameTheLineOfTheScript)
{
    TScriptEngine engine;
    engine.AddVariable(QStringLiteral("Cost"), 0);
    // A syntax error on the second line of the lines set.
    engine.SetLines({QStringLiteral("{"), QStringLiteral("Cost = (1 + ;"), QStringLiteral("}")});
    EXPECT_FALSE(engine.Compile());
    EXPECT_EQ(engine.ErrorLine(), 2);
    EXPECT_TRUE(engine.ErrorText().contains(QStringLiteral("строка 2"))) << engine.ErrorText().toStdString();
    // A run-time error on the third line.
    engine.SetLines({QStringLiteral("{"), QStringLiteral("Cost = 1;"), QStringLiteral("Cost = missing + 1;"), QStringLiteral("}")});
    ASSERT_TRUE(engine.Compile());
    EXPECT_FALSE(engine.Run());
    EXPECT_EQ(engine.ErrorLine(), 3);
    EXPECT_TRUE(engine.ErrorText().contains(QStringLiteral("missing"))) << engine.ErrorText().toStdString();
}

TEST(ScriptingEngine, AnEndlessLoopIsStoppedAtTheLimitAndTheEngineRunsOn)
{
    TScriptEngine engine;
    engine.AddVariable(QStringLiteral("Cost"), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_NE(RunBlock(engine, QStringLiteral("while (true) { Cost = Cost + 1; }")), QString());
    const qint64 ms = timer.elapsed();
    EXPECT_GE(ms, 1900);
    EXPECT_LT(ms, 10000);
    EXPECT_TRUE(engine.ErrorText().contains(QStringLiteral("остановлен"))) << engine.ErrorText().toStdString();
    // The next run is not stopped by the last one's interruption.
    EXPECT_EQ(RunBlock(engine, QStringLiteral("Cost = 7;")), QString());
    EXPECT_DOUBLE_EQ(engine.Value(QStringLiteral("Cost")), 7);
}

TEST(ScriptingEngine, CallsAFunctionTheLinesDefineAndPassesOverAMissingOne)
{
    TScriptEngine engine;
    TRecorder recorder;
    engine.AddObject(QStringLiteral("Out"), &recorder);
    engine.SetLines({QStringLiteral("function Create4PUFile(panel, top, name) {"),
                     QStringLiteral("  Out.Note(name + ':' + panel + ':' + top);"), QStringLiteral("}")});
    ASSERT_TRUE(engine.Compile()) << engine.ErrorText().toStdString();
    bool found = false;
    EXPECT_TRUE(engine.Call(QStringLiteral("Create4PUFile"), {QJSValue(3), QJSValue(1), QJSValue(QStringLiteral("x/3_Полка"))}, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(recorder.Notes, QStringList{QStringLiteral("x/3_Полка:3:1")});
    // A name that is not a function, or not a name at all, calls nothing.
    for (const char *name : {"Missing", "Out", "1+1", "Out.Note('x')"}) {
        EXPECT_TRUE(engine.Call(QString::fromUtf8(name), {}, &found)) << name;
        EXPECT_FALSE(found) << name;
    }
    EXPECT_EQ(recorder.Notes.size(), 1);
}

TEST(ScriptingEngine, ScriptsReachNoFilesProcessesOrModules)
{
    TScriptEngine engine;
    engine.AddVariable(QStringLiteral("Cost"), 0);
    // None of the ways a script host usually offers to the outside exists.
    for (const char *name : {"Qt", "require", "XMLHttpRequest", "print", "console", "process", "File"}) {
        EXPECT_EQ(RunBlock(engine, QStringLiteral("Cost = (typeof %1 === 'undefined') ? 1 : 0;").arg(QString::fromUtf8(name))),
                  QString()) << name;
        EXPECT_DOUBLE_EQ(engine.Value(QStringLiteral("Cost")), 1) << name;
    }
    EXPECT_NE(RunBlock(engine, QStringLiteral("import('/etc/passwd');")), QString());
}

#include "test_scripting_engine.moc"
