/*
 * Edits one catalogue fitting on tabs: its name and vendor, and its holes with their sizes. SetRow
 * loads the row and its holes, and the handlers then write changes straight to the records. FHoles
 * and the items of lbHoles run in parallel, so a list position is also an index into FHoles.
 * FFilling marks changes made by code, which must not be taken for the user's ticks. The host
 * supplies the tables and hooks such as HasPreview, ChooseVendor and Repaint; without a working
 * HasPreview the hole handlers do nothing.
 */
#include "fittings/ui/FittingRecordPage.h"

#include "catalogue/FurnitureSettings.h"
#include "catalogue/Tables.h"
#include "controls/ui/FloatEdit.h"
#include "framework/Translate.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace Fittings {

using Catalogue::TDBRowHoleFurniture;
namespace FS = Catalogue::FurnitureSettings;

namespace {
// The captions are Cyrillic literals, hence UTF-8; object names are plain ASCII and go through
// fromLatin1 instead.
QString TR(const char *text) { return TranslateText(QString::fromUtf8(text)); }

// The page's number edits are all made here and share these wide limits; a field that needs a
// narrower range has to set it afterwards.
TFloatEdit *RecordEdit(QWidget *parent, const char *name)
{
    auto *e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->WriteMin(-1e9);
    e->WriteMax(1e9);
    return e;
}

// Qt makes radio buttons under one parent exclude each other, so the parent must be the group's
// own box. With tsGenSettings as the parent, picking a fastening type would clear the fitting
// type.
QRadioButton *Radio(QWidget *parent, QLayout *layout, const char *name, const char *caption)
{
    auto *r = new QRadioButton(TR(caption), parent);
    r->setObjectName(QString::fromLatin1(name));
    layout->addWidget(r);
    return r;
}

QToolButton *RecordButton(QWidget *parent, const char *name, const char *text, const char *hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(TR(text));
    b->setToolTip(TR(hint));
    return b;
}

// Metres in millimetres, to the nearest whole number of hundredths.
double Hundredths(double metres) { return std::round(metres / 0.001 * 100.0) / 100.0; }
}

// Refills the combo and selects the vendor whose Index matches; the first match wins. If none
// does, lastWhenMissing selects the last entry: with three vendors, position 2. An empty table
// gives 0 - 1 = -1, which Qt reads as no selection. Without tables the combo is left empty.
void FillVendorCombo(QComboBox *combo, Catalogue::TCatalogueTables *tables, int32_t vendor, bool lastWhenMissing)
{
    combo->clear();
    if (!tables || !tables->TableVendors) return;
    Catalogue::TDBTableVendors &vendors = *tables->TableVendors;
    int chosen = -1;
    for (unsigned i = 0; i < vendors.Count(); ++i) {
        Catalogue::TDBRowVendor *v = vendors.At(int(i));
        // The vendor's Index travels as item data, since the position in the combo need not equal
        // it.
        combo->addItem(v->GetName(), v->Index);
        if (chosen < 0 && v->Index == vendor) chosen = int(i);
    }
    if (chosen < 0 && lastWhenMissing) chosen = combo->count() - 1;
    combo->setCurrentIndex(chosen);
}

