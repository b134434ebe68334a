/*
 * Edits one fitting of the catalogue on tabbed pages: general data, holes, segments, fastening,
 * extra fittings and parameters. SetRow binds a row and RefreshFromRow copies it into the widgets,
 * with the row's data block loaded into FData as the working copy. Edits travel back through
 * ApplyToRow, which writes the widgets to the row and its holes and then stores them together with
 * FData. A handler that changes FData has to apply before it refreshes, because the refresh
 * reloads FData from the row. FUpdating is raised while widgets are filled by code, so that their
 * signals are not taken for user edits.
 */
#include "fittings/ui/FittingSettingsFrame.h"
#include "fittings/ui/FittingChooser.h"
#include "fittings/ui/FittingRecordPage.h"

#include "catalogue/FurnitureSettings.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/MaterialDictionaries.h"
#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace Fittings {

using Catalogue::TDBRowFurniture;
using Catalogue::TDBRowHoleFurniture;
namespace FS = Catalogue::FurnitureSettings;

namespace {

QToolButton *SettingsButton(QWidget *parent, const char *name, const char *text, const char *hint, bool toggle)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(Tr(text));
    b->setToolTip(Tr(hint));
    b->setCheckable(toggle);
    return b;
}

// The range reaches below zero, so an offset can be negative. A field that needs a narrower range
// sets its own limits after this call.
TFloatEdit *MillimetreEdit(QWidget *parent, const char *name)
{
    auto *e = new TFloatEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->WriteMin(-1e9);
    e->WriteMax(1e9);
    return e;
}

QComboBox *Combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Metres shown in millimetres to two places.
double Millimetres(double metres) { return std::round(metres / 0.001 * 100.0) / 100.0; }
}

// The pages are built first, since the calls that follow use their widgets. The tab signal is
// connected last, so neither adding the tabs nor choosing the first one runs PagesChange on a
// half-built frame.
TFrameDBRowFurnitureSettings::TFrameDBRowFurnitureSettings(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameDBRowFurnitureSettings1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages);
    BuildGeneralPage();
    BuildHolesPage();
    BuildSegmentsPage();
    BuildTimberPage();
    BuildExtraPage();
    BuildParametersPage();

    ShowMessage = [this](const QString &text) { ::ShowMessage(this, QMessageBox::Information, QString(), text); };
    // FTables is read when the dialog opens, not here, so tables given later through SetTables are
    // the ones used.
    ChooseVendor = [this](int32_t *result) {
        Catalogue::TVendorMaterialForm form(FTables, this);
        form.SetResultTarget(result);
        form.exec();
    };

    FNewSegment = {};
    FShownSegment = {};
    FillTypes();
    SetRow(nullptr, nullptr);
    sgCalculation->setHorizontalHeaderLabels({Tr("Наименование"), Tr("Кол-во")});
    Pages->setCurrentIndex(0);
    Pages->setTabText(Pages->indexOf(tsExtra), Tr("Доп. фурнитура"));
    connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChange(); });
}

TFrameDBRowFurnitureSettings::~TFrameDBRowFurnitureSettings() = default;

void TFrameDBRowFurnitureSettings::BuildGeneralPage()
{
    tsGenSettings = new QWidget(Pages);
    tsGenSettings->setObjectName(QStringLiteral("tsGenSettings"));
    auto *row = new QHBoxLayout(tsGenSettings);
    PreviewPicture = new QLabel(tsGenSettings);
    PreviewPicture->setObjectName(QStringLiteral("PreviewPicture"));
    PreviewPicture->setFixedSize(110, 115);
    row->addWidget(PreviewPicture, 0, Qt::AlignTop);
    auto *group = new QGroupBox(Tr("Общие сведения"), tsGenSettings);
    auto *form = new QFormLayout(group);
    edName = new QLineEdit(group);
    edName->setObjectName(QStringLiteral("edName"));
    edArtikul = new QLineEdit(group);
    edArtikul->setObjectName(QStringLiteral("edArtikul"));
    cbVendor = Combo(group, "cbVendor");
    UnitBtn = SettingsButton(group, "UnitBtn", "...", "Редактировать", false);
    auto *vendor = new QHBoxLayout;
    vendor->addWidget(cbVendor, 1);
    vendor->addWidget(UnitBtn);
    feCost = MillimetreEdit(group, "feCost");
    // The shared number field allows negative values, and a price must not be below zero.
    feCost->WriteMin(0);
    form->addRow(Tr("Наименование:"), edName);
    form->addRow(Tr("Артикул:"), edArtikul);
    form->addRow(Tr("Производитель:"), vendor);
    form->addRow(Tr("Цена за единицу:"), feCost);
    row->addWidget(group, 1);
    Pages->addTab(tsGenSettings, Tr("Общие настройки"));

    // editingFinished comes from the user leaving the field or pressing Enter, not from setText,
    // so the refill in RefreshFromRow does not start another apply.
    for (QLineEdit *e : {edName, edArtikul, static_cast<QLineEdit *>(feCost)})
        connect(e, &QLineEdit::editingFinished, this, [this] { PagesChange(); });
    // Activated is emitted for a user's choice only, so filling the combo by code does not come
    // here. ApplyToRow takes no vendor from the combo; the row's VendorID is changed by way of
    // UnitBtnClick.
    connect(cbVendor, &QComboBox::activated, this, [this] { PagesChange(); });
    connect(UnitBtn, &QToolButton::clicked, this, [this] { UnitBtnClick(); });
}

