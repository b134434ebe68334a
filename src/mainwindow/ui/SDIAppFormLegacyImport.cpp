// The import of old text projects: the furniture they list, each object from its 3DS model.
#include "mainwindow/ui/SDIAppForm.h"

#include "controls/ui/MessageBox.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "mainwindow/LegacyProject.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "scene/FurnitureTree.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// "Не найден файл модели!": the folder the first version of the program was installed in;
// empty when cancelled.
QString ChooseLegacyModelFolder(QWidget *parent, const QString &start)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("GetNk3DDir"));
    dialog.setWindowTitle(TranslateText(QStringLiteral("Не найден файл модели!")));
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(TranslateText(QStringLiteral("Ошибка открытия файла модели!\n\nВыберите директорию, в которую "
                                                          "была установлена первая версия программы:")),
                             &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *model = new QFileSystemModel(&dialog);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model->setRootPath(QString());
    auto *folders = new QTreeView(&dialog);
    folders->setObjectName(QStringLiteral("DirectoryListBox1"));
    folders->setModel(model);
    // Column 0 holds the name; the others, such as size and date, say nothing useful about a
    // folder.
    for (int column = 1; column < model->columnCount(); ++column) folders->hideColumn(column);
    folders->setHeaderHidden(true);
    folders->setCurrentIndex(model->index(start));
    folders->scrollTo(model->index(start));
    layout->addWidget(folders);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *choose = buttons->addButton(TranslateText(QStringLiteral("Выбрать")), QDialogButtonBox::AcceptRole);
    choose->setObjectName(QStringLiteral("btnChoose"));
    choose->setDefault(true);
    buttons->addButton(TranslateText(QStringLiteral("Отмена")), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(420, 360);
    // An empty result means cancelled. Accepting with no current row returns the starting folder
    // instead, so the two cases differ as long as the start is not empty.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QString folder = model->filePath(folders->currentIndex());
    return folder.isEmpty() ? start : folder;
}
}

// Works in two passes: the reader's objects are collected first, then the document is cleared and
// they are inserted one by one. False means the file was damaged and the current document is
// untouched. A model that cannot be inserted does not change the result, which is still true.
bool TSDIAppForm::OpenLegacyProject(const QByteArray &file, const QString &projectFolder)
{
    // The whole file is read first; only a readable file replaces the document.
    std::vector<std::unique_ptr<TLegacyObject>> objects;
    TLegacyProjectReader reader(file);
    reader.OnObject = [&objects](TLegacyObject &object) {
        // Each object is copied so that it outlives the callback. It is held by pointer because
        // the record points at the name beside it, and that address must stay the same while the
        // vector grows.
        auto copy = std::make_unique<TLegacyObject>();
        copy->Name = object.Name;
        copy->Record = object.Record;
        // The copied record still carries the name pointer of the reader's object, so it is turned
        // to the copy's own name before it is stored.
        copy->Record.SetNamePointer(&copy->Name);
        objects.push_back(std::move(copy));
    };
    try {
        reader.Read();
    } catch (const NkDamagedData &) {
        ShowMessage(this, QMessageBox::Question, TranslateText(QStringLiteral("Ошибка")),
                    TranslateText(QStringLiteral("Неверный формат файла !")));
        return false;
    }
    // From here on the old document is gone. Everything that can reject the file has to happen
    // above this line.
    ClearProject();
    FSceneExtent = reader.SceneExtent;
    FCurveEditorState = 14;
    // The objects go where the file puts them, not to the mouse.
    if (GetMouseMode() == MOUSE_MODE_PLACE) SetMouseMode(MOUSE_MODE_NONE, 0);
    MainProgressBar->setRange(0, 100);
    MainProgressBar->show();
    for (size_t i = 0; i < objects.size(); ++i) {
        InsertLegacyObject(*objects[i], projectFolder);
        // Counting from i + 1 makes the last object reach the full range: three objects give 33,
        // 66 and 100. An empty list skips the loop, so there is no division by zero.
        MainProgressBar->setValue(int(100 * (i + 1) / objects.size()));
    }
    MainProgressBar->hide();
    if (FD3DApp) FD3DApp->Render();
    return true;
}

void TSDIAppForm::InsertLegacyObject(TLegacyObject &object, const QString &projectFolder)
{
    Furnit &record = object.Record;
    // The path from the file is replaced by the one the search returns, and the loader reads it
    // from the record. The callback lets the search ask for a folder; a hook that is set answers
    // in place of the dialog.
    record.modelFile = FindLegacyModel(record.modelFile, FLegacyModelFolder, projectFolder, [this](const QString &start) {
        return ChooseModelFolderHook ? ChooseModelFolderHook(start) : ChooseLegacyModelFolder(this, start);
    });
    // A missing or damaged model is reported by the loader and the object skipped.
    if (!InsertFrom3DS(FFurnitureTree, &record, 0))
        qCWarning(lcMainWindow) << "legacy object" << object.Name << "model" << record.modelFile << "not inserted";
}