TFittingRecordPage::TFittingRecordPage(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("Pages"));
    tsGenSettings = new QWidget(this);
    tsGenSettings->setObjectName(QStringLiteral("tsGenSettings"));
    auto *general = new QVBoxLayout(tsGenSettings);
    auto *form = new QFormLayout;
    edName = new QLineEdit(tsGenSettings);
    edName->setObjectName(QStringLiteral("edName"));
    edArtikul = new QLineEdit(tsGenSettings);
    edArtikul->setObjectName(QStringLiteral("edArtikul"));
    feCost = RecordEdit(tsGenSettings, "feCost");
    cbVendor = new QComboBox(tsGenSettings);
    cbVendor->setObjectName(QStringLiteral("cbVendor"));
    UnitBtn = RecordButton(tsGenSettings, "UnitBtn", "...", "Редактировать");
    btnClass = RecordButton(tsGenSettings, "btnClass", "...", "");
    form->addRow(TR("Наименование:"), edName);
    form->addRow(TR("Артикул:"), edArtikul);
    form->addRow(TR("Цена за единицу:"), feCost);
    form->addRow(TR("Производитель:"), cbVendor);
    form->addRow(UnitBtn, btnClass);
    general->addLayout(form);
    auto *kind = new QGroupBox(TR("Тип фурнитуры"), tsGenSettings);
    auto *kindRow = new QHBoxLayout(kind);
    rbBinding = Radio(kind, kindRow, "rbBinding", "Крепежная");
    rbFacial = Radio(kind, kindRow, "rbFacial", "Лицевая");
    general->addWidget(kind);
    auto *fastening = new QGroupBox(TR("Тип крепежа"), tsGenSettings);
    auto *fasteningRow = new QHBoxLayout(fastening);
    rbCorner = Radio(fastening, fasteningRow, "rbCorner", "Угловой");
    rbBuckle = Radio(fastening, fasteningRow, "rbBuckle", "Стяжка");
    rbHinged = Radio(fastening, fasteningRow, "rbHinged", "Навесной");
    rbGuide = Radio(fastening, fasteningRow, "rbGuide", "Направляющая");
    general->addWidget(fastening);
    auto *base = new QGroupBox(TR("Базовая панель"), tsGenSettings);
    auto *baseRow = new QHBoxLayout(base);
    rbFace = Radio(base, baseRow, "rbFace", "Лицевая");
    rbEdge = Radio(base, baseRow, "rbEdge", "Торцевая");
    general->addWidget(base);
    auto *defaults = new QGroupBox(TR("По умолчанию"), tsGenSettings);
    auto *defaultsForm = new QFormLayout(defaults);
    defaultsForm->addRow(TR("Смещение"), feGRemoval = RecordEdit(defaults, "feGRemoval"));
    defaultsForm->addRow(TR("Поворот"), feGRotate = RecordEdit(defaults, "feGRotate"));
    general->addWidget(defaults);
    addTab(tsGenSettings, TR("Общие настройки"));

    tsHoles = new QWidget(this);
    tsHoles->setObjectName(QStringLiteral("tsHoles"));
    auto *holes = new QVBoxLayout(tsHoles);
    auto *bar = new QHBoxLayout;
    btnNewHole = RecordButton(tsHoles, "btnNewHole", "+", "Новое отверстие");
    btnNewHole->setCheckable(true);
    btnDelHole = RecordButton(tsHoles, "btnDelHole", "−", "Удалить");
    btnHoleRotate = RecordButton(tsHoles, "btnHoleRotate", "⇄", "Задать режущий цилиндр");
    for (QToolButton *b : {btnNewHole, btnDelHole, btnHoleRotate}) bar->addWidget(b);
    holes->addLayout(bar);
    lbHoles = new QListWidget(tsHoles);
    lbHoles->setObjectName(QStringLiteral("lbHoles"));
    holes->addWidget(lbHoles);
    auto *holeForm = new QFormLayout;
    holeForm->addRow(TR("Диаметр"), feDiameter = RecordEdit(tsHoles, "feDiameter"));
    holeForm->addRow(TR("Длина"), feLength = RecordEdit(tsHoles, "feLength"));
    holeForm->addRow(TR("Смещение"), feRemoval = RecordEdit(tsHoles, "feRemoval"));
    holes->addLayout(holeForm);
    addTab(tsHoles, TR("Отверстия"));

    TabGuides = new QWidget(this);
    TabGuides->setObjectName(QStringLiteral("TabGuides"));
    auto *guides = new QFormLayout(TabGuides);
    guides->addRow(TR("Толщина"), feRubricGuide = RecordEdit(TabGuides, "feRubricGuide"));
    guides->addRow(TR("Длина"), feLenghtGuide = RecordEdit(TabGuides, "feLenghtGuide"));
    addTab(TabGuides, TR("Направляющая"));
    WorkPrice = new QWidget(this);
    WorkPrice->setObjectName(QStringLiteral("WorkPrice"));
    // addTab returns the position that setTabVisible needs; the page exists, but its tab is not
    // shown.
    setTabVisible(addTab(WorkPrice, TR("Стоимость работ")), false);
    setCurrentWidget(tsGenSettings);

    // The radio buttons, the defaults, the article and the guide's values answer nothing.
    connect(edName, &QLineEdit::editingFinished, this, &TFittingRecordPage::Rename);
    connect(feCost, &QLineEdit::returnPressed, this, &TFittingRecordPage::Rename);
    connect(UnitBtn, &QToolButton::clicked, this, &TFittingRecordPage::UnitBtnClick);
    connect(btnNewHole, &QToolButton::clicked, this, &TFittingRecordPage::btnNewHoleClick);
    connect(lbHoles, &QListWidget::itemClicked, this, &TFittingRecordPage::lbHolesClick);
    // itemChanged also fires when code sets a tick, so FFilling has to filter out those made by
    // SetRow and lbHolesClick.
    connect(lbHoles, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!FFilling) lbHolesCheck(lbHoles->row(item));
    });
    // Each connection captures its own edit, and HoleEditExit tells the fields apart by that
    // pointer.
    for (TFloatEdit *e : {feDiameter, feLength, feRemoval})
        connect(e, &QLineEdit::editingFinished, this, [this, e] { HoleEditExit(e); });
    connect(btnDelHole, &QToolButton::clicked, this, &TFittingRecordPage::btnDelHoleClick);
    connect(btnHoleRotate, &QToolButton::clicked, this, &TFittingRecordPage::btnHoleRotateClick);
    // Repaint is tested at the moment of the call, so the host may set the hook after the page is
    // built.
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (Repaint) Repaint();
    });
}

