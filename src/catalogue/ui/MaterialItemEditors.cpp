/*
 * Edits one catalogue row at a time, a plate or edge material or a folder of them, on a material
 * page shared by both kinds. The derived editors hand out pointers into the shown row through
 * Values and Sizes, so the common code can show and store material and folder rows without knowing
 * their types. Showing converts stored values to field units and remembers which list entries were
 * selected; storing converts edited fields back and writes a list key only when the selection has
 * moved. FillLists empties and rebuilds the lists, so SelectListItems has to follow it before the
 * next store. The dictionary buttons work on a material only, and the lists are rebuilt when a
 * dialog returns.
 */
#include "catalogue/ui/MaterialItemEditors.h"

#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/MaterialDictionaries.h"
#include "catalogue/ui/MaterialPreviewFrame.h"
#include "controls/ui/FloatEdit.h"
#include "infotree/InfoNode.h"
#include "regimes/ViewRegime.h"
#include "framework/Translate.h"
#include "startup/Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>

namespace Catalogue {

namespace {
// Texture angles are stored in radians and shown in degrees: a stored pi / 2 gives 90.
constexpr double Degrees = 180.0 / M_PI;

// Every store goes through here, so IsModified is raised only by a real change. The comparison is
// exact, also for doubles, so a value that went through a unit conversion can count as changed
// although it looks the same.
template <class T> void PutValue(TAFolderBase &row, T &member, T value)
{
    if (member != value) {
        member = value;
        row.IsModified = true;
    }
}

// The dictionary key sits in the item data, not in the position; -1 stands for no selection.
int32_t KeyOf(const QComboBox *box)
{
    const int i = box->currentIndex();
    return i < 0 ? -1 : box->itemData(i).toInt();
}
}

// classType limits the class list and the class dialog; unitTypes are the calculation types
// offered by the unit dialog. The row is not shown from here: Values and Sizes are pure virtual at
// this level, so each derived constructor calls ShowRow after its own fields exist.
TMaterialItemEditor::TMaterialItemEditor(QWidget *parent, const char *name, const TSampleScene &scene, int32_t classType,
                                         std::vector<int32_t> unitTypes)
    : TMaterialRowEditor(parent, name, scene), FClassType(classType), FUnitTypes(std::move(unitTypes))
{
    FMaterialPage = new QWidget(this);
    auto *form = new QFormLayout(FMaterialPage);
    MaterialName = new QLineEdit(FMaterialPage);
    MaterialName->setObjectName(QStringLiteral("MaterialName"));
    form->addRow(NkText("Наименование:"), MaterialName);
    // Builds one row of list and "..." button; box and button are references to the members, so
    // the call also sets them.
    const auto list = [&](const char *boxName, const char *buttonName, const char *caption, bool sorted, QComboBox *&box,
                          QToolButton *&button) {
        box = new QComboBox(FMaterialPage);
        box->setObjectName(QString::fromLatin1(boxName));
        // This policy concerns only text typed into an editable box; the rows put in by code are
        // ordered by FillLists.
        if (sorted) box->setInsertPolicy(QComboBox::InsertAlphabetically);
        button = new QToolButton(FMaterialPage);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setText(QStringLiteral("..."));
        auto *row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(button);
        form->addRow(NkText(caption), row);
    };
    list("Class", "ClassBtn", "Класс:", true, Class, ClassBtn);
    Artikul = new QLineEdit(FMaterialPage);
    Artikul->setObjectName(QStringLiteral("Artikul"));
    form->addRow(NkText("Артикул:"), Artikul);
    list("Vendor", "VendorBtn", "Производитель:", true, Vendor, VendorBtn);
    list("Unit", "UnitBtn", "Единица измерения:", false, Unit, UnitBtn);
    // Waste and price get no form row here: the derived constructors add them after their size
    // fields, which keeps the sizes above them.
    feWastes = MakeWholeField(FMaterialPage, "feWastes", 100, false);
    Cost = new TFloatEdit(FMaterialPage);
    Cost->setObjectName(QStringLiteral("Cost"));
    Cost->WriteMin(0);
    Cost->WriteMax(99999999);
    Cost->SetIncrement(0.01);

    connect(MaterialName, &QLineEdit::editingFinished, this, &TMaterialItemEditor::MaterialNameExit);
    connect(Artikul, &QLineEdit::editingFinished, this, &TMaterialItemEditor::ArtikulExit);
    // activated comes from the user's choice only, not from setCurrentIndex, so filling and
    // selecting in code stores nothing.
    connect(Class, &QComboBox::activated, this, &TMaterialItemEditor::ClassExit);
    connect(Vendor, &QComboBox::activated, this, &TMaterialItemEditor::VendorExit);
    connect(Unit, &QComboBox::activated, this, &TMaterialItemEditor::UnitExit);
    connect(Cost, &QLineEdit::editingFinished, this, &TMaterialItemEditor::CostExit);
    connect(feWastes, &QLineEdit::editingFinished, this, &TMaterialItemEditor::SizeZExit);
    for (QWidget *w : std::initializer_list<QWidget *>{MaterialName, Class, Vendor, Unit, Cost, feWastes})
        w->installEventFilter(this);
    connect(ClassBtn, &QToolButton::clicked, this, &TMaterialItemEditor::ClassBtnClick);
    connect(VendorBtn, &QToolButton::clicked, this, &TMaterialItemEditor::VendorBtnClick);
    connect(UnitBtn, &QToolButton::clicked, this, &TMaterialItemEditor::UnitBtnClick);
    // Replaceable, but it has to return only when the dialog is done: the button handlers read the
    // result and refill the lists right after the call.
    RunDictionary = [](QDialog &dialog) { dialog.exec(); };
}

// The limits are in the field's millimetres: 1000000 is stored as 1000 metres. Keys are filtered
// from here on, but the caller connects editingFinished itself.
TFloatEdit *TMaterialItemEditor::AddSize(const char *name, const char *caption, double minimum)
{
    auto *e = new TFloatEdit(FMaterialPage);
    e->setObjectName(QString::fromLatin1(name));
    e->WriteMin(minimum);
    e->WriteMax(1000000);
    e->SetIncrement(1);
    e->WriteValue(1);
    static_cast<QFormLayout *>(FMaterialPage->layout())->addRow(NkText(caption), e);
    e->installEventFilter(this);
    return e;
}

// Without tables all three become null, which is why FillLists tests each one. Taken again at each
// fill, so the pointers follow a change of FTables.
void TMaterialItemEditor::TakeDictionaries()
{
    FClasses = FTables ? FTables->TableClasses : nullptr;
    FVendors = FTables ? FTables->TableVendors : nullptr;
    FUnits = FTables ? FTables->TableUnits : nullptr;
}

void TMaterialItemEditor::MaterialNameKeyPress(QChar key)
{
    if (key == QLatin1Char('\r')) MaterialNameExit();
}

void TMaterialItemEditor::ArtikulExit() { StoreRow(); }
void TMaterialItemEditor::CostExit() { StoreRow(); }
void TMaterialItemEditor::SizeZExit() { StoreRow(); }
void TMaterialItemEditor::ClassExit() { StoreRow(); }
void TMaterialItemEditor::VendorExit() { StoreRow(); }
void TMaterialItemEditor::UnitExit() { StoreRow(); }
// These are virtual so that edge bands can replace them with empty bodies; there a list choice is
// stored through activated alone.
void TMaterialItemEditor::ClassKeyDown(int) { StoreRow(); }
void TMaterialItemEditor::VendorKeyDown(int) { StoreRow(); }
void TMaterialItemEditor::UnitKeyDown(int) { StoreRow(); }
void TMaterialItemEditor::CostKeyDown(int) { StoreRow(); }
void TMaterialItemEditor::SizeZKeyDown(int) { StoreRow(); }

bool TMaterialItemEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Before the key acts: what the fields hold now is stored (StoreRow writes only what changed).
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The calls through these member pointers are virtual, so an edge editor's overrides are
        // reached. The waste field shares the handler of SizeZ; the size fields themselves are
        // handled in the derived filters.
        const std::pair<QObject *, void (TMaterialItemEditor::*)(int)> handlers[] = {
            {Class, &TMaterialItemEditor::ClassKeyDown}, {Vendor, &TMaterialItemEditor::VendorKeyDown},
            {Unit, &TMaterialItemEditor::UnitKeyDown},   {Cost, &TMaterialItemEditor::CostKeyDown},
            {feWastes, &TMaterialItemEditor::SizeZKeyDown}};
        for (const auto &[widget, handler] : handlers)
            if (watched == widget) (this->*handler)(key);
        // Both Enter keys become '\r', the one character MaterialNameKeyPress acts on. The line
        // edit may then report editingFinished as well; that second call finds the name unchanged
        // and posts nothing.
        if (watched == MaterialName && (key == Qt::Key_Return || key == Qt::Key_Enter)) MaterialNameKeyPress(QLatin1Char('\r'));
    }
    // The key is passed on after its handler ran, so it still acts in the field.
    return TMaterialRowEditor::eventFilter(watched, event);
}

