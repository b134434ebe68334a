/*
 * Hosts the catalogue tree and the product editor in one modal dialog and exports their rows as
 * 3DS models. SetDatabases gives both halves the same tables, and each row selected in the tree
 * goes to the product editor, which stores the row it showed before. The export button and the
 * tree's own save both end in ExportTo, which writes the editor's fields back before it reads the
 * tables. Opening the dialog switches the main window's light on if needed, and closing it
 * restores the earlier state.
 */
#include "objects/ui/ObjectsDBForm.h"

#include "catalogue/ui/FrameABaseTree.h"
#include "framework/Error.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"
#include "objects/ModelExport.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectTables.h"
#include "objects/ui/ProductEditor.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Objects {

TObjectsDBForm::TObjectsDBForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ObjectsDBForm"));
    setWindowTitle(TranslateText(QStringLiteral("Редактирование каталога обьектов")));
    setModal(true);
    resize(900, 640);
    auto *layout = new QVBoxLayout(this);
    // The catalogue's pages; cabinets and panels are catalogues of their own that this editor
    // does not show: their pages stay hidden.
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    auto *objects = new QWidget(pcPages);
    objects->setObjectName(QStringLiteral("TabSheet1"));
    auto *objectsLayout = new QVBoxLayout(objects);
    objectsLayout->setContentsMargins(0, 0, 0, 0);
    pcPages->addTab(objects, TranslateText(QStringLiteral("Объекты")));
    for (const auto &[name, caption] : {std::pair{"tsCupboards", "Шкафы"}, std::pair{"tsPanels", "Панели"}}) {
        auto *page = new QWidget(pcPages);
        page->setObjectName(QString::fromLatin1(name));
        pcPages->setTabVisible(pcPages->addTab(page, TranslateText(QString::fromUtf8(caption))), false);
    }
    pcPages->setCurrentIndex(0);
    layout->addWidget(pcPages, 1);
    auto *splitter = new QSplitter(objects);
    FrameABaseTree1 = new Catalogue::TFrameABaseTree(splitter);
    FrameDBRowObjectProduct1 = new TFrameDBRowObjectProduct(splitter);
    splitter->addWidget(FrameABaseTree1);
    splitter->addWidget(FrameDBRowObjectProduct1);
    // Index 1 is the product editor: it takes the extra width when the dialog grows.
    splitter->setStretchFactor(1, 1);
    objectsLayout->addWidget(splitter, 1);
    auto *buttons = new QHBoxLayout;
    btnExport = new QPushButton(TranslateText(QStringLiteral("Экспорт в модели 3DS...")), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    buttons->addWidget(btnExport);
    buttons->addStretch(1);
    auto *close = new QPushButton(TranslateText(QStringLiteral("Закрыть")), this);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(btnExport, &QPushButton::clicked, this, [this] { ExportClick(); });
    // accept leads to done, where the fields are stored.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Folders arrive here as well as products; SetRow empties the editor for a row that is not a
    // product.
    FrameABaseTree1->OnSelectRow = [this](Catalogue::TAFolderBase *row) { FrameDBRowObjectProduct1->SetRow(row); };
    ChooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, TranslateText(QStringLiteral("Файлы модели 3DS (*.3ds)")));
    };
    // The leading :: selects the free function; without it the name would mean this member, and
    // the lambda would not reach the message box.
    ShowMessage = [this](const QString &text) {
        ::ShowMessage(this, QMessageBox::Information, TranslateText(QStringLiteral("Редактирование каталога обьектов")), text);
    };
    // Calls through the member instead of copying it, so a handler the host sets later also
    // receives the product editor's messages.
    FrameDBRowObjectProduct1->ShowMessage = [this](const QString &text) { ShowMessage(text); };
}

void TObjectsDBForm::SetDatabases(TObjectDatabases *db)
{
    FDb = db;
    FrameDBRowObjectProduct1->SetDatabases(db);
    if (db) FrameABaseTree1->SetTables(db->DBTableObjectCatalogue, db->DBTableObjectProducts, 0);
    // The tree's save offers the 3DS models too: written below the folder of the chosen name.
    if (db) {
        // The export entry lives in the table and not in the form, so it can outlast the dialog.
        // The QPointer turns null when the form is destroyed, and the entry then does nothing.
        auto &exports = db->DBTableObjectCatalogue->Exports;
        const QString description = TranslateText(QStringLiteral("Модели 3DS"));
        // Calling SetDatabases again with the same set finds the description and adds no second
        // entry.
        if (std::none_of(exports.begin(), exports.end(), [&](const auto &x) { return x.Description == description; }))
            exports.push_back({[form = QPointer<TObjectsDBForm>(this)](Catalogue::TAFolderBase *row, Catalogue::TDBATableBase *,
                                                                         Catalogue::TDBATableBase *, const QString &file) {
                                   if (form) form->ExportTo(row, QFileInfo(file).absolutePath());
                               },
                               description, QStringLiteral("*.3ds")});
    }
}

// Without a GlobalLightOn callback the light counts as on and is left alone. If it was off,
// FLightWasOn becomes false and the light is switched on here; done then finds on against false
// and switches it off again.
void TObjectsDBForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The previews are lit by the main window's virtual light while the editor is open.
    FLightWasOn = !GlobalLightOn || GlobalLightOn();
    if (!FLightWasOn && ToggleGlobalLight) ToggleGlobalLight();
}

// QDialog routes accept, reject and the window's close button through here, so the edited fields
// are stored however the dialog is closed; there is no discarding them.
void TObjectsDBForm::done(int result)
{
    FrameDBRowObjectProduct1->StoreRow();
    // Compares with the state at opening, so a light switched by hand in the meantime is put back
    // too.
    if (GlobalLightOn && ToggleGlobalLight && GlobalLightOn() != FLightWasOn) ToggleGlobalLight();
    QDialog::done(result);
}

void TObjectsDBForm::ExportClick()
{
    Catalogue::TAFolderBase *row = FrameABaseTree1->Current();
    if (!FDb || !row) return;
    const QString folder = ChooseFolder ? ChooseFolder() : QString();
    // An empty path means the folder dialog was cancelled.
    if (folder.isEmpty()) return;
    ExportTo(row, folder);
}

// Needs FDb to be set, since it is dereferenced without a test.
void TObjectsDBForm::ExportTo(Catalogue::TAFolderBase *row, const QString &folder)
{
    // Puts values still sitting in the fields into the row first, so the models are written from
    // what the user sees.
    FrameDBRowObjectProduct1->StoreRow();
    TExportReport report;
    try {
        // An NkError ends the export with its message alone; no counts are shown then. Failures
        // that do not throw come back in the report.
        report = ExportBranch(*FDb, row, folder, FindTexture);
    } catch (const NkError &e) {
        ShowMessage(e.Message());
        return;
    }
    // The second and third lines appear only when their lists hold something: 3 written and A, B
    // skipped gives a count line with 3 and one line naming "A, B".
    QString text = TranslateText(QStringLiteral("Записано моделей: %1")).arg(report.Written);
    if (!report.Skipped.isEmpty())
        text += QLatin1Char('\n') + TranslateText(QStringLiteral("Пропущены: %1")).arg(report.Skipped.join(QStringLiteral(", ")));
    if (!report.Failures.isEmpty())
        text += QLatin1Char('\n') + TranslateText(QStringLiteral("Не записаны: %1")).arg(report.Failures.join(QStringLiteral(", ")));
    ShowMessage(text);
}

}