// Loads a row, or empties the name and the hole list for null. The row is kept as a plain pointer
// and must outlive its stay here. FTables has to be set first, otherwise the holes are not found
// and the list stays empty.
void TFittingRecordPage::SetRow(Catalogue::TDBRowFurniture *row)
{
    FRow = row;
    FFilling = true;
    lbHoles->clear();
    FHoles.clear();
    if (row && FTables && FTables->TableHolesFurniture) FHoles = FS::FittingHoles(*FTables->TableHolesFurniture, *row);
    for (std::size_t i = 0; i < FHoles.size(); ++i) {
        // Names count from 1 while FHoles counts from 0: the item at position 0 gets the name for
        // hole 1.
        auto *item = new QListWidgetItem(FS::HoleName(int(i) + 1), lbHoles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(FHoles[i]->IsBase ? Qt::Checked : Qt::Unchecked);
    }
    edName->setText(row ? row->GetName() : QString());
    FFilling = false;
}

// Applies the name edit to the row, provided no other row of the table has that name; on a clash
// the old name returns to the edit. An unchanged name ends early, so merely leaving the field
// neither calls the hooks nor posts.
void TFittingRecordPage::Rename()
{
    if (!FRow || !FTables || !FTables->TableFurnitures) return;
    const QString name = edName->text();
    if (name == FRow->GetName()) return;
    Catalogue::TDBRowFurniture *other = FTables->TableFurnitures->FindByName(name);
    if (other && other != FRow) {
        if (ShowMessage) ShowMessage(TR("Объект с таким именем уже существует в базе данных"));
        edName->setText(FRow->GetName());
        return;
    }
    // The order matters to the hooks: the first still sees the old name in the row, the second
    // already sees the new one, and Post comes after both.
    if (OnBeforeRename) OnBeforeRename(FRow);
    FRow->SetName(name);
    if (OnAfterRename) OnAfterRename(FRow);
    FRow->Post();
}

// Lets the callback choose a vendor and stores it in the row. The result starts at -1, so a
// callback that leaves it alone changes nothing. The combo is refilled rather than just moved,
// which also picks up vendors added to the table in the meantime.
void ChooseFittingVendor(Catalogue::TDBRowFurniture *row, const std::function<void(int32_t *)> &choose, QComboBox *combo,
                         Catalogue::TCatalogueTables *tables, bool lastWhenMissing)
{
    if (!row || !choose) return;
    int32_t result = -1;
    choose(&result);
    if (result == -1) return;
    row->SetVendorID(result);
    row->Post();
    FillVendorCombo(combo, tables, row->VendorID, lastWhenMissing);
}

void TFittingRecordPage::UnitBtnClick() { ChooseFittingVendor(FRow, ChooseVendor, cbVendor, FTables, false); }

void TFittingRecordPage::btnNewHoleClick()
{
    // Qt toggles a checkable button before it emits clicked, so unchecked here means that this
    // press has just released it. Only then is PickingWord reset.
    if (FRow && !btnNewHole->isChecked()) PickingWord = 0;
}

// The common gate of the hole handlers: the host must report a preview and the current list row
// must have a hole. Once it returns true, SelectedHole and currentItem are not null.
bool TFittingRecordPage::HolesReady() const { return HasPreview && HasPreview() && SelectedHole(); }

// currentRow is -1 when nothing is current, hence the lower bound; the upper one guards the index
// into FHoles.
TDBRowHoleFurniture *TFittingRecordPage::SelectedHole() const
{
    const int position = lbHoles->currentRow();
    return position >= 0 && position < int(FHoles.size()) ? FHoles[std::size_t(position)] : nullptr;
}

void TFittingRecordPage::lbHolesClick()
{
    if (!HolesReady()) return;
    const TDBRowHoleFurniture *hole = SelectedHole();
    // Records hold metres, the edits show millimetres to two decimals: 0.0123456 m is 12.3456 mm,
    // rounds as 1235 hundredths and shows as 12.35.
    feDiameter->WriteValue(Hundredths(hole->Diameter));
    feLength->WriteValue(Hundredths(hole->Length));
    feRemoval->WriteValue(Hundredths(hole->Removal));
    // The tick is brought back in line with the record; the flag keeps that from reaching
    // lbHolesCheck as a user's change.
    FFilling = true;
    lbHoles->currentItem()->setCheckState(hole->IsBase ? Qt::Checked : Qt::Unchecked);
    FFilling = false;
    if (Repaint) Repaint();
}

// SelectedHole goes by the current row, not by the ticked one. If row 2 were ticked while row 0 is
// current, the write would land on the hole of row 0, so such a tick is not stored.
void TFittingRecordPage::lbHolesCheck(int position)
{
    if (!HolesReady() || position != lbHoles->currentRow()) return;
    SelectedHole()->SetIsBase(lbHoles->item(position)->checkState() == Qt::Checked);
}

void TFittingRecordPage::HoleEditExit(TFloatEdit *edit)
{
    if (!HolesReady()) return;
    TDBRowHoleFurniture *hole = SelectedHole();
    // Back from millimetres to metres: 8 in the edit is stored as 0.008.
    const double metres = edit->Value() * 0.001;
    if (edit == feDiameter) hole->SetDiameter(metres);
    else if (edit == feLength) hole->SetLength(metres);
    else hole->SetRemoval(metres);
    if (Repaint) Repaint();
}

void TFittingRecordPage::btnDelHoleClick()
{
    if (!FRow || !HolesReady()) return;
    const int position = lbHoles->currentRow();
    // The table's Delete needs the pointer, so it comes before the erase. The vector and the list
    // then both drop the same position, which keeps them parallel; the items left keep the names
    // SetRow gave them.
    FTables->TableHolesFurniture->Delete(FHoles[std::size_t(position)]);
    FHoles.erase(FHoles.begin() + position);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete lbHoles->takeItem(position);
    if (Repaint) Repaint();
}

// ReverseHole works on the record itself, and the preview follows only through the Repaint hook.
void TFittingRecordPage::btnHoleRotateClick()
{
    if (!HolesReady()) return;
    FS::ReverseHole(*SelectedHole());
    if (Repaint) Repaint();
}

}
