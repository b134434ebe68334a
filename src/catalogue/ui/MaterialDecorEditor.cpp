/*
 * Shows and stores a decor row or a folder row in one set of fields, and adds picture files to the
 * catalogue as new decors. The editor supplies typed overrides to its base class, which keeps the
 * current row in FMaterial or FFolder. Values go from row to field through the Show methods and
 * back through the Store methods, with a change of scale in both directions. FBusy blocks storing
 * while code itself writes to the fields. The catalogue frame owns the tree and the add button,
 * and marks the editor's FChanged when the tree or the button alters rows.
 */
#include "catalogue/ui/MaterialDecorEditor.h"

#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/MaterialPreviewFrame.h"
#include "controls/ui/FloatEdit.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoAnalysis.h"
#include "regimes/ViewRegime.h"
#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "startup/Translation.h"
#include "startup/ui/SmallDialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace Catalogue;

namespace {
// Factor from radians, in which rows keep angles, to the degrees shown: a stored M_PI / 2 appears
// as 90.
constexpr double Degrees = 180.0 / M_PI;

}

TDBRowWallMaterialFrame::TDBRowWallMaterialFrame(QWidget *parent)
    : TMaterialRowEditor(parent, "DBRowWallMaterialFrame1", {"PREVIEWDECOR.NkM", 0.3, Regime::Regime3DPlanner, false, true})
{
    auto *material = new QWidget(this);
    auto *form = new QFormLayout(material);
    MaterialName = new QLineEdit(material);
    MaterialName->setObjectName(QStringLiteral("MaterialName"));
    form->addRow(NkText("Наименование:"), MaterialName);

    // The mapping page and its six controls come from a shared maker. The members taken from it
    // here are the same widgets, so the two connect blocks below must come after this.
    const TMappingPage mapping = MakeMappingPage(this, 9999);
    feSizeU = mapping.SizeU, feSizeV = mapping.SizeV, feMoveU = mapping.MoveU, feMoveV = mapping.MoveV;
    feAngle = mapping.Angle, isStretchTexture = mapping.Stretch;
    AddPages(material, new QWidget(this), mapping.Page);

    connect(MaterialName, &QLineEdit::editingFinished, this, &TDBRowWallMaterialFrame::MaterialNameExit);
    MaterialName->installEventFilter(this);
    for (TFloatEdit *e : {feSizeU, feSizeV, feMoveU, feMoveV, feAngle}) {
        // Enter and the spin buttons' release.
        connect(e, &TFloatEdit::OnChange, this, &TDBRowWallMaterialFrame::ChangeTexture);
        e->installEventFilter(this);
    }
    isStretchTexture->installEventFilter(this);
    // The clicked signal comes from the user alone. A setChecked call while a row is being shown
    // does not emit it, so showing a row does not store it.
    connect(isStretchTexture, &QCheckBox::clicked, this, &TDBRowWallMaterialFrame::isStretchTextureClick);
    // Last in the constructor, because the overrides that fill the fields use the widget pointers
    // without a null check.
    ShowRow();
}

void TDBRowWallMaterialFrame::ChangeTexture()
{
    // Without a material this stores nothing, so a changed field does not write a folder by this
    // path. StoreOnEnter has no such test, and Enter therefore reaches StoreRow for a folder as
    // well.
    if (FMaterial && !FBusy) StoreRow();
}

void TDBRowWallMaterialFrame::MaterialNameKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) MaterialNameExit();
}

namespace {
bool DecorEditorEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
}

// Enter in a texture field stores the row (also when the value is the one shown), once the
// field has taken the key.
void TDBRowWallMaterialFrame::feSizeUKeyDown(int key) { StoreOnEnter(key); }
void TDBRowWallMaterialFrame::feSizeVKeyDown(int key) { StoreOnEnter(key); }
void TDBRowWallMaterialFrame::feMoveUKeyDown(int key) { StoreOnEnter(key); }
void TDBRowWallMaterialFrame::feMoveVKeyDown(int key) { StoreOnEnter(key); }
void TDBRowWallMaterialFrame::feAngleKeyDown(int key) { StoreOnEnter(key); }
void TDBRowWallMaterialFrame::isStretchTextureKeyDown(int) {}

void TDBRowWallMaterialFrame::StoreOnEnter(int key)
{
    // The event filter sees the key before the field does, so an immediate StoreRow could read the
    // old number. The queued call runs after the field has handled Enter. FBusy is tested when the
    // key arrives, not when the queued call runs, and Qt drops the call if this frame is destroyed
    // first.
    if (DecorEditorEnter(key) && !FBusy) QMetaObject::invokeMethod(this, [this] { StoreRow(); }, Qt::QueuedConnection);
}

