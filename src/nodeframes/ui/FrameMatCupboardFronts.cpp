/*
 * Drives the page where a cabinet's doors and the gaps between them are picked, created, edited
 * and deleted. PickAt turns a click into one chosen gap, front or section, Show copies that choice
 * into the edits, and Apply writes the edits back into the model. User changes leave through
 * Changed to the owner's callback, while the two create buttons call Apply themselves through
 * NewFront. The edits hold millimetres and the model metres, hence the factors 0.001 and 1000.
 * Show has to run for a cabinet before Apply accepts it, because Apply ignores a cabinet other
 * than FCupboard.
 */
#include "nodeframes/ui/FrameMatCupboardFronts.h"
#include "cupboard/PartDefaults.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/PlateMaterial.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/FrontChooser.h"
#include "controls/ui/FloatEdit.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/TCupboard.h"
#include "cupboard/ui/FrameBasePanel.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoTree.h"
#include "nodeframes/FrontNumbers.h"
#include "nodeframes/NodeNumbers.h"
#include "nodeframes/ui/CabinetBoxes.h"
#include "nodeframes/ui/SectionPartPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The captions are UTF-8 literals with Cyrillic text, so they are decoded as UTF-8 before the
// lookup; the Latin-1 conversion used for object names would garble them.
QString FrontsTr(const char *text) { return TranslateText(QString::fromUtf8(text)); }

// The cast is unchecked: it relies on the Fronts slot holding a TFrontPanels, and the cabinet must
// not be null.
TFrontPanels *FrontsOf(TCupboard *c) { return static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]); }

// Null means the chooser holds no panel; callers test for it before they touch offsets or sizes.
TDependPanel *ChosenPanel(const TFrameBasePanel *chooser)
{
    TBasePanel ref;
    chooser->GetBasePanel(ref);
    return ref.GetPanel();
}

// A null panel empties the chooser, which is how the page drops bounds left over from another
// front, section or cabinet.
void LoadChooser(TFrameBasePanel *chooser, TDependPanel *panel)
{
    TBasePanel ref;
    ref.Panel = panel;
    ref.Side = true;
    chooser->SetBasePanel(ref);
}

using SectionPartPage::ShowMetres;
}