// Renaming works on FMaterial only and folders have no article, so both fields are disabled for a
// folder.
void TMaterialItemEditor::SetFolderMode(bool on)
{
    TMaterialRowEditor::SetFolderMode(on);
    MaterialName->setEnabled(!on);
    Artikul->setEnabled(!on);
}

void TMaterialItemEditor::ShowName(const QString &name) { MaterialName->setText(name); }

void TMaterialItemEditor::ClearFields()
{
    MaterialName->clear();
    Artikul->clear();
    for (TFloatEdit *e : {Cost, feWastes}) e->WriteValue(0);
    // With no row, Sizes still gives the fields, paired with null members; only the first of each
    // pair may be used here.
    for (const auto &size : Sizes(nullptr)) size.first->WriteValue(0);
    for (QComboBox *box : {Class, Vendor, Unit}) box->clear();
    // The lists are empty now, so the remembered positions go back to "nothing selected".
    FShownLists[0] = FShownLists[1] = FShownLists[2] = -1;
}

// Leaves the lists empty when there are no tables or no row is shown. Inserting the first item
// into an empty box makes it current, so until SelectListItems runs a list may point at an entry
// the row does not have.
void TMaterialItemEditor::FillLists()
{
    for (QComboBox *box : {Class, Vendor, Unit}) box->clear();
    TakeDictionaries();
    if (!FTables || !(FFolder || FMaterial)) return;
    const auto add = [](QComboBox *box, TAFolderBase *row, bool sorted) {
        int at = box->count();
        // Finds the first entry that sorts after the new name: with "A" and "C" present, "B" goes
        // to position 1. Equal names pass the test too, so duplicates keep their table order.
        if (sorted)
            for (at = 0; at < box->count() && box->itemText(at).localeAwareCompare(row->GetName()) <= 0; ++at) {
            }
        box->insertItem(at, row->GetName(), row->Index);
    };
    if (FClasses)
        for (unsigned i = 0; i < FClasses->Count(); ++i)
            if (TDBRowClass *c = FClasses->At(int(i)); c->Type == FClassType) add(Class, c, true);
    if (FUnits)
        for (unsigned i = 0; i < FUnits->Count(); ++i) add(Unit, FUnits->At(int(i)), false);
    if (FVendors)
        for (unsigned i = 0; i < FVendors->Count(); ++i) add(Vendor, FVendors->At(int(i)), true);
}