bool TDBRowWallMaterialFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Pairs a watched widget with its key method. A widget given an event filter in the
        // constructor needs an entry here, or its keys go straight to the base class.
        const std::pair<QObject *, void (TDBRowWallMaterialFrame::*)(int)> handlers[] = {
            {MaterialName, &TDBRowWallMaterialFrame::MaterialNameKeyDown},
            {feSizeU, &TDBRowWallMaterialFrame::feSizeUKeyDown},
            {feSizeV, &TDBRowWallMaterialFrame::feSizeVKeyDown},
            {feMoveU, &TDBRowWallMaterialFrame::feMoveUKeyDown},
            {feMoveV, &TDBRowWallMaterialFrame::feMoveVKeyDown},
            {feAngle, &TDBRowWallMaterialFrame::feAngleKeyDown},
            {isStretchTexture, &TDBRowWallMaterialFrame::isStretchTextureKeyDown}};
        for (const auto &[widget, handler] : handlers)
            if (watched == widget) (this->*handler)(key);
    }
    // The key is passed on even after a handler has run, so the field still receives it.
    // StoreOnEnter depends on that.
    return TMaterialRowEditor::eventFilter(watched, event);
}

// An unchecked cast, which relies on FMaterial holding a decor row; IsMaterial below is the test
// for that type. With no material the result is null.
TDBRowWallMaterial *TDBRowWallMaterialFrame::Material() const { return static_cast<TDBRowWallMaterial *>(FMaterial); }
TDBRowWallMaterialDir *TDBRowWallMaterialFrame::FolderRow() const { return static_cast<TDBRowWallMaterialDir *>(FFolder); }
// Null until the editor has been given its tables, as is ItemTable.
TDBATableBase *TDBRowWallMaterialFrame::FolderTable() const { return FTables ? FTables->TableWallDirectory : nullptr; }
TDBATableBase *TDBRowWallMaterialFrame::ItemTable() const { return FTables ? FTables->TableWallMaterials : nullptr; }
bool TDBRowWallMaterialFrame::IsMaterial(TAFolderBase *row) const { return dynamic_cast<TDBRowWallMaterial *>(row); }
// A decor names its render material in Color. AddTexturesClick uses the same name to find the
// render row.
QString TDBRowWallMaterialFrame::RenderName() const { return FMaterial ? Material()->Color : QString(); }

void TDBRowWallMaterialFrame::ClearFields()
{
    MaterialName->clear();
    for (TFloatEdit *e : {feSizeU, feSizeV, feMoveU, feMoveV, feAngle}) e->WriteValue(0);
    isStretchTexture->setChecked(false);
}

void TDBRowWallMaterialFrame::SetFolderMode(bool on)
{
    // The base switches its own parts first, then the name field is locked, since a folder is not
    // renamed here.
    TMaterialRowEditor::SetFolderMode(on);
    MaterialName->setEnabled(!on);
}

void TDBRowWallMaterialFrame::ShowName(const QString &name) { MaterialName->setText(name); }

// A stretched texture takes no size or offset from the user, so those four fields are disabled.
// The angle still applies and stays enabled.
void TDBRowWallMaterialFrame::EnableTextureFields(bool stretched)
{
    for (TFloatEdit *e : {feSizeU, feSizeV, feMoveU, feMoveV}) e->setEnabled(!stretched);
    feAngle->setEnabled(true);
}

void TDBRowWallMaterialFrame::ShowFolderFields()
{
    TDBRowWallMaterialDir *f = FolderRow();
    EnableTextureFields(false);
    // Sizes are shown times 1000 and offsets times 100: a SizeU of 0.6 appears as 600 and a MoveU
    // of 0.25 as 25. StoreFolderFields must use the inverse factors.
    ShowValue(feSizeU, f->SizeU * 1000);
    ShowValue(feMoveU, f->MoveU * 100);
    ShowValue(feAngle, f->Angle * Degrees);
    ShowValue(feSizeV, f->SizeV * 1000);
    ShowValue(feMoveV, f->MoveV * 100);
    isStretchTexture->setChecked(f->StretchedTexture);
    ShowFolderRender(*f);
}

void TDBRowWallMaterialFrame::ShowMaterialFields()
{
    TDBRowWallMaterial *m = Material();
    MaterialName->setText(m->GetName());
    // Same scales as for a folder, but the decor row has other member names: Width and Height for
    // the sizes, OffsetX and OffsetY for the moves.
    ShowValue(feSizeU, m->Width * 1000);
    ShowValue(feMoveU, m->OffsetX * 100);
    ShowValue(feAngle, m->Angle * Degrees);
    ShowValue(feSizeV, m->Height * 1000);
    ShowValue(feMoveV, m->OffsetY * 100);
    isStretchTexture->setChecked(m->IsStretch);
    EnableTextureFields(m->IsStretch);
}

