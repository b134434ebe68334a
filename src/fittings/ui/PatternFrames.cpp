/*
 * Builds the controls of the pattern row editor and places that editor beside the catalogue tree.
 * File-local helpers create the named inputs and the two mirrored lists of fixed fittings, handing
 * the new widgets back through reference parameters into the frame's members. Once these exist,
 * the constructor connects them, so a choice or a finished edit is written into the current row of
 * the grid on the same side. The outer frame only joins tree and editor in a splitter and passes
 * the catalogue tables to the tree.
 */
#include "fittings/ui/PatternFrames.h"

#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "fittings/PatternFurniture.h"
#include "framework/Translate.h"
#include "startup/ResourceStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace Fittings {

namespace {

// The explicit range matters: a QDoubleSpinBox starts with 0 to 99.99, which would clamp negative
// offsets and panel-sized lengths. One decimal is kept, so an entry of 12.5 survives here even
// though the grids show whole millimetres.
QDoubleSpinBox *Millimetres(QWidget *parent, const char *name)
{
    auto *edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setRange(-100000, 100000);
    edit->setDecimals(1);
    edit->setSuffix(QStringLiteral(" ") + Tr("мм"));
    return edit;
}

// The name is read as Latin-1, so object names passed here should stay plain ASCII. The box starts
// empty; callers add the items.
QComboBox *Combo(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// One side's list of fixed fittings: the grid (name, distance), the fitting and its distance.
QGroupBox *FixedList(QWidget *parent, const char *caption, QTableWidget *&grid, QComboBox *&combo, QDoubleSpinBox *&edit,
                     const char *gridName, const char *comboName, const char *editName)
{
    auto *group = new QGroupBox(Tr(caption), parent);
    auto *layout = new QVBoxLayout(group);
    // One empty row is made at the start, which gives CurrentRow a row 0 to select. Column 0 holds
    // the name and column 1 the distance; WriteChoice and WriteDistance use these indexes
    // directly.
    grid = new QTableWidget(1, 2, group);
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->setHorizontalHeaderLabels({Tr("Наименование"), Tr("Расстояние")});
    combo = Combo(group, comboName);
    // The form's own placeholder items.
    for (const char *item : {"2345325", "456456546", "56757", "567657", "788678", "678678", "67879", "6789689"})
        combo->addItem(QString::fromLatin1(item));
    edit = Millimetres(group, editName);
    layout->addWidget(grid, 1);
    layout->addWidget(combo);
    layout->addWidget(edit);
    return group;
}

// The current grid row, made when the grid has none selected.
int CurrentRow(QTableWidget *grid)
{
    if (grid->currentRow() < 0) grid->setCurrentCell(0, 0);
    return grid->currentRow();
}

// Rounds toward zero, not to the nearest: 12.7 is written as 12 and -12.7 as -12. The cast to an
// integer also drops a negative zero, so -0.4 appears as 0.
void WriteDistance(QTableWidget *grid, const QDoubleSpinBox *edit)
{
    const int row = CurrentRow(grid);
    // The table takes ownership of the new item and deletes the one it replaces, so no pointer to
    // an old cell item may be kept across this call.
    grid->setItem(row, 1, new QTableWidgetItem(QString::number(static_cast<long long>(std::trunc(edit->value())))));
}

// Writes both columns of one row. WriteDistance runs first and selects row 0 if the grid had no
// current cell, so the name then lands in the same row as the distance.
void WriteChoice(QTableWidget *grid, const QDoubleSpinBox *edit, const QComboBox *combo)
{
    WriteDistance(grid, edit);
    grid->setItem(CurrentRow(grid), 0, new QTableWidgetItem(combo->currentText()));
}
}

TFrameDBRowPatternFurniture::TFrameDBRowPatternFurniture(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameDBRowPatternFurniture1"));
    auto *layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    QByteArray bytes;
    QPixmap picture;
    // The picture is optional: if the resource is missing or Qt cannot read its format, the label
    // stays empty and the rest of the frame is still built.
    if (GResourse::Load("InfoPatternFurniture.emf", bytes) && picture.loadFromData(bytes)) Image1->setPixmap(picture);
    layout->addWidget(Image1);
    PagesSet = new QTabWidget(this);
    PagesSet->setObjectName(QStringLiteral("PagesSet"));
    layout->addWidget(PagesSet, 1);

    // "Параметры шаблона"
    auto *settings = new QWidget(PagesSet);
    auto *settingsLayout = new QVBoxLayout(settings);
    auto *extra = new QGroupBox(Tr("Параметры дополнительной фурн."), settings);
    auto *extraLayout = new QVBoxLayout(extra);
    // This inner tab widget switches between manual and automatic settings; it sits inside the
    // first page of PagesSet, so the two must not be confused when a page index is read.
    Pages = new QTabWidget(extra);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto *manual = new QWidget(Pages);
    auto *manualForm = new QFormLayout(manual);
    feRubric = Millimetres(manual, "feRubric");
    feOneFurn = Millimetres(manual, "feOneFurn");
    manualForm->addRow(Tr("Отступ( А )"), feRubric);
    manualForm->addRow(Tr("Единица фурнитуры на рас"), feOneFurn);
    Pages->addTab(manual, Tr("Ручное"));
    auto *automatic = new QWidget(Pages);
    auto *automaticForm = new QFormLayout(automatic);
    feOneFurn_1 = Millimetres(automatic, "feOneFurn_1");
    feRate = Millimetres(automatic, "feRate");
    cbFurnitures = Combo(automatic, "cbFurnitures");
    automaticForm->addRow(Tr("Макс. межцентровое расстояние"), feOneFurn_1);
    automaticForm->addRow(Tr("Кратность"), feRate);
    automaticForm->addRow(Tr("Наименование  по умолчанию"), cbFurnitures);
    Pages->addTab(automatic, Tr("Автоматическое"));
    extraLayout->addWidget(Pages);
    CheckBox1 = new QCheckBox(Tr("Параметры доп.фурнитуры"), extra);
    // The object name differs from the member name here, as it does for ComboBox2 below; a
    // findChild lookup has to use the object name.
    CheckBox1->setObjectName(QStringLiteral("cbExtraFittings"));
    CheckBox1->setToolTip(Tr("Использовать доп. фурнитуру"));
    extraLayout->addWidget(CheckBox1);
    settingsLayout->addWidget(extra);

    auto *kinds = new QGroupBox(Tr("Тип пересекаемых панелей"), settings);
    auto *kindsForm = new QFormLayout(kinds);
    cbEdge = Combo(kinds, "cbEdge");
    cbFace = Combo(kinds, "cbFace");
    ComboBox2 = Combo(kinds, "cbJointType");
    // The order fixes the indexes: 0 for the T shape, 1 for the Г shape, 2 for "- |" and 3 for any
    // joint. The index, unlike the caption, does not depend on the translation.
    for (const char *item : {"T    образный", "Г    образный", "- |  образный", "Любой"}) ComboBox2->addItem(Tr(item));
    kindsForm->addRow(Tr("Торцевая"), cbEdge);
    kindsForm->addRow(Tr("Лицевая"), cbFace);
    kindsForm->addRow(Tr("Тип стыка"), ComboBox2);
    settingsLayout->addWidget(kinds);

    auto *offsets = new QGroupBox(Tr("Отступы"), settings);
    auto *offsetsForm = new QFormLayout(offsets);
    feRubric1 = Millimetres(offsets, "feRubric1");
    feRubric2 = Millimetres(offsets, "feRubric2");
    cbIsSymmetry = new QCheckBox(Tr("Симметрично( A1 = A2 )"), offsets);
    cbIsSymmetry->setObjectName(QStringLiteral("cbIsSymmetry"));
    offsetsForm->addRow(Tr("А1"), feRubric1);
    offsetsForm->addRow(Tr("А2"), feRubric2);
    // A row with a single widget spans both the label and the field column of the form.
    offsetsForm->addRow(cbIsSymmetry);
    settingsLayout->addWidget(offsets);
    cbIsDefault = new QCheckBox(Tr("Использовать по умолчанию"), settings);
    cbIsDefault->setObjectName(QStringLiteral("cbIsDefault"));
    settingsLayout->addWidget(cbIsDefault);
    PagesSet->addTab(settings, Tr("Параметры шаблона"));

    // "Используемая фурнитура"
    auto *used = new QWidget(PagesSet);
    auto *usedLayout = new QHBoxLayout(used);
    // Besides returning the group, the call fills the three left-hand members, which stay null
    // until then. Both FixedList calls must therefore come before the connections at the end of
    // the constructor.
    usedLayout->addWidget(FixedList(used, "От базовой точки( Слева на рис. )", sgLeftFurns, cbLeftFurns, feLeftFurns,
                                    "sgLeftFurns", "cbLeftFurns", "feLeftFurns"));
    auto *arrows = new QVBoxLayout;
    sbLeftToRight = new QToolButton(used);
    sbLeftToRight->setObjectName(QStringLiteral("sbLeftToRight"));
    sbLeftToRight->setText(QStringLiteral(">>"));
    sbRightToLeft = new QToolButton(used);
    sbRightToLeft->setObjectName(QStringLiteral("sbRightToLeft"));
    sbRightToLeft->setText(QStringLiteral("<<"));
    // Equal stretches above and below keep the two arrow buttons centred between the lists.
    arrows->addStretch(1);
    arrows->addWidget(sbLeftToRight);
    arrows->addWidget(sbRightToLeft);
    arrows->addStretch(1);
    usedLayout->addLayout(arrows);
    usedLayout->addWidget(FixedList(used, "Против баз. точки( справа на рис.)", sgRightFurns, cbRightFurns, feRightFurns,
                                    "sgRightFurns", "cbRightFurns", "feRightFurns"));
    PagesSet->addTab(used, Tr("Используемая фурнитура"));

    // The activated signal comes from a user's choice only, so setting a combo from code leaves
    // the grid unchanged.
    connect(cbLeftFurns, &QComboBox::activated, this, &TFrameDBRowPatternFurniture::cbLeftFurnsSelect);
    connect(cbRightFurns, &QComboBox::activated, this, &TFrameDBRowPatternFurniture::cbRightFurnsSelect);
    // The signal comes on Enter or when the field loses focus, not on each keystroke. Leaving the
    // field without a change still rewrites the distance cell.
    connect(feLeftFurns, &QDoubleSpinBox::editingFinished, this, &TFrameDBRowPatternFurniture::feLeftFurnsExit);
    connect(feRightFurns, &QDoubleSpinBox::editingFinished, this, &TFrameDBRowPatternFurniture::feRightFurnsExit);
    connect(sbLeftToRight, &QToolButton::clicked, this, &TFrameDBRowPatternFurniture::sbLeftToRightClick);
}

// Choosing a fitting also writes the distance now in the spin box, while finishing a distance edit
// leaves the name cell alone.
void TFrameDBRowPatternFurniture::cbLeftFurnsSelect() { WriteChoice(sgLeftFurns, feLeftFurns, cbLeftFurns); }
void TFrameDBRowPatternFurniture::feLeftFurnsExit() { WriteDistance(sgLeftFurns, feLeftFurns); }
void TFrameDBRowPatternFurniture::cbRightFurnsSelect() { WriteChoice(sgRightFurns, feRightFurns, cbRightFurns); }
void TFrameDBRowPatternFurniture::feRightFurnsExit() { WriteDistance(sgRightFurns, feRightFurns); }

void TFrameDBRowPatternFurniture::sbLeftToRightClick()
{
    // Both pointers are null at creation, and with either one null the click does nothing.
    if (Row && Pattern) Row->StorePattern(Pattern);
}

TFrameDBPatternFurniture::TFrameDBPatternFurniture(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameDBPatternFurniture1"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(this);
    FrameABaseTree1 = new Catalogue::TFrameABaseTree(splitter);
    FrameDBRowPatternFurniture1 = new TFrameDBRowPatternFurniture(splitter);
    // Being created with the splitter as parent already inserts both frames; adding them again
    // only moves them to the end in turn, which fixes the order as tree on the left, editor on the
    // right.
    splitter->addWidget(FrameABaseTree1);
    splitter->addWidget(FrameDBRowPatternFurniture1);
    layout->addWidget(splitter);
}

void TFrameDBPatternFurniture::SetTables(Catalogue::TCatalogueTables *tables)
{
    // A null argument leaves the tree with whatever tables it had before. Folders go first and the
    // pattern rows second.
    if (tables) FrameABaseTree1->SetTables(tables->TableFoldersPattern, tables->TablePatterns);
}

}