// A folder takes precedence over a material. With neither, the selection and the remembered
// positions stay as they are.
void TMaterialItemEditor::SelectListItems()
{
    TAFolderBase *row = FFolder ? FFolder : FMaterial;
    if (!row) return;
    const TItemValues v = Values(row);
    // A key no entry has stays unselected: nothing is written for it.
    QComboBox *boxes[] = {Class, Vendor, Unit};
    const int32_t keys[] = {*v.Class, *v.Vendor, *v.Unit};
    for (int i = 0; i < 3; ++i) {
        boxes[i]->setCurrentIndex(boxes[i]->findData(keys[i]));
        // StoreCommon compares with this position to tell a user's choice from what was shown.
        FShownLists[i] = boxes[i]->currentIndex();
    }
}

// The lists must be filled first and selected last, because the row's keys can only be found among
// entries already there.
void TMaterialItemEditor::ShowCommon(TAFolderBase *row)
{
    FillLists();
    const TItemValues v = Values(row);
    if (v.Artikul) Artikul->setText(*v.Artikul);
    ShowValue(Cost, *v.Cost, false);
    // Waste is stored as a fraction and shown in percent: 0.15 gives 15.
    ShowValue(feWastes, *v.Wastes * 100);
    // Sizes are stored in metres and shown in millimetres: 0.016 gives 16.
    for (const auto &[edit, member] : Sizes(row)) ShowValue(edit, *member * 1000, false);
    ShowMapping(row);
    SelectListItems();
}