void TDBRowWallMaterialFrame::StoreFolderFields()
{
    TDBRowWallMaterialDir *f = FolderRow();
    // Writes a member and marks the folder modified when the value differs. The comparison is
    // exact, so storing an equal value leaves IsModified as it was.
    const auto put = [f](double &member, double value) {
        if (member != value) {
            member = value;
            f->IsModified = true;
        }
    };
    // A field for which Edited is false keeps its stored number, so scaling out and back cannot
    // alter it. An edited 600 becomes 600 * 0.001, about 0.6.
    if (Edited(feSizeU)) put(f->SizeU, feSizeU->Value() * 0.001);
    if (Edited(feMoveU)) put(f->MoveU, feMoveU->Value() * 0.01);
    if (Edited(feAngle)) put(f->Angle, feAngle->Value() * (1.0 / 180) * M_PI);
    if (Edited(feSizeV)) put(f->SizeV, feSizeV->Value() * 0.001);
    if (Edited(feMoveV)) put(f->MoveV, feMoveV->Value() * 0.01);
    StoreFolderRender(*f, *f);
    // A check box has no rounding, so its state is compared directly, without Edited.
    if (f->StretchedTexture != isStretchTexture->isChecked()) {
        f->StretchedTexture = isStretchTexture->isChecked();
        f->IsModified = true;
    }
}

void TDBRowWallMaterialFrame::StoreMaterialFields()
{
    TDBRowWallMaterial *m = Material();
    // The decor's setters are given floats, so the narrowing happens here, after the scaling.
    // Marking the row as modified is left to the setters, unlike in the folder version.
    if (Edited(feSizeU)) m->SetWidth(float(feSizeU->Value() * 0.001));
    if (Edited(feMoveU)) m->SetOffsetX(float(feMoveU->Value() * 0.01));
    if (Edited(feAngle)) m->SetAngle(float(feAngle->Value() * (1.0 / 180) * M_PI));
    if (Edited(feSizeV)) m->SetHeight(float(feSizeV->Value() * 0.001));
    if (Edited(feMoveV)) m->SetOffsetY(float(feMoveV->Value() * 0.01));
    m->SetIsStretch(isStretchTexture->isChecked());
}

void TDBRowWallMaterialFrame::ColourSample(TInfoFurnitureNode *node)
{
    // Every slot of the node's first record.
    TInfoObj *record = node->IsGroup() ? nullptr : node->GetObject(0);
    if (!record) return;
    for (uint32_t i = 0; i < record->Materials.Count(); ++i) record->Materials.Get(i)->SetMaterial(FMaterial->GetName());
}

void TDBRowWallMaterialFrame::ApplyToFolder(TAFolderBase *folder, int mask)
{
    // Needs FTables to be set and the folder to be a decor folder; neither is checked here.
    ApplyDecorFolder(*FTables, static_cast<TDBRowWallMaterialDir *>(folder), mask);
}

void TDBRowWallMaterialFrame::isStretchTextureClick()
{
    if (FBusy) return;
    // The state of the box is stored first, then the size and offset fields are switched to match
    // it. This works for a folder too, as no material is required.
    StoreRow();
    EnableTextureFields(isStretchTexture->isChecked());
}

void TDBRowWallMaterialFrame::MaterialNameExit()
{
    // Enter gets here twice, once from the key filter and once from editingFinished. After a
    // successful rename the field shows the row's own name, so the second call ends at the
    // comparison below.
    if (FBusy || !FMaterial) return;
    // Blanks at the ends do not count: for a decor named Oak, typing " Oak " is no change.
    const QString text = MaterialName->text().trimmed();
    if (text == FMaterial->GetName()) return;
    if (text.isEmpty()) {
        // The old name goes back before the message opens. The message box takes the focus, which
        // can end editing again, and that call then finds an unchanged name instead of a second
        // empty one.
        FBusy = true;
        MaterialName->setText(FMaterial->GetName());
        FBusy = false;
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Материалы декора")),
                    TranslateText(QStringLiteral("Наименование материала не может быть пустым.")));
        return;
    }
    FMaterial->SetName(text);
    FMaterial->Post();
    // A name already taken came back with a number.
    FBusy = true;
    MaterialName->setText(FMaterial->GetName());
    FBusy = false;
}