// Builds the widgets, then wires them. Buttons and lists are connected through clicked and
// activated, which Qt emits for user actions and not for setChecked or setCurrentIndex, so Show
// can load values into them without reporting a change.
TFrameMatCupboardFronts::TFrameMatCupboardFronts(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameMatCupboardFronts"));
    // The dialogs sit in function members, so an owner can replace them and run the page's logic
    // without a modal window.
    AskYesNo = [this](const QString &text) {
        return QMessageBox::warning(this, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    Tell = [this](const QString &text) { QMessageBox::information(this, QString(), text); };
    // Both names go in as the preset and come out as the choice. False, for absent tables or a
    // cancelled dialog, leaves them untouched; after an accepted dialog a material with no row
    // chosen keeps its old name.
    ChooseFront = [this](QString &plate, QString &edge) {
        Catalogue::TCatalogueTables *tables = FrontTables ? FrontTables : Catalogue::CatalogueDatabases();
        if (!tables || !tables->TablePlateMaterials || !tables->TableEdgeMaterials) return false;
        // One chooser for every run: a preset the catalogue lacks keeps the last run's choice.
        if (FFrontChooser && FFrontChooserTables != tables) delete FFrontChooser.data();
        // This relies on FFrontChooser reading as null once its dialog is destroyed: after the
        // delete above, the test succeeds and a dialog for the new tables is built.
        if (!FFrontChooser) {
            FFrontChooser = new Catalogue::TFormDBSelFront(window(), tables);
            FFrontChooserTables = tables;
        }
        Catalogue::TFormDBSelFront &chooser = *FFrontChooser;
        Catalogue::TFrontSelection preset;
        preset.Plate = tables->TablePlateMaterials->FindByName(plate);
        preset.Edge = tables->TableEdgeMaterials->FindByName(edge);
        chooser.SetSelection(preset);
        if (!chooser.Execute()) return false;
        const Catalogue::TFrontSelection got = chooser.GetSelection();
        if (got.Plate) plate = got.Plate->GetName();
        if (got.Edge) edge = got.Edge->GetName();
        return true;
    };

    auto *layout = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages);
    const auto page = [this](const char *name) {
        auto *p = new QWidget(Pages);
        p->setObjectName(QString::fromLatin1(name));
        Pages->addWidget(p);
        return p;
    };
    // The limits are in the edit's own millimetres, so 100000 stands for 100 metres.
    const auto edit = [this](QWidget *into, QFormLayout *rows, const char *name, const char *caption, double min, double max) {
        auto *e = new TFloatEdit(into);
        e->setObjectName(QString::fromLatin1(name));
        e->WriteMin(min);
        e->WriteMax(max);
        rows->addRow(FrontsTr(caption), e);
        return e;
    };
    const auto group = [](QWidget *into, QLayout *in, const char *name, const char *caption) {
        auto *g = new QGroupBox(FrontsTr(caption), into);
        g->setObjectName(QString::fromLatin1(name));
        in->addWidget(g);
        return g;
    };

    TabInfo = page("TabInfo");
    auto *info = new QLabel(FrontsTr("Выберите секцию на виде спереди"), TabInfo);
    info->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    (new QVBoxLayout(TabInfo))->addWidget(info);

    TabFront = page("TabFront");
    auto *front = new QVBoxLayout(TabFront);
    QGroupBox *kind = group(TabFront, front, "GroupBox6", "Тип фасада");
    auto *kindRow = new QHBoxLayout(kind);
    // Both radio buttons have the group box as parent, so Qt itself keeps them exclusive, unlike
    // the indent and size pair further down.
    rbExclude = new QRadioButton(FrontsTr("Накладной"), kind);
    rbInclude = new QRadioButton(FrontsTr("Вкладной"), kind);
    rbExclude->setChecked(true);
    kindRow->addWidget(rbExclude);
    kindRow->addWidget(rbInclude);
    QGroupBox *bounds = group(TabFront, front, "GroupBox1", "Границы");
    auto *boundsGrid = new QGridLayout(bounds);
    // The outer lambda captures locals by reference and may run only inside the constructor; the
    // side-change handler outlives it and therefore captures just the page. The grid cells form a
    // cross: left (1,0), right (1,2), top (0,1), bottom (2,1).
    const auto chooser = [&](const char *name, const char *hint, bool vertical, int row, int column) {
        auto *c = new TFrameBasePanel(bounds);
        c->setObjectName(QString::fromLatin1(name));
        c->setToolTip(FrontsTr(hint));
        c->FAlongX = vertical;
        c->FOnSideChange = [this](TFrameBasePanel *chosen) { BoundChanged(chosen); };
        boundsGrid->addWidget(c, row, column);
        return c;
    };
    FrameBasePanel1 = chooser("FrameBasePanel1", "Граница слева", true, 1, 0);
    FrameBasePanel2 = chooser("FrameBasePanel2", "Граница справа", true, 1, 2);
    FrameBasePanel3 = chooser("FrameBasePanel3", "Граница сверху", false, 0, 1);
    FrameBasePanel4 = chooser("FrameBasePanel4", "Граница снизу", false, 2, 1);
    // Automatic exclusion is off for this button and rbSize, so rbRubricClick has to keep exactly
    // one of the two checked.
    rbRubric = new QRadioButton(FrontsTr("Оступы"), TabFront);
    rbRubric->setAutoExclusive(false);
    rbRubric->setChecked(true);
    front->addWidget(rbRubric);
    QGroupBox *indents = group(TabFront, front, "GroupBox7", "");
    auto *indentRows = new QFormLayout(indents);
    feRight = edit(indents, indentRows, "feRight", "Справа", 0, 100000);
    feLeft = edit(indents, indentRows, "feLeft", "Слева", 0, 100000);
    feTop = edit(indents, indentRows, "feTop", "Сверху", 0, 100000);
    feBottom = edit(indents, indentRows, "feBottom", "Снизу", 0, 100000);
    rbSize = new QRadioButton(FrontsTr("Размеры"), TabFront);
    rbSize->setAutoExclusive(false);
    front->addWidget(rbSize);
    QGroupBox *sizes = group(TabFront, front, "GroupBox3", "");
    auto *sizeRows = new QFormLayout(sizes);
    FloatEdit1 = edit(sizes, sizeRows, "feFrontWidth", "Ширина", 1, 100000);
    FloatEdit2 = edit(sizes, sizeRows, "feFrontHeight", "Высота", 1, 100000);
    QGroupBox *level = group(TabFront, front, "GroupBox4", "Уровень");
    auto *levelRows = new QFormLayout(level);
    cbTypeBack = new QComboBox(level);
    cbTypeBack->setObjectName(QStringLiteral("cbTypeBack"));
    // The order of the entries is data: Apply stores the list index, 0 to 6, in FDepthMode, and
    // Show selects by the same number. Moving or inserting an entry would change the meaning of
    // stored fronts, and 7 is already taken for a depth typed by hand.
    for (const char *entry : {"Минимальный", "Макcимальный", "По левому краю", "По правому краю", "По верхнему краю",
                              "По нижнему краю", "Минимальный(верхний,нижний)"})
        cbTypeBack->addItem(FrontsTr(entry));
    levelRows->addRow(cbTypeBack);
    feDepth = edit(level, levelRows, "feDepth", "Глубина", 0, 100);
    QGroupBox *hinges = group(TabFront, front, "GroupBox5", "Крепление");
    auto *hingeRow = new QHBoxLayout(hinges);
    // A QButtonGroup is exclusive by default, so one hinge button is checked at any time. Show and
    // Apply count on that when they take the bottom side as the last remaining case.
    auto *hingeGroup = new QButtonGroup(this);
    const auto hinge = [&](const char *name, const char *hint, const char *mark) {
        auto *b = new QToolButton(hinges);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(FrontsTr(hint));
        b->setText(QString::fromUtf8(mark));
        b->setCheckable(true);
        hingeGroup->addButton(b);
        hingeRow->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { sbHingeLeftClick(b); });
        return b;
    };
    sbHingeLeft = hinge("sbHingeLeft", "Крепление слева", "←");
    sbHingeRight = hinge("sbHingeRight", "Крепление справа", "→");
    sbHingeTop = hinge("sbHingeTop", "Крепление сверху", "↑");
    sbHingeBottom = hinge("sbHingeBottom", "Крепление снизу", "↓");
    sbHingeLeft->setChecked(true);
    cbPatterns = new QComboBox(hinges);
    cbPatterns->setObjectName(QStringLiteral("cbPatterns"));
    cbPatterns->setToolTip(FrontsTr("Шаблон петель"));
    hingeRow->addWidget(cbPatterns, 1);
    QGroupBox *handle = group(TabFront, front, "GroupBox8", "");
    auto *handleRows = new QFormLayout(handle);
    cbIsHand = new QCheckBox(FrontsTr("Ручка"), handle);
    cbIsHand->setObjectName(QStringLiteral("cbIsHand"));
    handleRows->addRow(cbIsHand);
    cbHands = new QComboBox(handle);
    cbHands->setObjectName(QStringLiteral("cbHands"));
    handleRows->addRow(cbHands);
    feRubricX = edit(handle, handleRows, "feRubricX", "Высота", 10, 100000);
    feRubricY = edit(handle, handleRows, "feRubricY", "Отступ", 10, 100000);
    // Apply copies these two into a new front, so they start at their minimum of 10 and not at a
    // value outside their range.
    feRubricX->WriteValue(10);
    feRubricY->WriteValue(10);
    Panel15 = new QWidget(TabFront);
    Panel15->setObjectName(QStringLiteral("Panel15"));
    auto *adds = new QHBoxLayout(Panel15);
    sbAdds = new QPushButton(FrontsTr("Фасад"), Panel15);
    sbAdds->setObjectName(QStringLiteral("sbAdds"));
    sbAdds->setToolTip(FrontsTr("Создать фасад"));
    sbAddN = new QPushButton(FrontsTr("Двойной фасад"), Panel15);
    sbAddN->setObjectName(QStringLiteral("sbAddN"));
    sbAddN->setToolTip(FrontsTr("Создать фасад"));
    adds->addWidget(sbAdds);
    adds->addWidget(sbAddN);
    front->addWidget(Panel15);
    front->addStretch(1);

    TabGapFronts = page("TabGapFronts");
    auto *gapRows = new QFormLayout(TabGapFronts);
    gapRows->addRow(new QLabel(FrontsTr("Зазор"), TabGapFronts));
    feSizeGap = edit(TabGapFronts, gapRows, "feSizeGap", "Размер", 0, 100000);
    feMoveGap = edit(TabGapFronts, gapRows, "feMoveGap", "Смещение", -100000, 100000);
    Pages->setCurrentWidget(TabInfo);
    // Handle names and level names are longer than their boxes.
    cbHandsDropDown();
    cbTypeBackDropDown();

    connect(sbAdds, &QPushButton::clicked, this, [this] { sbAddsClick(); });
    connect(sbAddN, &QPushButton::clicked, this, [this] { sbAddNClick(); });
    connect(rbRubric, &QRadioButton::clicked, this, [this] { rbRubricClick(rbRubric); });
    connect(rbSize, &QRadioButton::clicked, this, [this] { rbRubricClick(rbSize); });
    connect(rbInclude, &QRadioButton::clicked, this, [this] { Changed(rbInclude); });
    connect(rbExclude, &QRadioButton::clicked, this, [this] { Changed(rbExclude); });
    connect(cbIsHand, &QCheckBox::clicked, this, [this] { cbIsHandMouseUp(); });
    connect(FrameBasePanel1->sbSelect, &QToolButton::clicked, this, [this] { FrameBasePanel1sbSelectClick(); });
    connect(FrameBasePanel2->sbSelect, &QToolButton::clicked, this, [this] { FrameBasePanel2sbSelectClick(); });
    connect(FrameBasePanel3->sbSelect, &QToolButton::clicked, this, [this] { FrameBasePanel3sbSelectClick(); });
    connect(FrameBasePanel4->sbSelect, &QToolButton::clicked, this, [this] { FrameBasePanel4sbSelectClick(); });
    for (QComboBox *list : {cbPatterns, cbTypeBack, cbHands})
        connect(list, &QComboBox::activated, this, [this, list] { Changed(list); });
    // Sizes and indents depend on each other, so their edits go through exit handlers that adjust
    // the related edits first. The edits in the last loop stand alone and report directly.
    SectionPartPage::WatchEdit(FloatEdit1, [this] { FloatEdit1Exit(); });
    SectionPartPage::WatchEdit(FloatEdit2, [this] { FloatEdit2Exit(); });
    for (TFloatEdit *e : {feRight, feLeft, feTop, feBottom}) SectionPartPage::WatchEdit(e, [this, e] { feBottomExit(e); });
    for (TFloatEdit *e : {feSizeGap, feMoveGap, feDepth, feRubricX, feRubricY}) SectionPartPage::WatchEdit(e, [this, e] { Changed(e); });
}