void TMaterialItemEditor::ShowFolderFields()
{
    ShowCommon(FFolder);
    // The folder row must also be a TRenderDefaults, since the result of the cast is dereferenced
    // at once.
    ShowFolderRender(*dynamic_cast<TRenderDefaults *>(FFolder));
}

void TMaterialItemEditor::ShowMaterialFields()
{
    MaterialName->setText(FMaterial->GetName());
    ShowCommon(FMaterial);
}

// Writes the fields into the row and marks it modified where they differ; the name is not among
// them, as MaterialNameExit handles it.
void TMaterialItemEditor::StoreCommon(TAFolderBase *row, bool material)
{
    const TItemValues v = Values(row);
    // Only edited fields are converted back. Multiplying by 0.01 or 0.001 need not return the very
    // same double, and PutValue would then mark an untouched row as modified.
    if (Edited(Cost)) PutValue(*row, *v.Cost, Cost->Value());
    if (Edited(feWastes)) PutValue(*row, *v.Wastes, feWastes->Value() * 0.01);
    for (const auto &[edit, member] : Sizes(row))
        if (Edited(edit)) PutValue(*row, *member, edit->Value() * 0.001);
    if (material && v.Artikul) PutValue(*row, *v.Artikul, Artikul->text());
    QComboBox *boxes[] = {Class, Vendor, Unit};
    int32_t *members[] = {v.Class, v.Vendor, v.Unit};
    // A key missing from its dictionary survives: it was shown as position -1, the box is still at
    // -1, and the member is left alone. Choosing entry 2 instead differs from the shown -1, so
    // that entry's key is written.
    for (int i = 0; i < 3; ++i)
        if (boxes[i]->currentIndex() >= 0 && boxes[i]->currentIndex() != FShownLists[i]) {
            PutValue(*row, *members[i], KeyOf(boxes[i]));
            // The stored choice becomes the new reference, so choosing the earlier entry again
            // counts as a change.
            FShownLists[i] = boxes[i]->currentIndex();
        }
    StoreMapping(row);
}

void TMaterialItemEditor::StoreFolderFields()
{
    StoreCommon(FFolder, false);
    StoreFolderRender(*FFolder, *dynamic_cast<TRenderDefaults *>(FFolder));
}

void TMaterialItemEditor::StoreMaterialFields() { StoreCommon(FMaterial, true); }

// Renames and posts the material at once, apart from StoreRow.
void TMaterialItemEditor::MaterialNameExit()
{
    if (FBusy || !FMaterial) return;
    const QString text = MaterialName->text().trimmed();
    // An empty name is refused and the stored one put back. Stray spaces around an unchanged name
    // vanish the same way, without a post.
    if (text.isEmpty() || text == FMaterial->GetName()) {
        MaterialName->setText(FMaterial->GetName());
        return;
    }
    FMaterial->SetName(text);
    FMaterial->Post();
    // The field shows the name as the row holds it after the post.
    MaterialName->setText(FMaterial->GetName());
}

// Does nothing for a folder. OK in the dialog sets the class in the material itself, so no result
// is read here.
void TMaterialItemEditor::ClassBtnClick()
{
    if (!FMaterial || !FTables) return;
    TClassMaterialForm dialog(FTables, this);
    dialog.Setup(FMaterial, FClassType);
    RunDictionary(dialog);
    // Needed even when nothing was chosen, since the dialog can add, rename or delete dictionary
    // rows.
    FillLists();
    SelectListItems();
}

// Unlike the class and unit dialogs, this one only reports a key, so the vendor is written and
// posted here.
void TMaterialItemEditor::VendorBtnClick()
{
    if (!FMaterial || !FTables) return;
    TVendorMaterialForm dialog(FTables, this);
    int32_t chosen = -1;
    dialog.SetResultTarget(&chosen);
    RunDictionary(dialog);
    // SetResultTarget resets the target to -1, which remains unless OK stores a vendor's key.
    if (chosen != -1) {
        PutValue(*FMaterial, *Values(FMaterial).Vendor, chosen);
        FMaterial->Post();
    }
    FillLists();
    SelectListItems();
}