void TFrameDBRowFurnitureSettings::BuildHolesPage()
{
    tsHoles = new QWidget(Pages);
    tsHoles->setObjectName(QStringLiteral("tsHoles"));
    auto *column = new QVBoxLayout(tsHoles);
    auto *bar = new QHBoxLayout;
    btnNewHole = SettingsButton(tsHoles, "btnNewHole", "+", "Новое отверстие", true);
    btnHoleRotate = SettingsButton(tsHoles, "btnHoleRotate", "⇄", "Сменить направление", false);
    btnDelHole = SettingsButton(tsHoles, "btnDelHole", "−", "Удалить", false);
    for (QToolButton *b : {btnNewHole, btnHoleRotate, btnDelHole}) bar->addWidget(b);
    bar->addStretch(1);
    column->addLayout(bar);
    lbHoles = new QListWidget(tsHoles);
    lbHoles->setObjectName(QStringLiteral("lbHoles"));
    column->addWidget(lbHoles, 1);
    auto *form = new QFormLayout;
    feDiameter = MillimetreEdit(tsHoles, "feDiameter");
    feLength = MillimetreEdit(tsHoles, "feLength");
    feRemoval = MillimetreEdit(tsHoles, "feRemoval");
    form->addRow(Tr("Диаметр") + QStringLiteral(", ") + Tr("мм"), feDiameter);
    form->addRow(Tr("Длина") + QStringLiteral(", ") + Tr("мм"), feLength);
    form->addRow(Tr("Смещение") + QStringLiteral(", ") + Tr("мм"), feRemoval);
    column->addLayout(form);
    Pages->addTab(tsHoles, Tr("Отверстия"));

    // A click is reported, a change of the current row by code is not. SelectHole can therefore
    // move the selection without starting this handler.
    connect(lbHoles, &QListWidget::itemClicked, this, [this] { lbHolesClick(); });
    for (TFloatEdit *e : {feDiameter, feLength, feRemoval})
        connect(e, &QLineEdit::editingFinished, this, [this] { feDiameterExit(); });
    connect(btnHoleRotate, &QToolButton::clicked, this, [this] { btnHoleRotateClick(); });
    connect(btnDelHole, &QToolButton::clicked, this, [this] { btnDelHoleClick(); });
}