// The common way out for user changes. With no callback set, the new values simply stay in the
// widgets until something calls Apply.
void TFrameMatCupboardFronts::Changed(QObject *sender)
{
    if (FOnChange) FOnChange(sender);
}

void TFrameMatCupboardFronts::BoundChanged(TFrameBasePanel *chooser) { Changed(chooser); }

namespace {
// Qt reports the main Enter key and the one on the keypad as different keys, so both are tested.
bool FrontsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
}

void TFrameMatCupboardFronts::FloatEdit1KeyPress(int key)
{
    if (FrontsEnter(key)) FloatEdit1Exit();
}

void TFrameMatCupboardFronts::FloatEdit2KeyPress(int key)
{
    if (FrontsEnter(key)) FloatEdit2Exit();
}

void TFrameMatCupboardFronts::feBottomKeyPress(TFloatEdit *edit, int key)
{
    if (FrontsEnter(key)) feBottomExit(edit);
}

void TFrameMatCupboardFronts::feSizeGapKeyPress(TFloatEdit *edit, int key)
{
    if (FrontsEnter(key)) Changed(edit);
}

// Leaves at most the pressed chooser in selecting state. Unchecking by code emits no clicked
// signal, so the other choosers' click handlers do not run in turn.
void TFrameMatCupboardFronts::ReleaseOtherChoosers(TFrameBasePanel *pressed)
{
    for (TFrameBasePanel *c : {FrameBasePanel1, FrameBasePanel2, FrameBasePanel3, FrameBasePanel4})
        if (c != pressed) c->sbSelect->setChecked(false);
}