void TMaterialItemEditor::UnitBtnClick()
{
    if (!FMaterial || !FTables) return;
    TUnitMaterialForm dialog(FTables, this);
    // The dialog sets the unit in the material on OK; FUnitTypes narrows the calculation types it
    // offers.
    dialog.Setup(FMaterial, FUnitTypes);
    RunDictionary(dialog);
    FillLists();
    SelectListItems();
}

// ---- plates ----

TDBRowPlatesMaterialFrame::TDBRowPlatesMaterialFrame(QWidget *parent)
    : TMaterialItemEditor(parent, "DBRowPlatesMaterialFrame1", {"PREVIEWPLATE.NkM", 0.6, Regime::Regime3DProduct, true, false},
                          1, {1, 3, 4})
{
    // The first size row is added before waste and price, which fixes their order on the page.
    SizeZ = AddSize("SizeZ", "Толщина:", 1);
    connect(SizeZ, &QLineEdit::editingFinished, this, &TDBRowPlatesMaterialFrame::SizeZExit);
    static_cast<QFormLayout *>(FMaterialPage->layout())->addRow(NkText("Процент отходов"), feWastes);
    static_cast<QFormLayout *>(FMaterialPage->layout())->addRow(NkText("Цена за единицу:"), Cost);
    const TMappingPage mapping = MakeMappingPage(this, 1000000);
    feSizeU = mapping.SizeU, feSizeV = mapping.SizeV, feMoveU = mapping.MoveU, feMoveV = mapping.MoveV;
    feAngle = mapping.Angle, isStretchTexture = mapping.Stretch;
    AddPages(FMaterialPage, new QWidget(this), mapping.Page);
    // Texture changes go through ChangeTexture, which needs a material; waste and price below
    // store for a folder too.
    for (TFloatEdit *e : {feSizeU, feSizeV, feMoveU, feMoveV, feAngle})
        connect(e, &TFloatEdit::OnChange, this, &TDBRowPlatesMaterialFrame::ChangeTexture);
    for (TFloatEdit *e : {feWastes, Cost}) connect(e, &TFloatEdit::OnChange, this, [this] { StoreRow(); });
    // clicked is not emitted by setChecked, so showing a row does not come here. The new state is
    // stored first, then the fields it makes meaningless are disabled.
    connect(isStretchTexture, &QCheckBox::clicked, this, [this] {
        if (FBusy) return;
        StoreRow();
        EnableTextureFields(isStretchTexture->isChecked());
    });
    for (QWidget *w : std::initializer_list<QWidget *>{feSizeU, feSizeV, feMoveU, feMoveV, feAngle, isStretchTexture})
        w->installEventFilter(this);
    // Comes last, because showing or clearing a row touches the fields created above.
    ShowRow();
}

void TDBRowPlatesMaterialFrame::ChangeTexture()
{
    if (FMaterial) StoreRow();
}

void TDBRowPlatesMaterialFrame::feSizeUKeyDown(int) { StoreRow(); }
void TDBRowPlatesMaterialFrame::feSizeVKeyDown(int) { StoreRow(); }
void TDBRowPlatesMaterialFrame::feMoveUKeyDown(int) { StoreRow(); }
void TDBRowPlatesMaterialFrame::feMoveVKeyDown(int) { StoreRow(); }
void TDBRowPlatesMaterialFrame::feAngleKeyDown(int) { StoreRow(); }
void TDBRowPlatesMaterialFrame::isStretchTextureKeyDown(int) { StoreRow(); }

// Adds the mapping fields and the thickness to the keys that store first. Space on the check box
// therefore stores the old state here, and the new one follows through clicked.
bool TDBRowPlatesMaterialFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const std::pair<QObject *, void (TDBRowPlatesMaterialFrame::*)(int)> handlers[] = {
            {feSizeU, &TDBRowPlatesMaterialFrame::feSizeUKeyDown}, {feSizeV, &TDBRowPlatesMaterialFrame::feSizeVKeyDown},
            {feMoveU, &TDBRowPlatesMaterialFrame::feMoveUKeyDown}, {feMoveV, &TDBRowPlatesMaterialFrame::feMoveVKeyDown},
            {feAngle, &TDBRowPlatesMaterialFrame::feAngleKeyDown}, {isStretchTexture, &TDBRowPlatesMaterialFrame::isStretchTextureKeyDown},
            {SizeZ, &TDBRowPlatesMaterialFrame::SizeZKeyDown}};
        for (const auto &[widget, handler] : handlers)
            if (watched == widget) (this->*handler)(key);
    }
    return TMaterialItemEditor::eventFilter(watched, event);
}

