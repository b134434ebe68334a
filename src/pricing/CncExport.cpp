/*
 * Compiles an export script, calls its function once per panel found, and reports how far the run
 * got. The script works through two objects that live only for the run: one answers questions
 * about wrapper handles, the other writes files and remembers a failure. File stems are built from
 * sanitised product names, so a path made from one stays in the folder that WriteFile checks. The
 * first failure ends the run.
 */
#include "pricing/CncExport.h"

#include "framework/Paths.h"
#include "infotree/InfoNode.h"
#include "scene/HierarchyTree.h"
#include "scripting/ScriptEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Pricing {

// Single characters go first, then pairs of dots: "a/../b" becomes "a_.._b" and then "a___b". A
// single dot stays, so "..." gives "_.".
QString SafeCncName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
                   ? QLatin1Char('_')
                   : c;
    out.replace(QStringLiteral(".."), QStringLiteral("_"));
    return out;
}

// The number keeps panels with equal product names apart: folder "out", 3 and "Door/L" give
// "out/3_Door_L".
QString CncFileStem(const QString &folder, int number, const QString &productName)
{
    return QDir(folder).filePath(QString::number(number) + QLatin1Char('_') + SafeCncName(productName));
}

int TCncScene::GetKind(int handle) const
{
    // The cast of a null pointer is null too, so an unknown handle and an object that is no node
    // both give -1.
    const auto *node = dynamic_cast<const Script::TNode *>(FObjects.Find(handle));
    return node ? node->GetKind() : -1;
}

bool TCncScene::IsSame(int a, int b) const
{
    const Script::TScriptObject *first = FObjects.Find(a);
    return first && first->IsSame(FObjects.Find(b));
}

bool TCncOutput::WriteFile(const QString &name, const QString &text)
{
    const QFileInfo given(name);
    const QString base = given.fileName();
    // A name with a separator is made absolute and cleaned before the comparison, so
    // "out/../x/1.txt" counts as folder "x", not "out".
    const bool inFolder = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                              ? true
                              : QDir::cleanPath(given.absolutePath()) == QDir::cleanPath(QFileInfo(Folder).absoluteFilePath());
    if (!inFolder || !Paths::IsBareFileName(base)) {
        Error = QStringLiteral("\"%1\": файл вне папки выгрузки").arg(name);
        return false;
    }
    const QString path = QDir(Folder).filePath(base);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        // A later successful write does not clear Error, so the export sees the failure even when
        // the script ignores the false returned here.
        Error = QStringLiteral("\"%1\": %2").arg(path, file.errorString());
        return false;
    }
    Written << path;
    return true;
}

QString CncScriptFile()
{
    return Paths::FindCaseInsensitive(Paths::ProgramFolder(), QStringLiteral("Data\\Scripts\\4PU.nks"));
}

TCncResult ExportPanelsToCnc(const QString &scriptFile, const QString &folder, const std::vector<int32_t> &panelKeys,
                             CHierarchyTree &tree, Script::TScriptObjects &objects, Scripting::TScriptEngine &engine)
{
    TCncResult result;
    QFile file(scriptFile);
    if (!QFileInfo(scriptFile).exists() || !Paths::OpenRegularFile(file, scriptFile)) {
        result.Error = QStringLiteral("Нет скрипта выгрузки \"%1\"").arg(scriptFile);
        return result;
    }
    const QString source = QString::fromUtf8(file.readAll());
    TCncScene scene(objects);
    TCncOutput output(folder);
    engine.Clear();
    engine.AddObject(QStringLiteral("Scene"), &scene);
    engine.AddObject(QStringLiteral("Export"), &output);
    // The objects go again before they do, whatever way the export ends.
    struct TDetach {
        Scripting::TScriptEngine &Engine;
        Script::TScriptObjects &Objects;
        ~TDetach()
        {
            Engine.AddObject(QStringLiteral("Scene"), nullptr);
            Engine.AddObject(QStringLiteral("Export"), nullptr);
            Objects.FreeScriptObjects();
        }
    } detach{engine, objects};
    engine.SetLines(source.split(QLatin1Char('\n')));
    if (!engine.Compile()) {
        result.Error = engine.ErrorText();
        return result;
    }
    int number = 1;
    for (const int32_t key : panelKeys) {
        CFurnitureNode *node = tree.FindNodeByKey(key);
        // A skipped key uses up no number: with the second of three keys missing, the files are
        // numbered 1 and 2.
        if (!node) continue;
        TInfoFurnitureNode *info = node->GetInfoNode();
        if (!info) continue;
        // The climb stops at the node without a parent; a panel without one is its own top.
        TInfoFurnitureNode *top = info;
        while (top->GetParent()) top = top->GetParent();
        const Script::TNode *panel = objects.BuildScriptScene(node);
        const Script::TNode *owner = objects.BuildScriptScene(top->GetEngineNode());
        const QString stem = CncFileStem(folder, number, node->GetAbout()->m_Product.name);
        bool found = false;
        const bool ran = engine.Call(QStringLiteral("Create4PUFile"),
                                     {QJSValue(panel->Handle()), QJSValue(owner ? owner->Handle() : 0), QJSValue(stem)}, &found);
        // A run that succeeds without finding the function means it is missing; a failed run is
        // reported below with the engine's own text.
        if (!found && ran) {
            result.Error = QStringLiteral("В скрипте нет функции Create4PUFile");
            return result;
        }
        if (!ran) {
            result.Error = engine.ErrorText();
            return result;
        }
        if (!output.Error.isEmpty()) {
            result.Error = output.Error;
            return result;
        }
        // Counted only after a call without errors: a failure at the third panel leaves Called at
        // 2, and files already written stay.
        ++result.Called;
        ++number;
    }
    return result;
}

}