void TFrameMatCupboardFronts::cbIsHandMouseUp() { Changed(cbIsHand); }

void TFrameMatCupboardFronts::cbHandsDropDown() { cbHands->view()->setMinimumWidth(300); }
void TFrameMatCupboardFronts::cbTypeBackDropDown() { cbTypeBack->view()->setMinimumWidth(200); }

// Clicking a checked button that is not auto-exclusive unchecks it, so both states are set anew
// from the clicked one: a second click on rbSize leaves rbSize checked and rbRubric unchecked.
// feBottomExit reads rbRubric to decide whether the size is to be held.
void TFrameMatCupboardFronts::rbRubricClick(QRadioButton *clicked)
{
    rbRubric->setChecked(clicked == rbRubric);
    rbSize->setChecked(clicked == rbSize);
}

// The listed patterns belong to the panel on the former hinge side. Index -1 makes Apply leave the
// front's stored pattern alone, and makes Show start without a wanted pattern when no front is
// chosen.
void TFrameMatCupboardFronts::sbHingeLeftClick(QObject *button)
{
    cbPatterns->setCurrentIndex(-1);
    Changed(button);
}

// The opening between the choosers of one axis (0: left and right, 1: bottom and top), overlay
// as "Накладной" says; false unless both hold a panel.
bool TFrameMatCupboardFronts::Opening(int axis, double &span) const
{
    // Low is the panel nearer the origin: left for axis 0, bottom for axis 1. The choosers are
    // numbered left, right, top, bottom, so on the vertical axis the low one is number 4 and the
    // high one number 3.
    TDependPanel *low = ChosenPanel(axis == 0 ? FrameBasePanel1 : FrameBasePanel4);
    TDependPanel *high = ChosenPanel(axis == 0 ? FrameBasePanel2 : FrameBasePanel3);
    // The span is not written here, so callers must check the result before reading it.
    if (!low || !high) return false;
    span = NodeFrames::OpeningSpan(low->FOffset.Axis(axis)->Value(), low->FSize.Axis(axis)->Value(),
                                   high->FOffset.Axis(axis)->Value(), high->FSize.Axis(axis)->Value(), rbExclude->isChecked());
    return true;
}