// Null until the editor has its tables.
TDBATableBase *TDBRowPlatesMaterialFrame::FolderTable() const { return FTables ? FTables->TablePlateDirectory : nullptr; }
TDBATableBase *TDBRowPlatesMaterialFrame::ItemTable() const { return FTables ? FTables->TablePlateMaterials : nullptr; }
bool TDBRowPlatesMaterialFrame::IsMaterial(TAFolderBase *row) const { return dynamic_cast<TDBRowPlateMaterial *>(row); }
QString TDBRowPlatesMaterialFrame::RenderName() const
{
    // Empty while no material is shown, so a folder gives no name here.
    return FMaterial ? static_cast<TDBRowPlateMaterial *>(FMaterial)->FrontColor : QString();
}

// The row must not be null, and one that is not a plate material is taken to be a plate folder
// without a check. The pointers lead into the row and are good only as long as it lives. The null
// article makes the common show and store skip that field.
TMaterialItemEditor::TItemValues TDBRowPlatesMaterialFrame::Values(TAFolderBase *row) const
{
    if (auto *m = dynamic_cast<TDBRowPlateMaterial *>(row)) return {&m->Class, &m->Vendor, &m->Unit, &m->Cost, &m->Wastes, &m->Artikul};
    auto *f = static_cast<TDBRowPlateMaterialDir *>(row);
    return {&f->Class, &f->Vendor, &f->Unit, &f->Cost, &f->Wastes, nullptr};
}

// Unlike Values, this accepts null, which ClearFields relies on to reach the fields without a row.
std::vector<std::pair<TFloatEdit *, double *>> TDBRowPlatesMaterialFrame::Sizes(TAFolderBase *row) const
{
    if (!row) return {{SizeZ, nullptr}};
    if (auto *m = dynamic_cast<TDBRowPlateMaterial *>(row)) return {{SizeZ, &m->SizeZ}};
    return {{SizeZ, &static_cast<TDBRowPlateMaterialDir *>(row)->SizeZ}};
}

void TDBRowPlatesMaterialFrame::ClearFields()
{
    TMaterialItemEditor::ClearFields();
    for (TFloatEdit *e : {feSizeU, feSizeV, feMoveU, feMoveV, feAngle}) e->WriteValue(0);
    isStretchTexture->setChecked(false);
}

// A stretched texture leaves only its angle to edit; size and shift are disabled.
void TDBRowPlatesMaterialFrame::EnableTextureFields(bool stretched)
{
    for (TFloatEdit *e : {feSizeU, feSizeV, feMoveU, feMoveV}) e->setEnabled(!stretched);
    feAngle->setEnabled(true);
}

// Material and folder rows name these members differently, so they are copied into common locals
// before the conversion.
void TDBRowPlatesMaterialFrame::ShowMapping(TAFolderBase *row)
{
    double su, sv, mu, mv, angle;
    bool stretch;
    if (auto *m = dynamic_cast<TDBRowPlateMaterial *>(row)) {
        su = m->TextureSizeU, sv = m->TextureSizeV, mu = m->TextureMoveU, mv = m->TextureMoveV, angle = m->TextureAngle;
        stretch = m->Stretch;
    } else {
        auto *f = static_cast<TDBRowPlateMaterialDir *>(row);
        su = f->SizeU, sv = f->SizeV, mu = f->MoveU, mv = f->MoveV, angle = f->Angle, stretch = f->StretchedTexture;
    }
    ShowValue(feSizeU, su * 1000);
    ShowValue(feSizeV, sv * 1000);
    // The shift has a factor of 100, not the 1000 of the sizes: 0.25 is shown as 25. StoreMapping
    // has to use the matching inverse.
    ShowValue(feMoveU, mu * 100);
    ShowValue(feMoveV, mv * 100);
    ShowValue(feAngle, angle * Degrees);
    isStretchTexture->setChecked(stretch);
    // Remembered as the state to compare with when storing, as the positions are for the lists.
    FShownStretch = stretch;
    // A folder keeps all the texture fields enabled, even with its stretch flag set.
    EnableTextureFields(FMaterial ? stretch : false);
}