void TFrameDBRowFurnitureSettings::BuildSegmentsPage()
{
    tsSegments = new QWidget(Pages);
    tsSegments->setObjectName(QStringLiteral("tsSegments"));
    auto *column = new QVBoxLayout(tsSegments);
    auto *bar = new QHBoxLayout;
    sbNewSegment = SettingsButton(tsSegments, "sbNewSegment", "+", "Новый сегмент", true);
    SpeedButton2 = SettingsButton(tsSegments, "btnDeleteSegment", "−", "Удалить", false);
    bar->addWidget(sbNewSegment);
    bar->addWidget(SpeedButton2);
    bar->addStretch(1);
    column->addLayout(bar);
    lbSegments = new QListWidget(tsSegments);
    lbSegments->setObjectName(QStringLiteral("lbSegments"));
    column->addWidget(lbSegments, 1);
    Pages->addTab(tsSegments, Tr("Сегменты"));

    connect(sbNewSegment, &QToolButton::clicked, this, [this] { sbNewSegmentClick(); });
    connect(lbSegments, &QListWidget::itemClicked, this, [this] { lbSegmentsClick(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
}

void TFrameDBRowFurnitureSettings::BuildTimberPage()
{
    tsTimber = new QWidget(Pages);
    tsTimber->setObjectName(QStringLiteral("tsTimber"));
    auto *column = new QVBoxLayout(tsTimber);
    auto *types = new QFormLayout;
    cbTypes = Combo(tsTimber, "cbTypes");
    types->addRow(Tr("Тип фурнитуры"), cbTypes);
    column->addLayout(types);
    auto *group = new QGroupBox(Tr("Крепление"), tsTimber);
    auto *inside = new QVBoxLayout(group);
    ppPagesTimber = new QStackedWidget(group);
    ppPagesTimber->setObjectName(QStringLiteral("ppPagesTimber"));
    inside->addWidget(ppPagesTimber);
    column->addWidget(group);
    column->addStretch(1);

    // Adds one page to the stack and stores it in the given member. RefreshFromRow uses the type
    // code itself as the page index, so the order of these calls has to follow the order of the
    // type codes.
    const auto page = [this](QWidget *&w, const char *name) {
        w = new QWidget(ppPagesTimber);
        w->setObjectName(QString::fromLatin1(name));
        ppPagesTimber->addWidget(w);
        return new QFormLayout(w);
    };
    // The page is created before the arguments of addRow are evaluated (guaranteed since C++17),
    // so the combo gets the new page as its parent. Splitting or reordering this expression must
    // keep that order.
    page(tsFacial, "tsFacial")->addRow(Tr("Базовое крепление"), cbFacial = Combo(tsFacial, "cbFacial"));
    page(tsBuckle, "tsBuckle")->addRow(Tr("Базовое крепление"), cbBuckle = Combo(tsBuckle, "cbBuckle"));
    QFormLayout *corner = page(tsCorner, "tsCorner");
    corner->addRow(Tr("Лицевая панель"), cbCorner1 = Combo(tsCorner, "cbCorner1"));
    corner->addRow(Tr("Торцевая панель"), cbCorner2 = Combo(tsCorner, "cbCorner2"));
    eCornerAngle = new QLabel(QStringLiteral("90"), tsCorner);
    eCornerAngle->setObjectName(QStringLiteral("eCornerAngle"));
    corner->addRow(Tr("Угол"), eCornerAngle);
    page(tsHinged, "tsHinged")->addRow(Tr("Базовое крепление"), cbHinged = Combo(tsHinged, "cbHinged"));
    QFormLayout *guide = page(tsGuide, "tsGuide");
    guide->addRow(Tr("Базовое крепление"), cbGuide1 = Combo(tsGuide, "cbGuide1"));
    guide->addRow(Tr("Базовый сегмент"), cbGuide2 = Combo(tsGuide, "cbGuide2"));
    feRubricGuide = MillimetreEdit(tsGuide, "feRubricGuide");
    feRubricGuide->WriteValue(13);
    feLenghtGuide = MillimetreEdit(tsGuide, "feLenghtGuide");
    feLenghtGuide->WriteValue(50);
    guide->addRow(Tr("Толщина") + QStringLiteral(", ") + Tr("мм"), feRubricGuide);
    guide->addRow(Tr("Длина") + QStringLiteral(", ") + Tr("мм"), feLenghtGuide);
    Pages->addTab(tsTimber, Tr("Крепление"));

    for (QComboBox *c : {cbTypes, cbFacial, cbBuckle, cbHinged, cbCorner1, cbCorner2, cbGuide1, cbGuide2})
        connect(c, &QComboBox::activated, this, [this] { PagesChange(); });
    for (TFloatEdit *e : {feRubricGuide, feLenghtGuide})
        connect(e, &QLineEdit::editingFinished, this, [this] { PagesChange(); });
}

void TFrameDBRowFurnitureSettings::BuildExtraPage()
{
    tsExtra = new QWidget(Pages);
    tsExtra->setObjectName(QStringLiteral("tsExtra"));
    auto *row = new QHBoxLayout(tsExtra);
    sgCalculation = new QTableWidget(2, 2, tsExtra);
    sgCalculation->setObjectName(QStringLiteral("sgCalculation"));
    sgCalculation->verticalHeader()->hide();
    // Cells are not edited in place. The count is changed in feEdit, which is laid over the count
    // cell of the current line.
    sgCalculation->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCalculation->setSelectionMode(QAbstractItemView::SingleSelection);
    sgCalculation->horizontalHeader()->setStretchLastSection(true);
    row->addWidget(sgCalculation, 1);
    // The parent is the table's viewport, so the rectangle from visualRect can be used as the
    // field's geometry without converting coordinates.
    feEdit = MillimetreEdit(sgCalculation->viewport(), "feEdit");
    feEdit->hide();
    auto *side = new QVBoxLayout;
    imPreviewC = new QLabel(tsExtra);
    imPreviewC->setObjectName(QStringLiteral("imPreviewC"));
    imPreviewC->setFixedSize(110, 110);
    side->addWidget(imPreviewC);
    SpeedButton4 = SettingsButton(tsExtra, "btnAddExtraFitting", "+", "Выбрать доп. фурнитуру", false);
    sbSelCalc = SettingsButton(tsExtra, "sbSelCalc", "...", "Заменить", false);
    sbDelCalc = SettingsButton(tsExtra, "sbDelCalc", "−", "Удалить", false);
    for (QToolButton *b : {SpeedButton4, sbSelCalc, sbDelCalc}) side->addWidget(b);
    side->addStretch(1);
    row->addLayout(side);
    Pages->addTab(tsExtra, Tr("Доп. фурнитура"));

    // Filling the table moves its current cell too. The guard skips those changes, and
    // FillCalculations calls the handler itself once the rows are complete.
    connect(sgCalculation, &QTableWidget::currentCellChanged, this, [this] {
        if (!FUpdating) sgCalculationClick();
    });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(sbSelCalc, &QToolButton::clicked, this, [this] { sbSelCalcClick(); });
    connect(sbDelCalc, &QToolButton::clicked, this, [this] { sbDelCalcClick(); });
    connect(feEdit, &QLineEdit::editingFinished, this, [this] { feEditExit(); });
}

void TFrameDBRowFurnitureSettings::BuildParametersPage()
{
    tsParameters = new QWidget(Pages);
    tsParameters->setObjectName(QStringLiteral("tsParameters"));
    auto *column = new QVBoxLayout(tsParameters);
    sgParameters = new QTableWidget(2, 2, tsParameters);
    sgParameters->setObjectName(QStringLiteral("sgParameters"));
    sgParameters->verticalHeader()->hide();
    sgParameters->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(sgParameters);
    Pages->addTab(tsParameters, Tr("Параметры"));
    // The tab stays hidden until FillParameters finds a parameter with a caption.
    Pages->setTabVisible(Pages->indexOf(tsParameters), false);
    // cellChanged is also emitted when code puts items into the table, so without the guard a
    // half-filled table would be read back into FData.
    connect(sgParameters, &QTableWidget::cellChanged, this, [this] {
        if (!FUpdating) sgParametersSetEditText();
    });
}

void TFrameDBRowFurnitureSettings::SetTables(Catalogue::TCatalogueTables *tables) { FTables = tables; }

void TFrameDBRowFurnitureSettings::FillTypes()
{
    // The editor offers the facial code alone: the list of codes it is given is empty.
    const std::vector<int> codes;
    cbTypes->clear();
    if (codes.empty()) cbTypes->addItem(FS::TypeFurnitureName(FS::tfFacial), int(FS::tfFacial));
    for (int code : codes)
        if (code < FS::tfCount) cbTypes->addItem(FS::TypeFurnitureName(code), code);
}

// Binds the frame to a row and, optionally, to a node of a furniture tree; a null row disables the
// editing widgets. A node passed here must belong to a tree, because the refresh uses FInfoTree
// whenever a node is set.
void TFrameDBRowFurnitureSettings::SetRow(TDBRowFurniture *row, TInfoFurnitureNode *node)
{
    const bool on = row != nullptr;
    for (QWidget *w : std::initializer_list<QWidget *>{
             edName, edArtikul, cbVendor, UnitBtn, feCost, lbHoles, btnNewHole, btnHoleRotate, btnDelHole, feDiameter,
             feLength, feRemoval, cbTypes, cbGuide1, cbGuide2, cbHinged, cbCorner1, cbCorner2, cbBuckle, cbFacial,
             sbNewSegment, SpeedButton2, sgCalculation, feEdit, SpeedButton4, sbDelCalc, sbSelCalc})
        w->setEnabled(on);
    // The picked cylinder belongs to the earlier node, so it is dropped before the refresh, which
    // would otherwise look for its key in the new tree.
    FCylinder = nullptr;
    FRow = row;
    FInfoNode = node;
    FInfoTree = node ? node->GetTree() : nullptr;
    // Comes after the enabling loop: while filling, sgCalculationClick disables the replace and
    // delete buttons again for a line that has no name.
    RefreshFromRow();
}

// Rebuilds the widgets from the row, dropping whatever in FData was not saved. With no row it
// returns early and the widgets keep their last content.
void TFrameDBRowFurnitureSettings::RefreshFromRow()
{
    if (!FRow) return;
    FUpdating = true;
    // A fitting without a block starts from an empty one, never from the last fitting's.
    FData.Clear();
    try {
        FRow->LoadData(FData);
    } catch (const NkDamagedData &error) {
        // Loading may have stopped halfway, so the part already read is thrown away. The remaining
        // fields of the row are still shown.
        FData.Clear();
        if (ShowMessage) ShowMessage(FRow->GetName() + QStringLiteral(": ") + error.Message());
    }
    // Holes and segments come before the fastening page, whose combos take their entries from
    // FHoles, the texts in lbHoles and FData.Segments.
    FillHoles();
    FillSegments();
    FillCalculations();
    edName->setText(FRow->GetName());
    edArtikul->setText(FRow->Artikul);
    feCost->WriteValue(FRow->Cost);
    const int code = FS::GetTypeFurniture(FRow);
    // A code that is not in the list gives -1 and leaves the combo empty. ApplyToRow then skips
    // the type, so a fitting of another type keeps it when other fields are edited.
    cbTypes->setCurrentIndex(cbTypes->findData(code));
    ppPagesTimber->setCurrentIndex(code);
    FillTimber(code);
    QImage picture;
    FRow->GetPreview(picture);
    SetPreviewPicture(picture);
    FillParameters();
    if (FInfoNode) {
        // A picked cylinder stays picked across the rebuild, by its node.
        const int32_t picked = FCylinder ? FCylinder->NodeKey : -1;
        const bool hadPick = FCylinder != nullptr;
        FCylinder = nullptr;
        FCylinders.clear();
        InfoFurniture::FindCylinders(FInfoTree->SceneTree(), FCylinders);
        if (hadPick)
            for (InfoFurniture::TObjCylinder &c : FCylinders)
                if (c.NodeKey == picked) {
                    FCylinder = &c;
                    break;
                }
    }
    // Without the fitting's vendor the last one stays chosen; the combo writes nothing.
    FillVendorCombo(cbVendor, FTables, FRow->VendorID, true);
    FUpdating = false;
}

// Keeps FHoles and lbHoles in step: entry i of the list is hole i of the vector, and the other
// hole methods index both with one position. Both are emptied first, so without tables no holes of
// an earlier fitting remain.
void TFrameDBRowFurnitureSettings::FillHoles()
{
    lbHoles->clear();
    FHoles.clear();
    if (!FTables || !FTables->TableHolesFurniture) return;
    // The names are shown only: a look at a fitting writes nothing (an apply stores them).
    FHoles = FS::FittingHoles(*FTables->TableHolesFurniture, *FRow);
    for (std::size_t i = 0; i < FHoles.size(); ++i) lbHoles->addItem(FS::HoleName(int(i) + 1));
    if (!FHoles.empty()) SelectHole(0);
}

// Shows one hole in the three fields. A position past the end falls back to the last hole; an
// empty list or a negative position changes nothing.
void TFrameDBRowFurnitureSettings::SelectHole(int position)
{
    if (FHoles.empty() || position < 0) return;
    position = std::min(position, int(FHoles.size()) - 1);
    lbHoles->setCurrentRow(position);
    const TDBRowHoleFurniture *hole = FHoles[std::size_t(position)];
    // Holes are stored in metres. A diameter of 0.0123456 is shown as 12.35, rounded to hundredths
    // of a millimetre.
    feDiameter->WriteValue(Millimetres(hole->Diameter));
    feLength->WriteValue(Millimetres(hole->Length));
    feRemoval->WriteValue(Millimetres(hole->Removal));
}

void TFrameDBRowFurnitureSettings::FillSegments()
{
    int kept = lbSegments->currentRow();
    lbSegments->clear();
    for (const TDBRowFurniture::TSegment &s : FData.Segments) lbSegments->addItem(FS::SegmentName(s));
    // The selection stays at the same position where possible. With row 4 selected and 3 segments
    // left, row 2 is taken; with none left the result is -1, which clears the selection.
    if (kept >= lbSegments->count()) kept = lbSegments->count() - 1;
    if (kept < 0 && lbSegments->count() > 0) kept = 0;
    lbSegments->setCurrentRow(kept);
    // Setting the row by code emits no click, so the handler is called directly to bring
    // FShownSegment up to date.
    lbSegmentsClick();
}

// Fills the table from FData.Calculations, one line to a row, starting at row 1; row 0 stays
// blank. The selection is found again by name, and failing that by position.
void TFrameDBRowFurnitureSettings::FillCalculations()
{
    // The caller may already have raised the flag, as RefreshFromRow does, so the old value is put
    // back at the end instead of a plain false.
    const bool updating = FUpdating;
    FUpdating = true;
    int current = sgCalculation->currentRow();
    const QTableWidgetItem *nameCell = current >= 0 ? sgCalculation->item(current, 0) : nullptr;
    // Copied as text because the setItem calls below replace and delete the item it came from.
    const QString remembered = nameCell ? nameCell->text() : QString();
    const int lines = int(FData.Calculations.size());
    // At least one row is kept below the blank one even with no lines. Three lines need 4 rows,
    // and no lines still give 2.
    sgCalculation->setRowCount(std::max(lines, 1) + 1);
    sgCalculation->setItem(1, 0, new QTableWidgetItem);
    sgCalculation->setItem(1, 1, new QTableWidgetItem);
    int found = -1;
    for (int i = 0; i < lines; ++i) {
        const TDBRowFurniture::TCalculation &line = FData.Calculations[std::size_t(i)];
        // A line without a name stands for the fitting itself and is shown under the fitting's own
        // name.
        const QString name = line.Name.isEmpty() ? FRow->GetName() : line.Name;
        sgCalculation->setItem(i + 1, 0, new QTableWidgetItem(name));
        sgCalculation->setItem(i + 1, 1, new QTableWidgetItem(QString::number(line.Count)));
        if (name == remembered) found = i + 1;
    }
    // With the name gone, the old row is limited to the rows that hold lines. After the last of 3
    // lines is deleted, current is 3 and lines is 2, so row 2 is chosen; with no current row, row
    // 1 is.
    if (found < 0) found = std::max(1, std::min(current, lines));
    sgCalculation->setCurrentCell(found, 0);
    FUpdating = updating;
    sgCalculationClick();
}

void TFrameDBRowFurnitureSettings::FillParameters()
{
    const bool updating = FUpdating;
    FUpdating = true;
    // This removes the header texts along with the cells, so they are set again below.
    sgParameters->clear();
    sgParameters->setRowCount(2);
    sgParameters->setHorizontalHeaderLabels({Tr("Наименование параметра"), Tr("Значение")});
    bool used = false;
    for (const QString &name : FData.GetParameterNames()) {
        const TDBRowFurniture::TParameter &p = FData.FindParameter(name);
        if (p.Caption.isEmpty()) continue;
        if (used) sgParameters->setRowCount(sgParameters->rowCount() + 1);
        // Row 0 stays blank here as well. The first parameter goes into row 1 of the initial 2
        // rows, and the second grows the table to 3 rows and goes into row 2.
        const int row = sgParameters->rowCount() - 1;
        auto *caption = new QTableWidgetItem(p.Caption);
        caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
        sgParameters->setItem(row, 0, caption);
        auto *value = new QTableWidgetItem(QString::number(p.Value));
        // The caption is only for display. The parameter's real name travels with the value cell,
        // and ReadParameters uses it to find the parameter again.
        value->setData(Qt::UserRole, name);
        sgParameters->setItem(row, 1, value);
        used = true;
    }
    // Done while FUpdating is still raised: hiding the tab that is open makes the tab widget
    // switch to another one, and that would run PagesChange in the middle of the fill.
    Pages->setTabVisible(Pages->indexOf(tsParameters), used);
    FUpdating = updating;
}

// Copies the shown values back to FData. Rows without a caption or a value cell are passed over,
// which covers the empty row left when the fitting has no captioned parameters.
void TFrameDBRowFurnitureSettings::ReadParameters()
{
    for (int row = 1; row < sgParameters->rowCount(); ++row) {
        const QTableWidgetItem *caption = sgParameters->item(row, 0), *value = sgParameters->item(row, 1);
        if (!caption || caption->text().isEmpty() || !value) continue;
        FData.FindParameter(value->data(Qt::UserRole).toString()).Value = FS::ParameterValue(value->text());
    }
}

// Lists the holes that the predicate accepts. The hole's Index goes along as item data, because a
// filtered combo's positions no longer match those of FHoles.
void TFrameDBRowFurnitureSettings::FillHoleCombo(QComboBox *combo, const std::function<bool(TDBRowHoleFurniture *)> &take)
{
    combo->clear();
    for (std::size_t i = 0; i < FHoles.size(); ++i)
        if (take(FHoles[i])) combo->addItem(lbHoles->item(int(i))->text(), FHoles[i]->Index);
}

// Fills the fastening page of the given type from the holes' base marks and the segments' roles.
// ApplyTimber is the way back, and the two must agree on what the marks mean.
void TFrameDBRowFurnitureSettings::FillTimber(int code)
{
    const auto all = [](TDBRowHoleFurniture *) { return true; };
    // The loop does not stop at the first match, so with several base holes the last one in the
    // list ends up chosen.
    const auto selectBases = [this](QComboBox *combo) {
        for (int i = 0; i < combo->count(); ++i)
            if (TDBRowHoleFurniture *h = HoleOfKey(combo->itemData(i).toInt()); h && h->IsBase) combo->setCurrentIndex(i);
    };
    switch (code) {
    case FS::tfFacial:
    case FS::tfTie:
    case FS::tfHinged: {
        QComboBox *combo = code == FS::tfFacial ? cbFacial : code == FS::tfTie ? cbBuckle : cbHinged;
        FillHoleCombo(combo, all);
        // Adding entries to an empty combo selects the first one. Clearing that leaves the combo
        // without a choice when no hole is a base, and ApplyTimber then leaves the marks
        // untouched.
        combo->setCurrentIndex(-1);
        selectBases(combo);
        break;
    }
    case FS::tfCorner: {
        TDBRowHoleFurniture *face = nullptr, *edge = nullptr;
        for (TDBRowHoleFurniture *h : FHoles)
            if (h->IsBase) {
                if (!face) face = h;
                else if (!edge) edge = h;
            }
        // The base marks do not say which hole is the face and which the edge; TypeBase 2 records
        // that they stand in the reverse of list order. With only one base hole there is nothing
        // to swap.
        if (face && edge && FRow->TypeBase == 2) std::swap(face, edge);
        eCornerAngle->setText(QStringLiteral("X"));
        FillHoleCombo(cbCorner1, all);
        cbCorner1->setCurrentIndex(face ? cbCorner1->findData(face->Index) : -1);
        // Only holes perpendicular to the face hole can be the edge, so without a face hole this
        // list stays empty and the angle label keeps its X.
        FillHoleCombo(cbCorner2, [&](TDBRowHoleFurniture *h) {
            if (!face || h == face || !FS::ArePerpendicular(*face, *h)) return false;
            if (double angle = 0; FS::CornerAngle(*face, *h, angle)) {
                FRow->SetCornerAngle(float(angle));
                eCornerAngle->setText(QString::number(FS::WholeDegrees(angle)));
            }
            return true;
        });
        cbCorner2->setCurrentIndex(edge ? cbCorner2->findData(edge->Index) : -1);
        break;
    }
    case FS::tfGuide: {
        FillHoleCombo(cbGuide1, all);
        cbGuide1->setCurrentIndex(-1);
        selectBases(cbGuide1);
        feRubricGuide->WriteValue(Millimetres(FData.GuideThickness));
        feLenghtGuide->WriteValue(Millimetres(FData.GuideLength));
        cbGuide2->clear();
        int guide = -1;
        for (const TDBRowFurniture::TSegment &s : FData.Segments) {
            // With a node at hand, segments whose figure is not a rectangle are left out. Without
            // one the figures cannot be looked up, and all segments are offered.
            if (FInfoNode && !FS::IsRectangleFigure(InfoJoints::NodeFigureAt(FInfoNode, s.Figure))) continue;
            cbGuide2->addItem(FS::SegmentName(s), s.Number);
            // The position is counted in the combo, not in FData.Segments, because skipped
            // segments make the two differ.
            if (s.Role == 2) guide = cbGuide2->count() - 1;
        }
        // The list picks its first entry by itself: without a guide segment none is shown chosen.
        cbGuide2->setCurrentIndex(guide);
        break;
    }
    default: break;
    }
}

TDBRowHoleFurniture *TFrameDBRowFurnitureSettings::HoleOfKey(int32_t key) const
{
    for (TDBRowHoleFurniture *h : FHoles)
        if (h->Index == key) return h;
    return nullptr;
}

// Writes the choices of the open fastening page to the holes' base marks and the segments' roles,
// which are first cleared and then set again.
void TFrameDBRowFurnitureSettings::ApplyTimber()
{
    QComboBox *first = nullptr;
    QWidget *page = ppPagesTimber->currentWidget();
    if (page == tsFacial) first = cbFacial;
    else if (page == tsBuckle) first = cbBuckle;
    else if (page == tsHinged) first = cbHinged;
    else if (page == tsCorner) first = cbCorner1;
    else if (page == tsGuide) first = cbGuide1;
    // A fastening list without a choice keeps the holes' roles as they are.
    if (!first || first->currentIndex() < 0) return;
    for (TDBRowHoleFurniture *h : FHoles) h->SetIsBase(false);
    for (TDBRowFurniture::TSegment &s : FData.Segments) s.Role = -1;
    const auto chosen = [this](QComboBox *combo) {
        return combo->currentIndex() < 0 ? nullptr : HoleOfKey(combo->currentData().toInt());
    };
    if (page == tsCorner) {
        TDBRowHoleFurniture *face = chosen(cbCorner1), *edge = chosen(cbCorner2);
        if (face) face->SetIsBase(true);
        if (edge) edge->SetIsBase(true);
        // Keeps the order that FillTimber needs to tell the two holes apart. With face key 7 and
        // edge key 4 the value is 2; if the holes are listed in key order, FillTimber meets 4
        // first and its swap makes 7 the face again. A missing hole gives 0.
        FRow->SetTypeBase(face && edge && edge->Index < face->Index ? 2 : 0);
        return;
    }
    if (TDBRowHoleFurniture *h = chosen(first)) h->SetIsBase(true);
    if (page == tsGuide) {
        // Entered in millimetres, kept in metres: 13 becomes 0.013.
        FData.GuideThickness = float(feRubricGuide->Value() * 0.001);
        FData.GuideLength = float(feLenghtGuide->Value() * 0.001);
        // The combo can still hold the number of a segment that has just been deleted from FData.
        // The lookup then finds nothing and no segment gets the role.
        if (cbGuide2->currentIndex() >= 0)
            if (TDBRowFurniture::TSegment *s = FData.FindSegment(cbGuide2->currentData().toInt())) s->Role = 2;
    }
}

// Moves the widgets' content to the row, its holes and FData, and then stores them. The fastening
// and the parameters have to be read before ApplyFitting, since that call is given FData.
void TFrameDBRowFurnitureSettings::ApplyToRow()
{
    if (!FRow) return;
    FRow->SetName(edName->text());
    FRow->SetArtikul(edArtikul->text());
    FRow->SetCost(feCost->Value());
    if (cbTypes->currentIndex() >= 0) FS::SetTypeFurniture(FRow, cbTypes->currentData().toInt());
    // Names follow the position in the list, so after a deletion the next apply closes the gap in
    // the numbering.
    for (std::size_t i = 0; i < FHoles.size(); ++i) FHoles[i]->SetName(FS::HoleName(int(i) + 1));
    ApplyTimber();
    ReadParameters();
    // Shows the values as they were parsed, which may differ from the text that was typed.
    FillParameters();
    if (!FTables || !FTables->TableHolesFurniture || !FTables->TableFurnitures) return;
    try {
        FS::ApplyFitting(*FTables->TableHolesFurniture, *FTables->TableFurnitures, *FRow, FData);
    } catch (const NkError &error) {
        if (ShowMessage) ShowMessage(error.Message());
    }
}

// Shared by the tab change and most of the plain fields: stores the edits, then reads the row back
// so that dependent lists, such as the edge holes of a corner, match the new choice. Signals
// raised during a refill stop at the guard.
void TFrameDBRowFurnitureSettings::PagesChange()
{
    if (FUpdating) return;
    ApplyToRow();
    RefreshFromRow();
    RenderPreview();
}

void TFrameDBRowFurnitureSettings::lbHolesClick()
{
    const int position = lbHoles->currentRow();
    if (position >= 0 && position < int(FHoles.size())) SelectHole(position);
    RenderPreview();
}

// Writes the three fields to the selected hole, from millimetres to metres: 5 becomes 0.005. It
// changes the hole object only and saves no table.
void TFrameDBRowFurnitureSettings::ApplyHoleEdits()
{
    const int position = lbHoles->currentRow();
    if (position < 0 || position >= int(FHoles.size())) return;
    TDBRowHoleFurniture *hole = FHoles[std::size_t(position)];
    hole->SetDiameter(feDiameter->Value() * 0.001);
    hole->SetLength(feLength->Value() * 0.001);
    hole->SetRemoval(feRemoval->Value() * 0.001);
}

void TFrameDBRowFurnitureSettings::feDiameterExit()
{
    ApplyHoleEdits();
    RenderPreview();
}

void TFrameDBRowFurnitureSettings::btnHoleRotateClick()
{
    const int position = lbHoles->currentRow();
    if (position < 0 || position >= int(FHoles.size())) return;
    FS::ReverseHole(*FHoles[std::size_t(position)]);
    RenderPreview();
}

void TFrameDBRowFurnitureSettings::btnDelHoleClick()
{
    const int position = lbHoles->currentRow();
    if (!FRow || position < 0 || position >= int(FHoles.size()) || !FTables) return;
    // A valid position means FHoles is not empty, and FillHoles puts holes there only when this
    // table exists.
    Catalogue::TDBTableHoleFurniture &holes = *FTables->TableHolesFurniture;
    // The table needs the hole's pointer, so this comes before the erase. The vector and the list
    // then lose the same position, which keeps them in step.
    holes.Delete(FHoles[std::size_t(position)]);
    FHoles.erase(FHoles.begin() + position);
    // takeItem hands the item over to the caller, which has to delete it.
    delete lbHoles->takeItem(position);
    RenderPreview();
    try {
        holes.Save();
    } catch (const NkError &error) {
        if (ShowMessage) ShowMessage(error.Message());
    }
}

void TFrameDBRowFurnitureSettings::sbNewSegmentClick()
{
    // A figure of -1 means that no figure has been taken for the new segment yet.
    FNewSegment.Figure = -1;
    if (!FRow) sbNewSegment->setChecked(false);
}

// Keeps a copy of the selected segment for the preview, so reloading FData does not leave it
// pointing at a removed one. With no selection only the figure is reset, to -1.
void TFrameDBRowFurnitureSettings::lbSegmentsClick()
{
    const int position = lbSegments->currentRow();
    if (position >= 0 && position < int(FData.Segments.size())) FShownSegment = FData.Segments[std::size_t(position)];
    else FShownSegment.Figure = -1;
    RenderPreview();
}

void TFrameDBRowFurnitureSettings::SpeedButton2Click()
{
    FData.DeleteSegment(lbSegments->currentRow());
    // Stored first, because the refresh loads FData from the row again and would bring the deleted
    // segment back.
    ApplyToRow();
    RefreshFromRow();
}

// Turns a table row into an index in FData.Calculations. The blank row 0 gives -1 and no current
// row gives -2, so callers treat a negative result as no line.
int TFrameDBRowFurnitureSettings::CalculationLine() const { return sgCalculation->currentRow() - 1; }

// Places the count field over the current line's count cell and shows that line's picture. When
// the row holds no line, the field is hidden.
void TFrameDBRowFurnitureSettings::sgCalculationClick()
{
    const int line = CalculationLine();
    if (line < 0 || line >= int(FData.Calculations.size())) {
        feEdit->hide();
        return;
    }
    const TDBRowFurniture::TCalculation &c = FData.Calculations[std::size_t(line)];
    const QRect cell = sgCalculation->visualRect(sgCalculation->model()->index(line + 1, 1));
    feEdit->setGeometry(cell.adjusted(0, 0, 3, 3));
    feEdit->WriteValue(std::round(c.Count * 100.0) / 100.0);
    feEdit->show();
    // The unnamed line is the fitting itself, which can be neither deleted nor replaced by
    // another.
    sbDelCalc->setEnabled(!c.Name.isEmpty());
    sbSelCalc->setEnabled(!c.Name.isEmpty());
    QImage picture;
    if (line == 0 && FRow) FRow->GetPreview(picture);
    else if (TDBRowFurniture *row = FTables && FTables->TableFurnitures ? FTables->TableFurnitures->FindByName(c.Name) : nullptr)
        row->GetPreview(picture);
    else Catalogue::LoadUnknownBitmap(picture);
    // The picture is fitted into the label with its proportions kept: 220 by 110 becomes 110 by 55
    // in the square of 110.
    imPreviewC->setPixmap(QPixmap::fromImage(picture.scaled(imPreviewC->size(), Qt::KeepAspectRatio)));
}

// Runs the chooser modally and returns null on Cancel, and also on OK when no fitting was pressed.
// The window is made on first use and kept, with the tables it was given then.
TDBRowFurniture *TFrameDBRowFurnitureSettings::ChooseFitting()
{
    if (!Chooser) {
        Chooser = new TFormDBSelFurniture(this);
        Chooser->SetTables(FTables);
    }
    // The empty filter replaces any that an earlier use of the chooser left behind.
    Chooser->SetFilter(1, nullptr);
    return Chooser->Execute() ? Chooser->SelectedFitting : nullptr;
}

void TFrameDBRowFurnitureSettings::SpeedButton4Click()
{
    TDBRowFurniture *chosen = ChooseFitting();
    if (!chosen) return;
    FData.AddCalculation(chosen->GetName());
    // Lines start at row 1, so the last line sits in the row equal to their number. With 3 lines
    // after the addition that is row 3, and the table needs 4 rows.
    const int row = int(FData.Calculations.size());
    FUpdating = true;
    if (sgCalculation->rowCount() <= row) sgCalculation->setRowCount(row + 1);
    sgCalculation->setItem(row, 0, new QTableWidgetItem(chosen->GetName()));
    // Makes the new line current, so that FillCalculations remembers its name and selects it again
    // after the rebuild.
    sgCalculation->setCurrentCell(row, 0);
    FUpdating = false;
    ApplyToRow();
    RefreshFromRow();
}

void TFrameDBRowFurnitureSettings::sbSelCalcClick()
{
    const int line = CalculationLine();
    if (line < 0 || line >= int(FData.Calculations.size())) {
        feEdit->hide();
        return;
    }
    TDBRowFurniture *chosen = ChooseFitting();
    if (!chosen) return;
    FData.Calculations[std::size_t(line)].Name = chosen->GetName();
    // The rebuild finds the selection by the text in this cell, so it has to carry the new name
    // before the refresh.
    if (QTableWidgetItem *cell = sgCalculation->item(line + 1, 0)) cell->setText(chosen->GetName());
    ApplyToRow();
    RefreshFromRow();
}

void TFrameDBRowFurnitureSettings::sbDelCalcClick()
{
    const int line = CalculationLine();
    if (line < 0) {
        feEdit->hide();
        return;
    }
    FData.DeleteCalculation(line);
    ApplyToRow();
    RefreshFromRow();
}

// Stores the count typed over the table. The cell text is updated by hand because only an apply
// follows, without a refresh to rebuild the lines.
void TFrameDBRowFurnitureSettings::feEditExit()
{
    const int line = CalculationLine();
    if (line < 0 || line >= int(FData.Calculations.size())) {
        feEdit->hide();
        return;
    }
    FData.Calculations[std::size_t(line)].Count = feEdit->Value();
    if (QTableWidgetItem *cell = sgCalculation->item(line + 1, 1)) cell->setText(QString::number(feEdit->Value()));
    ApplyToRow();
}

// Saves the data block alone. Going through ApplyToRow would rebuild this table while its own
// change signal is still being handled.
void TFrameDBRowFurnitureSettings::sgParametersSetEditText()
{
    ReadParameters();
    if (!FRow) return;
    try {
        FRow->SaveData(FData);
    } catch (const NkError &error) {
        if (ShowMessage) ShowMessage(error.Message());
    }
}

// The last argument is the same as in RefreshFromRow, so the combo follows one rule for a missing
// vendor in both places.
void TFrameDBRowFurnitureSettings::UnitBtnClick() { ChooseFittingVendor(FRow, ChooseVendor, cbVendor, FTables, true); }

}