// Loads the page from the model and can be called repeatedly. The order counts: stale choices are
// dropped first, then the tab is picked, the sizes are computed, the front's own values and bounds
// are loaded, and last the hinge patterns are listed, which depend on the hinge side and bounds
// just set.
void TFrameMatCupboardFronts::Show(TCupboard *cupboard)
{
    if (!cupboard) return;
    // The front is looked up in the cabinet's set before anything reads through FFront, because an
    // undone creation or a deletion can have removed it since the last call. If it is gone, the
    // section, the gap and the choosers are dropped with it.
    if (cupboard != FCupboard || (FFront && !FrontsOf(cupboard)->HasFront(FFront))) {
        FCupboard = cupboard;
        FSection = nullptr;
        FFront = nullptr;
        FGap = nullptr;
        for (TFrameBasePanel *c : {FrameBasePanel1, FrameBasePanel2, FrameBasePanel3, FrameBasePanel4}) LoadChooser(c, nullptr);
    }
    // On a corner cabinet the left and right bounds cannot be picked; Paint leaves the same two
    // choosers out.
    const bool corner = cupboard->FIsAngle;
    FrameBasePanel1->sbSelect->setEnabled(!corner);
    FrameBasePanel2->sbSelect->setEnabled(!corner);
    if (FGap) {
        Pages->setCurrentWidget(TabGapFronts);
        ShowMetres(feSizeGap, FGap->GetGapWidth());
        ShowMetres(feMoveGap, FGap->GetGapShift());
    } else if (FSection || FFront) {
        Pages->setCurrentWidget(TabFront);
        Panel15->setVisible(!FFront);
        // For a section the indents keep what the user typed, since they become the indents of the
        // next front created there.
        if (FFront) {
            ShowMetres(feLeft, FFront->RubricLeft->Value());
            ShowMetres(feRight, FFront->RubricRight->Value());
            ShowMetres(feTop, FFront->RubricTop->Value());
            ShowMetres(feBottom, FFront->RubricBottom->Value());
        }
    } else {
        Pages->setCurrentWidget(TabInfo);
    }
    Catalogue::TCatalogueTables *tables = Catalogue::CatalogueDatabases();
    cbHands->clear();
    if (tables && tables->TableFurnitures) {
        std::vector<Catalogue::TDBRowFurniture *> handles;
        tables->TableFurnitures->SelectByType(handles, 1, -1);
        for (Catalogue::TDBRowFurniture *row : handles) cbHands->addItem(row->GetName());
    }
    // A name the catalogue lacks gives index -1, and Apply then keeps the stored name because it
    // copies the list's text only from index 0 up. With no front, Qt has already selected the
    // first name added to the emptied list.
    if (FFront) cbHands->setCurrentIndex(cbHands->findText(FFront->FHandleName));
    // The sizes from the choosers as they stand, before the front's bounds are loaded.
    double span = 0;
    // For a span of 0.600 with indents of 2 and 3 the width is 0.600 - 5 * 0.001 = 0.595, shown as
    // 595.
    if (Opening(0, span)) ShowMetres(FloatEdit1, span - (feRight->Value() + feLeft->Value()) * 0.001);
    if (Opening(1, span)) ShowMetres(FloatEdit2, FFront ? FFront->FSize.Y->Value() : span - (feBottom->Value() + feTop->Value()) * 0.001);
    for (TFrameBasePanel *c : {FrameBasePanel1, FrameBasePanel2, FrameBasePanel3, FrameBasePanel4}) c->SetTree(cupboard->FTree, cupboard);
    if (FFront) {
        cbIsHand->setChecked(FFront->FHasHandle);
        LoadChooser(FrameBasePanel1, FFront->BorderLeft);
        LoadChooser(FrameBasePanel2, FFront->BorderRight);
        LoadChooser(FrameBasePanel3, FFront->BorderTop);
        LoadChooser(FrameBasePanel4, FFront->BorderBottom);
        (FFront->IsInset() ? rbInclude : rbExclude)->setChecked(true);
        feDepth->setEnabled(FFront->IsInset());
        // Mode 7 is a depth typed by hand. It has no entry in the list, so the list shows no
        // selection, and Apply turns index -1 back into mode 7 with the depth from feDepth.
        const bool byDepth = FFront->FDepthMode == 7;
        cbTypeBack->setCurrentIndex(byDepth ? -1 : FFront->FDepthMode);
        feDepth->WriteValue(byDepth && FFront->IsInset() ? NodeFrames::RoundHalfEven(FFront->FDepth * 1000) : 0);
        // Hinge sides are numbered from 1 in this array's order, so side 3 checks sides[2], the
        // top button. A number outside 1 to 4 leaves the buttons as they are.
        QToolButton *sides[] = {sbHingeLeft, sbHingeRight, sbHingeTop, sbHingeBottom};
        if (FFront->FHingeSide >= 1 && FFront->FHingeSide <= 4) sides[FFront->FHingeSide - 1]->setChecked(true);
        feRubricX->WriteValue(FFront->FHandleX * 1000);
        feRubricY->WriteValue(FFront->FHandleY * 1000);
    } else {
        feDepth->setEnabled(rbInclude->isChecked());
        // Double doors need hinges on the left or right, the same condition sbAddNClick checks
        // before it creates them.
        sbAddN->setVisible(sbHingeLeft->isChecked() || sbHingeRight->isChecked());
    }
    // Runs after the front's handle flag is loaded, so the fields match the front shown. The list
    // type is spelled out because its widgets are of different classes.
    for (QWidget *w : std::initializer_list<QWidget *>{cbHands, feRubricX, feRubricY}) w->setEnabled(cbIsHand->isChecked());
    // Apply writes the choosers into a front's bounds only while this is set, so it is raised
    // after they have been filled.
    FBoundsInUse = true;
    // The hinge patterns meant for a front (kind 6) on the panel of the hinge side.
    const QString wanted = FFront ? FFront->FHingePattern : cbPatterns->currentIndex() >= 1 ? cbPatterns->currentText() : QString();
    TFrameBasePanel *hingeBound = sbHingeLeft->isChecked()    ? FrameBasePanel1
                                  : sbHingeRight->isChecked() ? FrameBasePanel2
                                  : sbHingeTop->isChecked()   ? FrameBasePanel3
                                                              : FrameBasePanel4;
    TDependPanel *hingePanel = ChosenPanel(hingeBound);
    TInfoFurnitureNode *hingeNode = hingePanel ? hingePanel->GetNode() : nullptr;
    // -1 stands for no panel on the hinge side or a panel without a node.
    const int32_t kind = hingeNode ? hingeNode->GetKind() : -1;
    // The wanted name is taken before this clear, since without a front it comes from the list's
    // own current text.
    cbPatterns->clear();
    // Entry 0 stands for no pattern, which Apply relies on when it clears the front's pattern at
    // index 0; catalogue rows start at 1.
    cbPatterns->addItem(FrontsTr("Нет шаблона"));
    cbPatterns->setCurrentIndex(0);
    if (tables && tables->TablePatterns) {
        std::vector<Catalogue::TDBRowPatternFurniture *> patterns;
        const bool inset = rbInclude->isChecked();
        // The two kinds trade places with the mounting: for a side panel of kind 3 an inset front
        // asks for (6, 3) and an overlay front for (3, 6).
        tables->TablePatterns->Select(patterns, inset ? 6 : kind, inset ? kind : 6);
        for (Catalogue::TDBRowPatternFurniture *row : patterns) {
            cbPatterns->addItem(row->GetName());
            if (!wanted.isEmpty() && row->GetName() == wanted) cbPatterns->setCurrentIndex(cbPatterns->count() - 1);
        }
    }
}

// Drops each pointer into the cabinet without reading through it. The choosers are emptied too,
// since they may hold its panels, and Apply then does nothing until Show is given a cabinet.
void TFrameMatCupboardFronts::CupboardGone(TCupboard *cupboard)
{
    if (cupboard != FCupboard) return;
    FCupboard = nullptr;
    FSection = nullptr;
    FFront = nullptr;
    FGap = nullptr;
    for (TFrameBasePanel *c : {FrameBasePanel1, FrameBasePanel2, FrameBasePanel3, FrameBasePanel4}) LoadChooser(c, nullptr);
    Pages->setCurrentWidget(TabInfo);
}

