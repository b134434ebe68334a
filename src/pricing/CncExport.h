#pragma once
// The CNC export: the script "Data\Scripts\4PU.nks" of the data root is compiled once and its
// function "Create4PUFile" is called for every panel of the composition that stands in the
// scene, with the handles of the panel's wrapper and of its top-level object's wrapper and the
// stem "<folder>/<n>_<product name>" of the panel's file. The script reaches the scene only as
// `Scene.GetKind(handle)` and `Scene.IsSame(a, b)` and writes only through
// `Export.WriteFile(name, text)`: a file of the chosen folder, written in one step.
#include "pricing/ScriptObjects.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CHierarchyTree;
namespace Scripting { class TScriptEngine; }

namespace Pricing {

// A name for a file of the folder: path separators, "..", ':' and control characters become "_".
QString SafeCncName(const QString &name);
// The third argument of "Create4PUFile".
QString CncFileStem(const QString &folder, int number, const QString &productName);

// `Scene` of the export scripts: the wrappers' kinds by handle (-1 for a void handle).
class TCncScene : public QObject {
    Q_OBJECT
public:
    explicit TCncScene(Script::TScriptObjects &objects) : FObjects(objects) {}
    Q_INVOKABLE int GetKind(int handle) const;
    Q_INVOKABLE bool IsSame(int a, int b) const;

private:
    Script::TScriptObjects &FObjects;
};

// `Export` of the export scripts.
class TCncOutput : public QObject {
    Q_OBJECT
public:
    explicit TCncOutput(QString folder) : Folder(std::move(folder)) {}
    // `name` is a bare name, or a path whose folder is `Folder`; false (and `Error`) otherwise
    // or when the file cannot be written. The text is written as UTF-8.
    Q_INVOKABLE bool WriteFile(const QString &name, const QString &text);

    QString Folder;
    QStringList Written;
    QString Error;
};

struct TCncResult {
    int Called = 0;   // panels handed to the script
    QString Error;    // empty when the export ran to its end
};

// The script's path in the data root.
QString CncScriptFile();
// Runs the export over the panel keys in their order; the wrappers are freed at the end.
TCncResult ExportPanelsToCnc(const QString &scriptFile, const QString &folder, const std::vector<int32_t> &panelKeys,
                             CHierarchyTree &tree, Script::TScriptObjects &objects, Scripting::TScriptEngine &engine);

}
