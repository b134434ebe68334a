/*
 * Drives a row editor that holds either a folder or a material of a catalogue, and the frame that
 * puts a tree beside it. The tree's selection arrives at SetRow, which stores the old row from the
 * controls, swaps the row pointers and lets ShowRow fill the controls again; changes in the render
 * panel come back through StoreRow. FBusy is the shared guard: while it is set, StoreRow does
 * nothing, so filling controls cannot write them back. FShown remembers what each numeric field
 * displayed, which lets Edited tell user changes from values that were merely shown. Pushing
 * folder values down and loading pictures each run inside one TCatalogueEdit, kept by its Commit.
 */
#include "catalogue/ui/MaterialRowEditor.h"

#include "catalogue/CatalogueEdit.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/MaterialPreviewFrame.h"
#include "catalogue/ui/OpenFolder.h"
#include "catalogue/ui/PreviewFrame.h"
#include "engine/Camera.h"
#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "startup/Translation.h"
#include "infotree/InfoProgress.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace Catalogue {

namespace {
using TRowEvent = Events::TPEvent<TAFolderBase *>;
// Tags under which the table handlers are connected. Unsubscribe builds probes with the same owner
// and tag, so both places must use the same constants.
enum : uint32_t { TagChanged = 11, TagDeleted = 12 };

// Colour words hold 0x00BBGGRR; the panel's shapes hold Qt's colours.
QRgb ShapeOf(int32_t word) { return qRgb(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF); }
// The inverse of ShapeOf for the low 24 bits: pure red gives 0x0000FF, pure blue 0xFF0000. Qt's
// alpha is dropped, so it plays no part when words are compared.
int32_t WordOf(QRgb colour) { return qRed(colour) | (qGreen(colour) << 8) | (qBlue(colour) << 16); }

// Assigns and marks the row only when the value differs. It never clears IsModified, so several
// calls in a row add up to "something changed".
template <class T> void Put(TAFolderBase &row, T &member, T value)
{
    if (member != value) {
        member = value;
        row.IsModified = true;
    }
}
}

// For a wrapping field the maximum is also the period by which ShowValue reduces a stored value,
// so it has to be a full turn or a full 100 percent.
TFloatEdit *MakeWholeField(QWidget *parent, const char *name, double maximum, bool wraps)
{
    auto *e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->WriteMin(0);
    e->WriteMax(maximum);
    e->SetIncrement(1);
    e->SetInteger(true);
    e->SetWrap(wraps);
    return e;
}

TMappingPage MakeMappingPage(QWidget *parent, double sizeMaximum)
{
    TMappingPage m;
    m.Page = new QWidget(parent);
    auto *grid = new QFormLayout(m.Page);
    m.SizeU = MakeWholeField(m.Page, "feSizeU", sizeMaximum, false);
    m.SizeV = MakeWholeField(m.Page, "feSizeV", sizeMaximum, false);
    m.MoveU = MakeWholeField(m.Page, "feMoveU", 100, true);
    m.MoveV = MakeWholeField(m.Page, "feMoveV", 100, true);
    m.Angle = MakeWholeField(m.Page, "feAngle", 360, true);
    // A starting value for the time before a row is shown; it does not go through ShowValue, so
    // Edited knows nothing of it.
    m.Angle->WriteValue(90);
    // One form row: a field, an optional second field and the unit. The angle has a single field
    // and passes null for the second.
    const auto pair = [&m](QWidget *a, QWidget *b, const QString &unit) {
        auto *row = new QHBoxLayout;
        row->addWidget(a);
        if (b) row->addWidget(b);
        row->addWidget(new QLabel(unit, m.Page));
        return row;
    };
    grid->addRow(NkText("размеры:"), pair(m.SizeU, m.SizeV, NkText("мм")));
    grid->addRow(NkText("смещение:"), pair(m.MoveU, m.MoveV, QStringLiteral("%")));
    grid->addRow(NkText("поворот:"), pair(m.Angle, nullptr, NkText("град.")));
    m.Stretch = new QCheckBox(NkText("Растянуть текстуру"), m.Page);
    m.Stretch->setObjectName(QStringLiteral("isStretchTexture"));
    grid->addRow(m.Stretch);
    return m;
}