// Writes the widgets into the gap or front. The cabinet must be the one last shown, otherwise
// values loaded from one cabinet would land in another. It neither refreshes the cabinet nor opens
// an undo step; that is left to the caller.
void TFrameMatCupboardFronts::Apply(TCupboard *cupboard)
{
    if (!cupboard || cupboard != FCupboard) return;
    // The gap edits are meaningful once Show has opened their tab, so the current tab is checked
    // as well as the pointer.
    if (Pages->currentWidget() == TabGapFronts && FGap) {
        FGap->SetGapWidth(feSizeGap->Value() * 0.001);
        FGap->SetGapShift(feMoveGap->Value() * 0.001);
    }
    // A section has no stored values of its own here; its edits wait on the page until NewFront
    // applies them to a front.
    if (!FFront) return;
    if (Pages->currentWidget() == TabFront) {
        const int chosen = cbTypeBack->currentIndex();
        if (chosen < 0 || chosen == FFront->FDepthMode) {
            FFront->FDepthMode = 7;
            FFront->FDepth = feDepth->Value() * 0.001;
        } else {
            FFront->FDepthMode = chosen;
            FFront->FDepth = 0;
        }
        FFront->FHandleX = feRubricX->Value() * 0.001;
        FFront->FHandleY = feRubricY->Value() * 0.001;
        FFront->FHasHandle = cbIsHand->isChecked();
        // Unticking the handle keeps the stored name, so ticking it again brings back the same
        // handle.
        if (cbIsHand->isChecked() && cbHands->currentIndex() >= 0) FFront->FHandleName = cbHands->currentText();
        FFront->RubricLeft->SetAbsValue(feLeft->Value() * 0.001);
        FFront->RubricRight->SetAbsValue(feRight->Value() * 0.001);
        FFront->RubricTop->SetAbsValue(feTop->Value() * 0.001);
        FFront->RubricBottom->SetAbsValue(feBottom->Value() * 0.001);
    }
    if (FBoundsInUse) {
        // A chooser holding no panel leaves its bound as it is: a front needs all four.
        const auto bound = [](TFrameBasePanel *chooser, TDependPanel *&side) {
            if (TDependPanel *panel = ChosenPanel(chooser)) side = panel;
        };
        bound(FrameBasePanel1, FFront->BorderLeft);
        bound(FrameBasePanel2, FFront->BorderRight);
        bound(FrameBasePanel3, FFront->BorderTop);
        bound(FrameBasePanel4, FFront->BorderBottom);
    }
    FFront->SetInset(rbInclude->isChecked());
    // The chain can end in bottom without a test because the button group leaves one of the four
    // checked.
    FFront->FHingeSide = sbHingeLeft->isChecked()    ? TFrontPanel::HingeLeft
                         : sbHingeRight->isChecked() ? TFrontPanel::HingeRight
                         : sbHingeTop->isChecked()   ? TFrontPanel::HingeTop
                                                     : TFrontPanel::HingeBottom;
    // Three cases: index 0 removes the pattern, a higher index stores its name, and -1, set by a
    // hinge click, leaves the stored one as it is.
    if (cbPatterns->currentIndex() == 0) FFront->FHingePattern.clear();
    else if (cbPatterns->currentIndex() > 0) FFront->FHingePattern = cbPatterns->currentText();
}

// The caller must have checked FCupboard and FSection. FFront is set before Apply, which writes to
// that member, and the front is made present after it has received its settings and bounds.
TFrontPanel *TFrameMatCupboardFronts::NewFront()
{
    TFrontPanel *made = FrontsOf(FCupboard)->AddFront(FSection);
    FFront = made;
    Apply(FCupboard);
    made->SetPresent(true);
    return made;
}

// The dialog's parent is the window and not this page, so it would outlive the page unless deleted
// here. If the window destroyed it first, the pointer is null and the delete does nothing.
TFrameMatCupboardFronts::~TFrameMatCupboardFronts() { delete FFrontChooser.data(); }

// Null until the default ChooseFront has built the dialog for the first time.
Catalogue::TFormDBSelFront *TFrameMatCupboardFronts::FrontChooser() const { return FFrontChooser.data(); }

// Makes one front in the chosen section as a single undo step. Materials are asked for before the
// step is opened, so cancelling returns with no step begun and nothing changed.
void TFrameMatCupboardFronts::sbAddsClick()
{
    if (!FSection || !FCupboard) return;
    TFrontPanel::TSettingsFront &settings = FCupboard->Defaults().Front;
    QString plate = settings.PlateMaterial, edge = settings.EdgeMaterial;
    if (!ChooseFront || !ChooseFront(plate, edge)) return;
    // The settings are a reference into the cabinet's defaults, so this choice becomes the preset
    // for the next front.
    settings.PlateMaterial = plate;
    settings.EdgeMaterial = edge;
    UndoRedo::BeginAdd(TFrontPanels::UndoFrontCreated, FrontsTr("Создание фасада"));
    TFrontPanel *made = NewFront();
    // Recorded after NewFront has applied the page's values, and before EndFrontStep closes the
    // step.
    FrontsOf(FCupboard)->RecordFrontMade(made);
    FCupboard->Refresh();
    EndFrontStep(FCupboard);
    // The new front takes over as the page's choice, so the section is no longer outlined by Paint
    // and a further click on the button does nothing until a section is picked again.
    FSection = nullptr;
    if (TInfoFurnitureNode *node = made->GetNode()) node->SetSelected(true);
    Render();
}