// The inverse of ShowMapping, with the same choice between material and folder members; a factor
// changed in one has to change in the other.
void TDBRowPlatesMaterialFrame::StoreMapping(TAFolderBase *row)
{
    double *su, *sv, *mu, *mv, *angle;
    bool *stretch;
    if (auto *m = dynamic_cast<TDBRowPlateMaterial *>(row)) {
        su = &m->TextureSizeU, sv = &m->TextureSizeV, mu = &m->TextureMoveU, mv = &m->TextureMoveV, angle = &m->TextureAngle;
        stretch = &m->Stretch;
    } else {
        auto *f = static_cast<TDBRowPlateMaterialDir *>(row);
        su = &f->SizeU, sv = &f->SizeV, mu = &f->MoveU, mv = &f->MoveV, angle = &f->Angle, stretch = &f->StretchedTexture;
    }
    if (Edited(feSizeU)) PutValue(*row, *su, feSizeU->Value() * 0.001);
    if (Edited(feSizeV)) PutValue(*row, *sv, feSizeV->Value() * 0.001);
    if (Edited(feMoveU)) PutValue(*row, *mu, feMoveU->Value() * 0.01);
    if (Edited(feMoveV)) PutValue(*row, *mv, feMoveV->Value() * 0.01);
    // Back to radians: 90 becomes about 1.5708.
    if (Edited(feAngle)) PutValue(*row, *angle, feAngle->Value() * (1.0 / 180) * M_PI);
    // The row is written only when the box differs from what was shown or last stored.
    if (isStretchTexture->isChecked() != FShownStretch) {
        PutValue(*row, *stretch, isStretchTexture->isChecked());
        FShownStretch = *stretch;
    }
}

// Needs a shown material, as FMaterial is dereferenced; the sample takes the material by name.
void TDBRowPlatesMaterialFrame::ColourSample(TInfoFurnitureNode *node) { node->SetMaterial(FMaterial->GetName(), 0); }

// Needs the tables to be set and a plate folder row; the mask is handed on unread.
void TDBRowPlatesMaterialFrame::ApplyToFolder(TAFolderBase *folder, int mask)
{
    ApplyPlateFolder(*FTables, static_cast<TDBRowPlateMaterialDir *>(folder), mask);
}

// ---- edge bands ----

TDBRowEdgeMaterialFrame::TDBRowEdgeMaterialFrame(QWidget *parent)
    : TMaterialItemEditor(parent, "DBRowEdgeMaterialFrame1", {"PREVIEWEDGE.NkM", 0.6, Regime::Regime3DProduct, true, false},
                          5, {3})
{
    // Thickness may go down to 0, while the width starts at 1 millimetre.
    SizeY = AddSize("SizeY", "Толщина:", 0);
    SizeZ = AddSize("SizeZ", "Ширина:", 1);
    connect(SizeY, &QLineEdit::editingFinished, this, &TDBRowEdgeMaterialFrame::SizeYExit);
    connect(SizeZ, &QLineEdit::editingFinished, this, &TDBRowEdgeMaterialFrame::SizeZExit);
    static_cast<QFormLayout *>(FMaterialPage->layout())->addRow(NkText("Процент отходов"), feWastes);
    static_cast<QFormLayout *>(FMaterialPage->layout())->addRow(NkText("Цена за единицу:"), Cost);
    // There is no mapping page, so ShowMapping and StoreMapping keep their empty base versions.
    AddPages(FMaterialPage, new QWidget(this), nullptr);
    // The preview's mouse releases have to pass through eventFilter to redraw it on a click.
    DBMaterialPreviewFrame1->installEventFilter(this);
    ShowRow();
}

void TDBRowEdgeMaterialFrame::SizeYExit() { StoreRow(); }

// Also reached from the waste field, through the handler table of the base class.
void TDBRowEdgeMaterialFrame::SizeZKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    // The store comes before the recolouring because ColourSample reads the width from the row,
    // not from the field.
    StoreRow();
    RecolourPreview();
}

void TDBRowEdgeMaterialFrame::DBMaterialPreviewFrame1Click() { DBMaterialPreviewFrame1->DrawPreview(); }