TDBWallMaterialFrame::TDBWallMaterialFrame(QWidget *parent)
    : TMaterialCatalogueFrame(parent, "DBWallMaterialFrame1", new TDBRowWallMaterialFrame, "Загрузка новых материалов",
                              "Каталог материалов")
{
    // The editor created in the initializer list comes back as FEditor, so the cast is to the type
    // it was made with.
    DBRowWallMaterialFrame1 = static_cast<TDBRowWallMaterialFrame *>(FEditor);
    auto *add = new QPushButton(NkText("Добавить текстуры..."), DBRowWallMaterialFrame1);
    add->setObjectName(QStringLiteral("BtnAddTextures"));
    // Enter in a field belongs to the field, not to this button.
    add->setAutoDefault(false);
    // The editor must contain a widget named Panel1 that has a layout; both results are used
    // unchecked.
    DBRowWallMaterialFrame1->findChild<QWidget *>(QStringLiteral("Panel1"))->layout()->addWidget(add);
    MaterialAddProgress = new TMaterialAddProgressDlg(this);
    connect(add, &QPushButton::clicked, this, &TDBWallMaterialFrame::AddTexturesClick);
    ChoosePictures = [this] {
        return QFileDialog::getOpenFileNames(this, NkText("Добавить текстуры..."), QString(),
                                             QStringLiteral("*.jpg *.jpeg *.bmp *.gif"));
    };
    // New, renamed and deleted rows change the catalogue as the editor's fields do.
    FrameABaseTree1->FOnNewObject = FrameABaseTree1->FOnAfterRename = [this](TAFolderBase *) {
        DBRowWallMaterialFrame1->FChanged = true;
    };
    FrameABaseTree1->FOnAfterDelete = [this] { DBRowWallMaterialFrame1->FChanged = true; };
}

TFolderLoad TDBWallMaterialFrame::FolderLoad(TCatalogueTables &tables) const { return DecorFolderLoad(tables); }

void TDBWallMaterialFrame::FrameABaseTree1NewObjectBtnClick() { FrameABaseTree1->NewObjectBtnClick(); }

void TDBWallMaterialFrame::AddTexturesClick()
{
    TCatalogueTables *db = DBRowWallMaterialFrame1->Tables();
    // Both tables are needed: one for the decor row, the other for the render material that
    // carries the picture.
    if (!db || !db->TableWallMaterials || !db->TableMaterials) return;
    TAFolderBase *current = FrameABaseTree1->Current();
    TAFolderBase *folder = current;
    // With a decor selected, its folder is found through ParentIndex, so the new decors become its
    // neighbours. A parent that is not found leaves folder null and leads to the message below.
    if (current && !FrameABaseTree1->IsFolder())
        folder = db->TableWallDirectory ? db->TableWallDirectory->FindByKeyBase(current->ParentIndex) : nullptr;
    if (!folder) {
        ShowMessage(this, QMessageBox::Information, TranslateText(QStringLiteral("Материалы декора")),
                    TranslateText(QStringLiteral("Выберите папку каталога.")));
        return;
    }
    // An unset ChoosePictures counts as cancel. This comes before the progress dialog starts, so
    // cancelling shows no progress.
    const QStringList files = ChoosePictures ? ChoosePictures() : QStringList();
    if (files.isEmpty()) return;
    // The caption is the button's translated text without its dots, and the total is the number of
    // files chosen, failures included.
    MaterialAddProgress->Start(TranslateText(QStringLiteral("Добавить текстуры...")).remove(QStringLiteral("...")),
                               int(files.size()));
    QStringList failed;
    TDBRowWallMaterial *last = nullptr;
    for (const QString &file : files) {
        const QFileInfo info(file);
        // The picture is kept before a row is made. An empty result means failure, and the file
        // then leaves no decor behind, just its name in the list.
        const QString stored = KeepTexturePictureFile(file);
        if (stored.isEmpty()) {
            failed << info.fileName();
            // A failed file also counts as a step; otherwise the bar would stop short of its
            // total.
            MaterialAddProgress->Step();
            continue;
        }
        TDBRowWallMaterial *row = db->TableWallMaterials->NewRow(folder);
        // Only the last suffix is dropped: oak.light.jpg gives oak.light.
        row->SetName(info.completeBaseName());
        row->IsModified = true;
        row->Post();
        // Looked up after Post, by the Color the decor has by then. If no render row has that
        // name, the decor stays in the catalogue without this picture.
        if (TDBRowMaterial *render = db->TableMaterials->FindByName(row->Color)) {
            render->SetIsTexture(true);
            render->SetTexture(stored);
            render->Post();
        }
        last = row;
        DBRowWallMaterialFrame1->FChanged = true;
        MaterialAddProgress->Step();
    }
    MaterialAddProgress->Finish();
    // The tree moves once, to the last decor added. When no file could be read, last is null and
    // the selection stays.
    if (last) FrameABaseTree1->SelectRow(last);
    if (!failed.isEmpty())
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Материалы декора")),
                    TranslateText(QStringLiteral("Не удалось прочитать картинки:")) + QLatin1Char('\n') +
                        failed.join(QLatin1Char('\n')));
}