void TFrameMatCupboardFronts::sbAddNClick()
{
    if (!FSection || !FCupboard) return;
    // Two doors meeting in the middle need hinges at the outer sides; the user is told before
    // having to choose materials.
    if (!sbHingeLeft->isChecked() && !sbHingeRight->isChecked()) {
        if (Tell) Tell(FrontsTr("Крепление у двойного фасад должно быть назначено справа или слева."));
        return;
    }
    TFrontPanel::TSettingsFront &settings = FCupboard->Defaults().Front;
    QString plate = settings.PlateMaterial, edge = settings.EdgeMaterial;
    if (!ChooseFront || !ChooseFront(plate, edge)) return;
    settings.PlateMaterial = plate;
    settings.EdgeMaterial = edge;
    // Both fronts start out covering the same opening, and each call leaves its front in FFront,
    // so the second one is the page's choice afterwards.
    TFrontPanel *first = NewFront();
    TFrontPanel *second = NewFront();
    // A corner cabinet takes the width from its own size; otherwise it is measured between the
    // bounds the second front received, which both fronts share.
    double width = FCupboard->FSizeAngle;
    if (!FCupboard->FIsAngle) {
        TDependPanel *l = second->BorderLeft, *r = second->BorderRight;
        width = NodeFrames::OpeningSpan(l->FOffset.X->Value(), l->FSize.X->Value(), r->FOffset.X->Value(), r->FSize.X->Value(),
                                        !second->IsInset());
    }
    // The first front is indented from the left by the half and keeps the right part with hinges
    // on the right; the second mirrors it on the left. This replaces the indents and hinge side
    // Apply had just written.
    const double half = NodeFrames::DoubleFrontHalf(width);
    first->RubricLeft->SetAbsValue(half);
    second->RubricRight->SetAbsValue(half);
    first->FHingeSide = TFrontPanel::HingeRight;
    second->FHingeSide = TFrontPanel::HingeLeft;
    // Reloads the edits from the second front. Without it they would still hold the old indents,
    // and the next Apply would write those over the half just set.
    Show(FCupboard);
    FCupboard->Refresh();
    FSection = nullptr;
    if (TInfoFurnitureNode *node = first->GetNode()) node->SetSelected(true);
    Render();
}

// Turns a typed size into new indents: the difference from the size available now is shared out
// according to side, and the indent edits take it up.
void TFrameMatCupboardFronts::SizeExit(int axis, NodeFrames::TIndentSide side)
{
    double span = 0;
    // Without a panel in both choosers there is nothing to measure the size against, so the
    // indents stay and no change is reported.
    if (!Opening(axis, span)) return;
    TFloatEdit *size = axis == 0 ? FloatEdit1 : FloatEdit2;
    TFloatEdit *low = axis == 0 ? feLeft : feBottom, *high = axis == 0 ? feRight : feTop;
    // A front's own height stands for the opening's less its indents.
    const double available = axis == 1 && FFront ? FFront->FSize.Y->Value() : span - (high->Value() + low->Value()) * 0.001;
    const NodeFrames::TIndentGrowth g = NodeFrames::ShareSizeChange(available, size->Value() * 0.001, side);
    high->WriteValue(high->Value() + g.High);
    low->WriteValue(low->Value() + g.Low);
    Changed(size);
}

// The width's difference goes to the side away from the hinges.
void TFrameMatCupboardFronts::FloatEdit1Exit()
{
    using NodeFrames::TIndentSide;
    // Left hinges select the high side, feRight: narrowing a door from 595 to 590 puts the 5 on
    // the right indent and the hinge edge stays put. Hinges at the top or bottom share the
    // difference between both sides.
    SizeExit(0, sbHingeLeft->isChecked() ? TIndentSide::High : sbHingeRight->isChecked() ? TIndentSide::Low : TIndentSide::Shared);
}

// The height's difference goes to the hinge side.
void TFrameMatCupboardFronts::FloatEdit2Exit()
{
    using NodeFrames::TIndentSide;
    // Unlike the width, top hinges select feTop and bottom hinges feBottom; hinges on the left or
    // right share the difference.
    SizeExit(1, sbHingeTop->isChecked() ? TIndentSide::High : sbHingeBottom->isChecked() ? TIndentSide::Low : TIndentSide::Shared);
}

// With rbRubric checked an indent simply changes the size. Otherwise the size is to be held, so
// the opposite indent has to give way. With no cabinet Apply and Show return at once and both
// differences are zero.
void TFrameMatCupboardFronts::feBottomExit(TFloatEdit *edit)
{
    if (!rbRubric->isChecked()) {
        // The sizes are remembered before Apply and Show recompute them. Say feRight goes from 2
        // to 7 with feLeft at 10: the width drops by 5, dW is 5 and feLeft becomes 5, so the sum
        // is 12 again. With feLeft at 3 it can give just 3, so feRight goes back by 2 to 5.
        const double w0 = FloatEdit1->Value(), h0 = FloatEdit2->Value();
        Apply(FCupboard);
        Show(FCupboard);
        const double dW = w0 - FloatEdit1->Value(), dH = h0 - FloatEdit2->Value();
        // The indent opposite the edited one absorbs the change, so that the size stays.
        const auto absorb = [](TFloatEdit *edited, TFloatEdit *opposite, double d) {
            if (opposite->Value() < d) edited->WriteValue(edited->Value() - (d - opposite->Value()));
            opposite->WriteValue(opposite->Value() - d);
        };
        if (edit == feRight) absorb(feRight, feLeft, dW);
        if (edit == feLeft) absorb(feLeft, feRight, dW);
        if (edit == feBottom) absorb(feBottom, feTop, dH);
        if (edit == feTop) absorb(feTop, feBottom, dH);
    }
    // Reported last, when both indents hold their final values, so an owner that calls Apply from
    // the callback reads a matching pair.
    Changed(edit);
}