// The release and the keys are handled here and still passed on. SizeZ is not in the base table,
// so its handler runs once per key.
bool TDBRowEdgeMaterialFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBMaterialPreviewFrame1 && event->type() == QEvent::MouseButtonRelease) DBMaterialPreviewFrame1Click();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == SizeY) SizeYKeyDown(key);
        if (watched == SizeZ) SizeZKeyDown(key);
    }
    return TMaterialItemEditor::eventFilter(watched, event);
}

TDBATableBase *TDBRowEdgeMaterialFrame::FolderTable() const { return FTables ? FTables->TableEdgeDirectory : nullptr; }
TDBATableBase *TDBRowEdgeMaterialFrame::ItemTable() const { return FTables ? FTables->TableEdgeMaterials : nullptr; }
bool TDBRowEdgeMaterialFrame::IsMaterial(TAFolderBase *row) const { return dynamic_cast<TDBRowEdgeMaterial *>(row); }
QString TDBRowEdgeMaterialFrame::RenderName() const
{
    return FMaterial ? static_cast<TDBRowEdgeMaterial *>(FMaterial)->FrontColor : QString();
}

// As for plates, a row that is not an edge material must be an edge folder, and null is not
// accepted.
TMaterialItemEditor::TItemValues TDBRowEdgeMaterialFrame::Values(TAFolderBase *row) const
{
    if (auto *m = dynamic_cast<TDBRowEdgeMaterial *>(row)) return {&m->Class, &m->Vendor, &m->Unit, &m->Cost, &m->Wastes, &m->Artikul};
    auto *f = static_cast<TDBRowEdgeMaterialDir *>(row);
    return {&f->Class, &f->Vendor, &f->Unit, &f->Cost, &f->Wastes, nullptr};
}

// SizeY is the thickness and SizeZ the width, whereas a plate keeps its thickness in SizeZ.
std::vector<std::pair<TFloatEdit *, double *>> TDBRowEdgeMaterialFrame::Sizes(TAFolderBase *row) const
{
    if (!row) return {{SizeY, nullptr}, {SizeZ, nullptr}};
    if (auto *m = dynamic_cast<TDBRowEdgeMaterial *>(row)) return {{SizeY, &m->SizeY}, {SizeZ, &m->SizeZ}};
    auto *f = static_cast<TDBRowEdgeMaterialDir *>(row);
    return {{SizeY, &f->SizeY}, {SizeZ, &f->SizeZ}};
}

// Needs both the tables and a shown material. SizeZ is passed as stored, in metres: a band shown
// as 19 asks for a plate of 0.019.
void TDBRowEdgeMaterialFrame::ColourSample(TInfoFurnitureNode *node)
{
    // The band on the sides of a plate as thick as the band is wide.
    // The plate first: a plate of another thickness lets go of the panel's bands.
    node->SetMaterial(EdgeSamplePlate(*FTables, static_cast<TDBRowEdgeMaterial *>(FMaterial)->SizeZ), 0);
    node->Update();
    node->SetEdgeMaterials(FMaterial->GetName());
}

// Needs the tables to be set and an edge folder row.
void TDBRowEdgeMaterialFrame::ApplyToFolder(TAFolderBase *folder, int mask)
{
    ApplyEdgeFolder(*FTables, static_cast<TDBRowEdgeMaterialDir *>(folder), mask);
}

// ---- the frames ----

TDBPlatesMaterialFrame::TDBPlatesMaterialFrame(QWidget *parent)
    : TMaterialCatalogueFrame(parent, "DBPlatesMaterialFrame1", new TDBRowPlatesMaterialFrame, "Загрузка новых материалов",
                              "Каталог материалов")
{
    // The cast is unchecked and holds because the constructor above hands the base an editor of
    // exactly this type.
    DBRowPlatesMaterialFrame1 = static_cast<TDBRowPlatesMaterialFrame *>(FEditor);
}

TDBEdgeMaterialFrame::TDBEdgeMaterialFrame(QWidget *parent)
    : TMaterialCatalogueFrame(parent, "DBEdgeMaterialFrame1", new TDBRowEdgeMaterialFrame,
                              "Загрузка новых материалов кромки", "Каталог материалов кромки")
{
    // Relies on the same pairing, here with the edge editor.
    DBRowEdgeMaterialFrame1 = static_cast<TDBRowEdgeMaterialFrame *>(FEditor);
}

}