// Builds what the derived editors share. The render panel starts as a child of the editor itself;
// AddPages later moves it onto the texture page, so AddPages needs this constructor to have run.
TMaterialRowEditor::TMaterialRowEditor(QWidget *parent, const char *name, const TSampleScene &scene)
    : QWidget(parent), FSample(scene)
{
    setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    DBMaterialPreviewFrame1 = new TDBMaterialPreviewFrame(this);
    DBMaterialPreviewFrame1->setObjectName(QStringLiteral("DBMaterialPreviewFrame1"));
    // The panel's changes are stored at once. While ShowRow fills the controls FBusy is set, and
    // the same call returns without writing.
    DBMaterialPreviewFrame1->OnMaterialChanged = [this] { StoreRow(); };
    D3DPreviewFrame1 = new TD3DPreviewFrame(this);
    D3DPreviewFrame1->CameraType->hide();
    layout->addWidget(D3DPreviewFrame1, 1);
    FButtons = new QWidget(this);
    FButtons->setObjectName(QStringLiteral("Panel1"));
    auto *strip = new QHBoxLayout(FButtons);
    strip->setContentsMargins(0, 0, 0, 0);
    const auto button = [this, strip](const char *objectName, const char *hint, const char *icon) {
        auto *b = new QToolButton(FButtons);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setToolTip(NkText(hint));
        b->setText(QString::fromUtf8(icon));
        b->setAutoRaise(true);
        strip->addWidget(b);
        return b;
    };
    BtnRotate = button("BtnRotate", "Вращение", "⟳");
    BtnSlide = button("BtnSlide", "Перемещение", "✥");
    BtnZoom = button("BtnZoom", "Масштабирование", "±");
    BtnZoomArea = button("BtnZoomArea", "Показать область", "⬚");
    BtnAlignAll = button("BtnAlignAll", "Показать все", "▣");
    // The tooltips follow the same flag as the zoom factors in BtnZoomOutClick and BtnZoomInClick.
    // With NearerOnZoomIn, "+" says nearer and steps by 1.25; without it, "+" says farther and
    // steps by 0.8. Change both places together.
    const char *nearer = "Приблизить", *farther = "Отодвинуть";
    BtnZoomOut = button("BtnZoomOut", scene.NearerOnZoomIn ? farther : nearer, "−");
    BtnZoomIn = button("BtnZoomIn", scene.NearerOnZoomIn ? nearer : farther, "+");
    const std::pair<QToolButton *, int> tools[] = {
        {BtnRotate, CAMERA_ROTATE}, {BtnSlide, CAMERA_PAN}, {BtnZoom, CAMERA_ZOOM}, {BtnZoomArea, CAMERA_ZOOM_AREA}};
    for (auto [b, tool] : tools) b->setCheckable(true);
    // Only the button's look: setChecked does not emit clicked, so BtnRotateClick is not run here.
    BtnRotate->setChecked(true);
    connect(BtnRotate, &QToolButton::clicked, this, &TMaterialRowEditor::BtnRotateClick);
    connect(BtnSlide, &QToolButton::clicked, this, &TMaterialRowEditor::BtnSlideClick);
    connect(BtnZoom, &QToolButton::clicked, this, &TMaterialRowEditor::BtnZoomClick);
    connect(BtnZoomArea, &QToolButton::clicked, this, &TMaterialRowEditor::BtnZoomAreaClick);
    connect(BtnAlignAll, &QToolButton::clicked, this, &TMaterialRowEditor::BtnAlignAllClick);
    connect(BtnZoomOut, &QToolButton::clicked, this, &TMaterialRowEditor::BtnZoomOutClick);
    connect(BtnZoomIn, &QToolButton::clicked, this, &TMaterialRowEditor::BtnZoomInClick);
    ApplyChangeBtn = new QToolButton(FButtons);
    ApplyChangeBtn->setObjectName(QStringLiteral("ApplyChangeBtn"));
    ApplyChangeBtn->setText(NkText("Применить к вложенным"));
    ApplyChangeBtn->setToolTip(NkText("Применить параметры папки ко всем материалам и подпапкам"));
    strip->addWidget(ApplyChangeBtn);
    strip->addStretch();
    layout->addWidget(FButtons);
    connect(ApplyChangeBtn, &QToolButton::clicked, this, &TMaterialRowEditor::ApplyChangeBtnClick);
    // Also fires when AddPages inserts the first tab; PageControl1Change then finds no material
    // and returns.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TMaterialRowEditor::PageControl1Change);
    ConfirmApply = [this] {
        return QMessageBox::question(this, TranslateText(QStringLiteral("Внимание")),
                                     TranslateText(QStringLiteral("Применить параметры папки ко всем вложенным материалам и подпапкам?")),
                                     QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
}

// The connected handlers capture this, so they have to go before the editor does. The watched
// tables must still exist at this point, or SetTables must have been called with null before they
// were destroyed.
TMaterialRowEditor::~TMaterialRowEditor() { Unsubscribe(); }

void TMaterialRowEditor::BtnRotateClick() { CameraToolClick(BtnRotate, CAMERA_ROTATE); }
void TMaterialRowEditor::BtnSlideClick() { CameraToolClick(BtnSlide, CAMERA_PAN); }
void TMaterialRowEditor::BtnZoomClick() { CameraToolClick(BtnZoom, CAMERA_ZOOM); }
void TMaterialRowEditor::BtnZoomAreaClick() { CameraToolClick(BtnZoomArea, CAMERA_ZOOM_AREA); }
void TMaterialRowEditor::BtnAlignAllClick() { D3DPreviewFrame1->ZoomToExtents(); }
// Camera command 1 zooms in by 1.25, command 2 out by 0.8; which button brings the camera
// nearer depends on the editor.
void TMaterialRowEditor::BtnZoomOutClick() { D3DPreviewFrame1->ZoomStep(FSample.NearerOnZoomIn ? 0.8f : 1.25f); }
void TMaterialRowEditor::BtnZoomInClick() { D3DPreviewFrame1->ZoomStep(FSample.NearerOnZoomIn ? 1.25f : 0.8f); }

// Looks the pointer up in the folder table, so a material row, a row of another catalogue and null
// all give false. FolderTable is asked only when tables are set.
bool TMaterialRowEditor::IsFolderRow(TAFolderBase *row) const
{
    TDBATableBase *folders = FTables ? FolderTable() : nullptr;
    return row && folders && folders->IndexOf(row) >= 0;
}

// The order of the tabs is relied on elsewhere: index 1 is taken as the render page by ShowRow and
// PageControl1Change, and ApplyChangeBtnClick turns the index into its mask. Without a mapping
// page the editor has two tabs, and the mask for mapping cannot arise.
void TMaterialRowEditor::AddPages(QWidget *materialPage, QWidget *texturePage, QWidget *mappingPage)
{
    materialPage->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(materialPage, NkText("Параметры материала"));
    texturePage->setObjectName(QStringLiteral("TabSheet2"));
    (new QVBoxLayout(texturePage))->addWidget(DBMaterialPreviewFrame1);
    PageControl1->addTab(texturePage, NkText("Параметры текстуры"));
    if (mappingPage) {
        mappingPage->setObjectName(QStringLiteral("TabSheet3"));
        PageControl1->addTab(mappingPage, NkText("Размеры текстуры"));
    }
    PageControl1->setCurrentIndex(0);
}

// Does not store the row shown; fields not yet stored are dropped with it. The row pointers are
// cleared before the panel is reset, so a StoreRow set off meanwhile finds no row to write.
void TMaterialRowEditor::SetTables(TCatalogueTables *tables)
{
    Unsubscribe();
    FTables = tables;
    FFolder = FMaterial = nullptr;
    DBMaterialPreviewFrame1->SetTable(tables ? tables->TableMaterials : nullptr);
    DBMaterialPreviewFrame1->ResetMaterial();
    Subscribe();
    ShowRow();
}

void TMaterialRowEditor::Subscribe()
{
    if (!FTables) return;
    // The tables are remembered rather than asked for again, because Unsubscribe also runs from
    // the destructor, where the derived class that implements ItemTable and FolderTable is already
    // gone.
    FWatched[0] = ItemTable();
    FWatched[1] = FolderTable();
    if (FWatched[0]) {
        // Posts are watched for the item table only, deletions for both tables.
        FWatched[0]->OnChanged.Connect(new TRowEvent::TPrEventFunctor(this, TagChanged, [this](TAFolderBase *r) {
            OnRowChanged(r);
            return false;
        }));
    }
    for (TDBATableBase *table : FWatched)
        if (table)
            table->OnDeleted.Connect(new TRowEvent::TPrEventFunctor(this, TagDeleted, [this](TAFolderBase *r) {
                OnRowDeleted(r);
                return false;
            }));
}

void TMaterialRowEditor::Unsubscribe()
{
    // A probe carries the owner and tag of the connected handler but an empty body; it serves to
    // find the handler and is not meant to be called.
    auto probe = [this](uint32_t tag) { return new TRowEvent::TPrEventFunctor(this, tag, [](TAFolderBase *) { return false; }); };
    if (FWatched[0]) FWatched[0]->OnChanged.Disconnect(probe(TagChanged));
    for (TDBATableBase *table : FWatched)
        if (table) table->OnDeleted.Disconnect(probe(TagDeleted));
    // Makes a second call harmless, as when the destructor follows SetTables with null.
    FWatched[0] = FWatched[1] = nullptr;
}

// Hears of every item row that changes, but reacts only to the one shown.
void TMaterialRowEditor::OnRowChanged(TAFolderBase *row)
{
    if (!row || row != FMaterial) return;
    FChanged = true;
    // The old state is put back instead of false: the event may arrive while ShowRow is running,
    // and clearing the guard there would let the remaining fields store themselves.
    const bool busy = FBusy;
    FBusy = true;
    ShowName(row->GetName());
    FBusy = busy;
}

// For a folder it is enough to drop the pointer, since StoreRow then has no row. For a material
// the fields are emptied under FBusy while FMaterial is still set, so that emptying them is not
// written into the row being deleted.
void TMaterialRowEditor::OnRowDeleted(TAFolderBase *row)
{
    if (!row) return;
    if (row == FFolder) FFolder = nullptr;
    if (row == FMaterial) {
        FBusy = true;
        ClearFields();
        FBusy = false;
        FMaterial = nullptr;
        DBMaterialPreviewFrame1->ResetMaterial();
    }
}

// Storing comes first because StoreRow writes the controls into the row pointers about to be
// replaced; the old row must therefore still be alive.
bool TMaterialRowEditor::SetRow(TAFolderBase *row)
{
    StoreRow();
    FFolder = FMaterial = nullptr;
    // At most one of the two pointers is set, which StoreRow and ShowRow rely on. A row that
    // IsMaterial denies is taken for a folder without further check.
    if (row) (IsMaterial(row) ? FMaterial : FFolder) = row;
    ShowRow();
    return true;
}

void TMaterialRowEditor::ShowValue(TFloatEdit *edit, double value, bool round)
{
    // Infinity or NaN would pass through the remainder below as NaN, so it is shown as 0.
    if (!std::isfinite(value)) value = 0;
    // Rounding precedes the wrap: with a maximum of 360, 360.4 becomes 360 and stays, where
    // wrapping first would show 0.
    if (round) value = std::nearbyint(value); // a half to the even neighbour
    // A wrap-around field shows what lies outside its range by the remainder.
    if (edit->Wrap() && edit->Max() > 0 && (value < 0 || value > edit->Max())) {
        // fmod keeps the sign of the value. With a maximum of 360, -90 stays -90 and becomes 270
        // below, and 450 becomes 90. Exactly 360 does not get here and is shown as 360.
        value = std::fmod(value, edit->Max());
        if (value < 0) value += edit->Max();
    }
    edit->WriteValue(value);
    for (auto &shown : FShown)
        if (shown.first == edit) {
            // The value is read back from the field, not taken from the argument, so whatever the
            // field itself does to a number on writing does not count as an edit.
            shown.second = edit->Value();
            return;
        }
    FShown.emplace_back(edit, edit->Value());
}

// An exact comparison with the value last shown or stored. Typing a new number and then the old
// one again counts as unchanged, so an out-of-range stored value such as -90 survives.
bool TMaterialRowEditor::Edited(TFloatEdit *edit) const
{
    for (const auto &shown : FShown)
        if (shown.first == edit) return shown.second != edit->Value();
    // A field that was not shown since ShowRow emptied the list counts as edited, so its value is
    // stored.
    return true;
}

// Fills the controls from the row pointers under FBusy. With neither pointer set the fields stay
// cleared and the pages are disabled.
void TMaterialRowEditor::ShowRow()
{
    FBusy = true;
    FShown.clear();
    ClearFields();
    TDBMaterialPreviewFrame *preview = DBMaterialPreviewFrame1;
    try {
        // The 3D sample is not built for an empty or hidden editor.
        if ((FFolder || FMaterial) && isVisible()) BuildPreview();
        if (FFolder) {
            // An empty name makes the panel forget its render row, so folder values are not shown
            // against the material displayed before.
            preview->SetMaterialName(QString());
            preview->ClearView();
            SetFolderMode(true);
            preview->SetReady(false);
            ShowFolderFields();
            preview->SetReady(true);
        } else if (FMaterial) {
            SetFolderMode(false);
            ShowMaterialFields();
            // The render panel is filled only while its page is in front; otherwise
            // PageControl1Change does it when the user turns to that page.
            if (PageControl1->currentIndex() == 1) {
                preview->SetMaterialName(RenderName());
                preview->ShowTexture();
                preview->ShowMaterial();
            }
            RecolourPreview();
        } else {
            SetFolderMode(false);
        }
    } catch (...) {
        // Without this, a failed show would leave the guard set and StoreRow would ignore later
        // edits.
        FBusy = false;
        throw;
    }
    PageControl1->setEnabled(FFolder || FMaterial);
    FBusy = false;
}

// Moves the controls into the row, then posts it. For a material the render panel is stored as
// well, and the sample is recoloured last so that it shows the posted values. Afterwards FShown
// takes the current values, so the next call does not see the same edits again.
void TMaterialRowEditor::StoreRow()
{
    if (FBusy || !(FFolder || FMaterial)) return;
    if (FFolder) {
        StoreFolderFields();
        FFolder->Post();
    } else {
        StoreMaterialFields();
        DBMaterialPreviewFrame1->StoreMaterial();
        FMaterial->Post();
        RecolourPreview();
    }
    // What is stored now counts as shown.
    for (auto &shown : FShown) shown.second = shown.first->Value();
}

void TMaterialRowEditor::SetFolderMode(bool on)
{
    ApplyChangeBtn->setVisible(on);
    DBMaterialPreviewFrame1->SetGroupMode(on);
}

// Shown unrounded, as these values may be fractions. The shape SpecularEdit stands for
// DiffuseColor and SpecularLevelEdit for Amplitude; StoreFolderRender must keep the same pairs.
void TMaterialRowEditor::ShowFolderRender(const TRenderDefaults &f)
{
    TDBMaterialPreviewFrame *p = DBMaterialPreviewFrame1;
    ShowValue(p->TransparenceEdit, f.Transparency, false);
    ShowValue(p->MirrorEdit, f.Mirror, false);
    ShowValue(p->IOR_base, f.Refraction, false);
    ShowValue(p->GlossinessEdit, f.Gloss, false);
    ShowValue(p->SpecularLevelEdit, f.Amplitude, false);
    p->EmissionEdit->SetColour(ShapeOf(f.EmissionColor));
    p->ReflectionEdit->SetColour(ShapeOf(f.ReflectColor));
    p->AbsorptionEdit->SetColour(ShapeOf(f.AbsorptionColor));
    p->SpecularEdit->SetColour(ShapeOf(f.DiffuseColor));
}

// The defaults must belong to the given row, because a difference in them marks that row as
// modified.
void TMaterialRowEditor::StoreFolderRender(TAFolderBase &row, TRenderDefaults &f)
{
    TDBMaterialPreviewFrame *p = DBMaterialPreviewFrame1;
    const std::pair<TFloatEdit *, double *> values[] = {{p->TransparenceEdit, &f.Transparency},
                                                        {p->MirrorEdit, &f.Mirror},
                                                        {p->IOR_base, &f.Refraction},
                                                        {p->GlossinessEdit, &f.Gloss},
                                                        {p->SpecularLevelEdit, &f.Amplitude}};
    // An edited number is narrowed to single precision before it is compared: 0.1 is stored as
    // about 0.1000000015. A stored value that already has that form compares equal and does not
    // mark the row.
    for (const auto &[edit, member] : values)
        if (Edited(edit)) Put(row, *member, double(float(edit->Value())));
    // Colours are not tracked in FShown; the comparison in Put alone decides whether they mark the
    // row.
    Put(row, f.EmissionColor, WordOf(p->EmissionEdit->Colour()));
    Put(row, f.ReflectColor, WordOf(p->ReflectionEdit->Colour()));
    Put(row, f.AbsorptionColor, WordOf(p->AbsorptionEdit->Colour()));
    Put(row, f.DiffuseColor, WordOf(p->SpecularEdit->Colour()));
}

// Completes what ShowRow put off for a material. A folder needs nothing here, since ShowRow calls
// ShowFolderFields whichever page is in front.
void TMaterialRowEditor::PageControl1Change()
{
    if (!FMaterial || PageControl1->currentIndex() != 1) return;
    TDBMaterialPreviewFrame *preview = DBMaterialPreviewFrame1;
    preview->SetMaterialName(RenderName());
    preview->ShowTexture();
    preview->ShowMaterial();
}

void TMaterialRowEditor::ApplyChangeBtnClick()
{
    if (!FFolder || !FTables) return;
    // An empty ConfirmApply means no question, and the values go down at once.
    if (ConfirmApply && !ConfirmApply()) return;
    // Fields still unstored must reach the folder first, as its values are what is passed down.
    // This happens before the edit below is opened, so the folder itself stays stored even if the
    // push fails.
    StoreRow();
    // Page 0 gives 1, page 1 gives 2, page 2 gives 4. The clamp turns the -1 of a tab widget
    // without pages into 0, as shifting by a negative count is undefined.
    const int mask = 1 << std::clamp(PageControl1->currentIndex(), 0, 2);
    // All rows below, or none of them.
    try {
        TCatalogueEdit edit({FolderTable(), ItemTable(), FTables->TableMaterials});
        ApplyToFolder(FFolder, mask);
        // Has to be the last step: an exception from ApplyToFolder skips it, and nothing below the
        // folder is kept.
        edit.Commit();
    } catch (const NkError &e) {
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка базы данных")), e.Message());
    }
    ShowRow();
}

// ---- the tree beside the editor ----

TMaterialCatalogueFrame::TMaterialCatalogueFrame(QWidget *parent, const char *name, TMaterialRowEditor *editor,
                                                 const char *progressCaption, const char *progressLabel)
    : QWidget(parent), FEditor(editor), FProgressCaption(progressCaption), FProgressLabel(progressLabel)
{
    // The caption and label are kept as bare pointers and translated at each load, so they must
    // outlive the frame, as string literals do.
    setObjectName(QString::fromLatin1(name));
    auto *layout = new QHBoxLayout(this);
    auto *splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    FrameABaseTree1 = new TFrameABaseTree(splitter);
    splitter->addWidget(FrameABaseTree1);
    editor->setParent(splitter);
    splitter->addWidget(editor);
    // Index 1 is the editor, added after the tree; it takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
    FrameABaseTree1->SetLoadExtensions({QStringLiteral(".bmp"), QStringLiteral(".jpg")});
    if (QAction *item = FrameABaseTree1->PopupTree->findChild<QAction *>(QStringLiteral("NewObject")))
        item->setText(NkText("Новый материал"));
    FrameABaseTree1->OnSelectRow = [this](TAFolderBase *row) { OnTreeRowSelected(row); };
    FrameABaseTree1->ChangePreviewPictureBtn->hide();
    FrameABaseTree1->Panel2Resize();
    // The editor never keeps a row the tree deletes.
    FrameABaseTree1->FOnBeforeDelete = [this](TAFolderBase *row) {
        // SetRow still stores the old row on its way out, so this has to run while the row exists,
        // before the deletion.
        if (row == FEditor->MaterialRow() || row == FEditor->Folder()) FEditor->SetRow(nullptr);
    };
    FrameABaseTree1->OnLoadFolder = [this](TFolders &root, TAFolderBase *folder) { LoadFolder(root, folder); };
    // The folder comes from "Выбор папки", starting in the texture folder.
    FrameABaseTree1->ChooseFolder = [this](const QString &start) {
        // The dialog is made at the first use and kept as a child of the frame; its root is set
        // again each time.
        if (!FOpenFolder) FOpenFolder = new TOpenFolder(this);
        FOpenFolder->SetRoot(start);
        FOpenFolder->ShowModal();
        return FOpenFolder->ChosenFolder();
    };
}

void TMaterialCatalogueFrame::SetTables(TCatalogueTables *tables)
{
    // The editor gets the set first, because FolderTable and ItemTable are then asked of it.
    FEditor->SetTables(tables);
    TDBATableBase *folders = tables ? FEditor->FolderTable() : nullptr;
    TDBATableBase *items = tables ? FEditor->ItemTable() : nullptr;
    FrameABaseTree1->SetTables(folders, items, 0);
}

bool TMaterialCatalogueFrame::OnTreeRowSelected(TAFolderBase *row) { return FEditor->SetRow(row); }

void TMaterialCatalogueFrame::LoadFolder(TFolders &root, TAFolderBase *folder)
{
    TCatalogueTables *tables = FEditor->Tables();
    // Only into a folder of this catalogue.
    if (!tables || !FEditor->IsFolderRow(folder)) return;
    TFolderLoad load = FolderLoad(*tables);
    if (!load.Folders) return;
    InfoFurniture::IInfoProgress *progress = Progress;
    bool shown = false;
    if (progress) {
        progress->Caption = TranslateText(QString::fromUtf8(FProgressCaption));
        progress->ObjectLabel = TranslateText(QString::fromUtf8(FProgressLabel));
        progress->ObjectName.clear();
        progress->ObjectCount = uint32_t(CountEntries(root));
        progress->ObjectPos = progress->ElementCount = progress->ElementPos = 0;
        // When Begin returns false the load runs without steps, and End is not called.
        shown = progress->Begin(InfoFurniture::IInfoProgress::ShowObjectPanel | InfoFurniture::IInfoProgress::ShowCancel);
    }
    // A cancel from the progress keeps what was made; a database failure takes it all back.
    struct TCancel {};
    if (shown)
        load.Step = [progress] {
            // Counted before the step is shown, so the first entry appears as 1.
            ++progress->ObjectPos;
            try {
                // A cancel arrives as an NkError. It is turned into TCancel, because the outer
                // handler would take an NkError for a database failure and skip the Commit.
                progress->Step();
            } catch (const NkError &) {
                throw TCancel{};
            }
        };
    QStringList failed;
    try {
        TCatalogueEdit edit({load.Folders, FEditor->ItemTable(), tables->TableMaterials});
        try {
            // On a cancel the assignment does not take place, so the list stays empty and no
            // unread pictures are reported.
            failed = LoadFolderEntries(load, folder, root);
        } catch (const TCancel &) {
        }
        // Reached after a full load and after a cancel alike, which is what keeps the rows made
        // before the cancel.
        edit.Commit();
    } catch (const NkError &e) {
        // The progress is closed before the message box opens, and the flag is cleared so that End
        // is not called a second time below.
        if (shown) progress->End();
        shown = false;
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка базы данных")), e.Message());
    }
    if (shown) progress->End();
    // Set whatever the outcome, even when the load was cancelled or taken back; the catalogue form
    // then merely reads again.
    FEditor->FChanged = true;
    if (!failed.isEmpty())
        ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Загрузить из папки")),
                    TranslateText(QStringLiteral("Не удалось прочитать картинки:")) + QLatin1Char('\n') +
                        failed.join(QLatin1Char('\n')));
}

}