void TFrameMatCupboardFronts::Paint(QPainter &canvas)
{
    if (FCupboard) {
        if (FSection) CabinetBoxes::Paint(canvas, FCupboard, FSection, QColor(0, 128, 0));
        if (FGap && FGap->IsPresent()) CabinetBoxes::Paint(canvas, FCupboard, FGap, QColor(255, 0, 0));
    }
    TFrameBasePanel *choosers[] = {FrameBasePanel1, FrameBasePanel2, FrameBasePanel3, FrameBasePanel4};
    // While one chooser is selecting, it alone is drawn; otherwise all are, less the left and
    // right ones on a corner cabinet. The selecting one must be known before the first is drawn,
    // hence two loops.
    TFrameBasePanel *selecting = nullptr;
    for (TFrameBasePanel *c : choosers)
        if (c->IsSelecting()) selecting = c;
    const bool corner = FCupboard && FCupboard->FIsAngle;
    for (TFrameBasePanel *c : choosers) {
        if (corner && (c == FrameBasePanel1 || c == FrameBasePanel2)) continue;
        if (!selecting || c == selecting) c->Draw(canvas);
    }
}

// Both paths return true, also when the answer is No or no front is chosen: the deletion happens
// in here and the result does not tell whether it did. A hidden page asks nothing.
bool TFrameMatCupboardFronts::QueryDelete()
{
    if (!FCupboard || !isVisible() || !FFront) return true;
    if (AskYesNo && AskYesNo(FrontsTr("Вы уверены, что хотите удалить фасад?"))) {
        DeleteFrontAsOneStep();
        Changed(this);
    }
    return true;
}

// FFront is cleared before the deletion starts, so nothing that runs during it can reach the
// departing front through the page. The caller has checked that the cabinet and the front exist.
void TFrameMatCupboardFronts::DeleteFrontAsOneStep()
{
    TFrontPanel *front = std::exchange(FFront, nullptr);
    UndoRedo::BeginAdd(TFrontPanels::UndoFrontDeleted, FrontsTr("Удаление фасада"));
    FrontsOf(FCupboard)->DeleteFrontRecorded(front);
    EndFrontStep(FCupboard);
}

// Undone or redone, the cabinet's views are drawn again if it is still there; the page
// forgets a front that went (Show checks it).
void TFrameMatCupboardFronts::EndFrontStep(TCupboard *cupboard)
{
    // The hook keeps the identifier and not the pointer, because the undo list can outlast the
    // cabinet. It does not capture the page either, so it still works after the page is destroyed.
    const uint64_t id = cupboard->ID();
    UndoRedo::EndAddWithHooks({}, [id](UndoRedo::TCAUndoRedo *) {
        if (TCupboard *c = TCupboard::FindById(id)) {
            c->Refresh();
            SectionPartPage::Render(c);
        }
    });
}

// Gathers the cabinet's gaps, fronts and undivided sections as boxes in the view, lets PickBox
// choose one, and makes it the page's sole choice. Returns false when there is no cabinet or
// nothing was hit, leaving the former choice in place.
bool TFrameMatCupboardFronts::PickAt(double x, double y)
{
    if (!FCupboard) return false;
    TFrontPanels *set = FrontsOf(FCupboard);
    std::vector<TDependPanel *> parts;
    std::vector<NodeFrames::TPickBox> boxes;
    // parts and boxes are filled together so that one index serves both. A part with no rectangle
    // in the view is left out. With the margin of 3 on each side, a gap 2 wide is offered as 8
    // wide; such boxes overlap their neighbours, so each carries its rank: 0 gap, 1 front, 2
    // section.
    const auto offer = [&](TDependPanel *part, int rank) {
        QRectF r;
        if (!CabinetBoxes::ViewRect(FCupboard, part, r)) return;
        // A gap is a pixel or two wide in a view: a click beside it still takes it.
        r.adjust(-3, -3, 3, 3);
        parts.push_back(part);
        boxes.push_back({r.left(), r.top(), r.right(), r.bottom(), rank});
    };
    for (TGapFronts *g : set->FGaps)
        if (g->IsPresent()) offer(g, 0);
    for (TFrontPanel *f : set->FFronts)
        if (!f->IsDrawerFront() && f->IsPresent()) offer(f, 1);
    // Sections that are not divided further take new fronts.
    std::vector<TSectionCupboard *> open{Interior::RootSection(FCupboard)};
    // Walks the section tree with an explicit stack. A null entry, such as an absent root, is
    // skipped, and a divided section passes on its children without being offered itself.
    while (!open.empty()) {
        TSectionCupboard *s = open.back();
        open.pop_back();
        if (!s) continue;
        if (s->FChilds.empty()) offer(s, 2);
        open.insert(open.end(), s->FChilds.begin(), s->FChilds.end());
    }
    const int at = NodeFrames::PickBox(boxes, x, y);
    if (at < 0) return false;
    TDependPanel *picked = parts[std::size_t(at)];
    // The rank tells which type the part was offered as, and the casts depend on that: a new kind
    // of part needs its own rank. One of the three pointers is set and the other two become null,
    // which Show needs because it tests the gap first.
    FGap = boxes[std::size_t(at)].Rank == 0 ? static_cast<TGapFronts *>(picked) : nullptr;
    FFront = boxes[std::size_t(at)].Rank == 1 ? static_cast<TFrontPanel *>(picked) : nullptr;
    FSection = boxes[std::size_t(at)].Rank == 2 ? static_cast<TSectionCupboard *>(picked) : nullptr;
    // A new section's fronts take its own bounds, not the last front's.
    if (!FFront)
        for (TFrameBasePanel *c : {FrameBasePanel1, FrameBasePanel2, FrameBasePanel3, FrameBasePanel4}) LoadChooser(c, nullptr);
    Show(FCupboard);
    // Only a picked front is announced, and after Show, so a listener finds the page already
    // loaded with it.
    if (FFront && OnPartSelected) OnPartSelected(FFront);
    Render();
    return true;
}

void TFrameMatCupboardFronts::Render() { SectionPartPage::Render(FCupboard); }
