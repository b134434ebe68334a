/*
 * Builds the page for one parametric cabinet and links its part pages, the furniture tree and the
 * corner cabinet's geometry. The constructor lays out the controls and wires them. SetTree and
 * SetCupboard then supply the tree and the cabinet on which painting, picking, deleting and
 * selecting work, and without a cabinet these do nothing. Parts chosen in the fronts or section
 * page come back through SelectPart, which turns them into a selection in the tree. The corner
 * sides take their own path, from the two edits through a snapshot of the cabinet's parts to a new
 * front angle and width.
 */
#include "nodeframes/ui/FrameMatCupboard.h"

#include "cupboard/ui/FrameMatCupboardVerticals.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "cupboard/CarcassParts.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/CupboardStore.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/TCupboard.h"
#include "engine/MyD3DApp.h"
#include "framework/Paths.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "nodeframes/CornerSides.h"
#include "nodeframes/ui/CarcassPartFrames.h"
#include "nodeframes/ui/FrameMatCupboardFronts.h"
#include "nodeframes/ui/FrameMatCupboardSection.h"
#include "nodeframes/ui/PartWatch.h"
#include "nodeframes/ui/SectionPartPage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// Captions are Cyrillic literals, so they are read as UTF-8 before translation; object names below
// stay Latin and are never translated.
QString CupTr(const char *text) { return TranslateText(QString::fromUtf8(text)); }

QGroupBox *CupGroup(QWidget *parent, QLayout *into, const char *name, const char *caption)
{
    auto *group = new QGroupBox(CupTr(caption), parent);
    group->setObjectName(QString::fromLatin1(name));
    into->addWidget(group);
    return group;
}

// The first edit of a group gives it a form layout and later ones add rows to it. The cast below
// relies on that layout being a QFormLayout, so a group filled by this function must not get
// another kind of layout first, as CupRadio would give it.
TFloatEdit *CupEdit(QGroupBox *group, const char *name, const char *caption, const char *unit)
{
    if (!group->layout()) new QFormLayout(group);
    auto *edit = new TFloatEdit(group);
    edit->setObjectName(QString::fromLatin1(name));
    edit->WriteMax(100000);
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(new QLabel(CupTr(unit), group));
    static_cast<QFormLayout *>(group->layout())->addRow(CupTr(caption), row);
    return edit;
}

// Radio buttons with the same parent exclude each other, so the group passed in also decides which
// buttons form one choice: corner or straight in one group, wall cabinet or worktop in another.
QRadioButton *CupRadio(QGroupBox *group, const char *name, const char *caption)
{
    if (!group->layout()) new QVBoxLayout(group);
    auto *button = new QRadioButton(CupTr(caption), group);
    button->setObjectName(QString::fromLatin1(name));
    group->layout()->addWidget(button);
    return button;
}

// The width (axis of the cabinet's width group) or depth size of a part; 0 without the part.
float SizeIn(const TDependPanel *part, const TGDimension &group)
{
    if (!part) return 0;
    // An axis belongs to a group when it points at that very object, not when the values are
    // equal. The caller must therefore pass the cabinet's own FSizes member by reference; a copy
    // would match nothing and give 0. The first matching axis wins.
    for (int i = 0; i < 3; ++i)
        if (const TDimension *d = part->FSize.Axis(i); d && d->Group() == &group) return float(d->Value());
    return 0;
}

// A dimension that is not set counts as 0.
float DimValue(const TDimPtr &d) { return d ? float(d->Value()) : 0.f; }

// Takes a snapshot of the sizes and insets that the corner calculation needs, so that NodeFrames
// works on plain numbers and not on the cabinet. A part that is missing leaves its fields at the
// defaults of TCornerParts, while a side that is missing gets sizes of 0 from SizeIn.
NodeFrames::TCornerParts CornerPartsOf(TCupboard *c)
{
    NodeFrames::TCornerParts p;
    // References, not copies: SizeIn compares the addresses of these two groups.
    const TGDimension &width = c->FSizes.X, &depth = c->FSizes.Z;
    p.X = float(width.GetValue());
    p.Z = float(depth.GetValue());
    const TDependPanel *right = c->FPanels[TCupboard::SideRight], *left = c->FPanels[TCupboard::SideLeft];
    p.RightWidth = SizeIn(right, width);
    p.RightDepth = SizeIn(right, depth);
    p.LeftWidth = SizeIn(left, width);
    p.LeftDepth = SizeIn(left, depth);
    if (TBottomPanel *bottom = c->BottomPanel()) {
        p.BottomPresent = bottom->IsPresent();
        // A bottom stands on legs when it names a leg fitting; the name itself is not used.
        p.BottomOnLegs = !bottom->FLegFitting.isEmpty();
    }
    if (TCoverPanel *cover = c->CoverPanel()) {
        p.CoverPresent = cover->IsPresent();
        p.CoverInset = cover->FInset;
        p.CoverFront = DimValue(cover->FOverhangFront);
        p.CoverBack = DimValue(cover->FOverhangBack);
        p.CoverRight = DimValue(cover->FOverhangRight);
        p.CoverLeft = DimValue(cover->FOverhangLeft);
    }
    // The panel slots hold the base type, so the cast covers both an empty slot and a panel of
    // another class: either way the block is skipped.
    if (auto *back = dynamic_cast<TBackPanel *>(c->FPanels[TCupboard::Back])) {
        p.BackInset = back->FInset;
        p.BackDepth = SizeIn(back, depth);
    }
    if (auto *second = dynamic_cast<TBackPanel *>(c->FPanels[TCupboard::SecondBack])) {
        p.SecondBackInset = second->FInset;
        // The second back is measured along the cabinet's width, the first one along its depth.
        // The two axes must not be swapped.
        p.SecondBackWidth = SizeIn(second, width);
    }
    return p;
}

}

TFrameMatCupboard::TFrameMatCupboard(QWidget *parent, const QString &settingsFile) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatCupboard"));
    // Only an explicit Yes counts; closing the box in another way is a No. The function can be
    // replaced, so a caller can answer without a window.
    AskYesNo = [this](const QString &text) {
        return QMessageBox::warning(this, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    auto *layout = new QVBoxLayout(this);
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    pcPages->setTabPosition(QTabWidget::West);
    layout->addWidget(pcPages);

    TabSheet1 = new QWidget(pcPages);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *first = new QVBoxLayout(TabSheet1);
    gpAngle = CupGroup(TabSheet1, first, "gpAngle", "Тип шкафа");
    rbAngle = CupRadio(gpAngle, "rbAngle", "Угловой");
    rbNotAngle = CupRadio(gpAngle, "rbNotAngle", "Прямой");
    gbAngle = CupGroup(TabSheet1, first, "gbAngle", "Параметры углового шкафа");
    auto *angle = new QVBoxLayout(gbAngle);
    QGroupBox *front = CupGroup(gbAngle, angle, "GroupBox4", "Фасад");
    feAngle = CupEdit(front, "feAngle", "Угол", "град.");
    feSizeAngle = CupEdit(front, "feSizeAngle", "Размер фасада", "мм");
    QGroupBox *sides = CupGroup(gbAngle, angle, "GroupBox5", "Боковые стенки");
    feRightSize = CupEdit(sides, "feRightSize", "Размер правой", "мм");
    feLeftSize = CupEdit(sides, "feLeftSize", "Размер левой", "мм");
    GroupBox6 = CupGroup(TabSheet1, first, "GroupBox6", "Расставлять длинномеры");
    clbIsVarLenght = new QListWidget(GroupBox6);
    clbIsVarLenght->setObjectName(QStringLiteral("clbIsVarLenght"));
    (new QVBoxLayout(GroupBox6))->addWidget(clbIsVarLenght);
    GroupBox7 = CupGroup(TabSheet1, first, "GroupBox7", "Кухня");
    rbHanding = CupRadio(GroupBox7, "rbHanding", "Навесной шкаф");
    rbDesktop = CupRadio(GroupBox7, "rbDesktop", "Рабочий стол");
    pcPages->addTab(TabSheet1, CupTr("Параметры шкафа"));

    TabSheet2 = new QWidget(pcPages);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto *second = new QVBoxLayout(TabSheet2);
    QGroupBox *composition = CupGroup(TabSheet2, second, "GroupBox2", "Состав");
    clbPanels = new QListWidget(composition);
    clbPanels->setObjectName(QStringLiteral("clbPanels"));
    (new QVBoxLayout(composition))->addWidget(clbPanels);
    QGroupBox *parts = CupGroup(TabSheet2, second, "GroupBox3", "Параметры панелей");
    Pages = new QStackedWidget(parts);
    Pages->setObjectName(QStringLiteral("Pages"));
    (new QVBoxLayout(parts))->addWidget(Pages);
    // Wraps a part's frame in a named page of the stack. The frames are created without a parent
    // and get one here, which also gives them an owner. The layout is made even for a null frame,
    // so that content can be added later, as is done for TabVerticals.
    const auto page = [this](const char *name, QWidget *frame) {
        auto *p = new QWidget(Pages);
        p->setObjectName(QString::fromLatin1(name));
        auto *l = new QVBoxLayout(p);
        if (frame) {
            frame->setParent(p);
            l->addWidget(frame);
        }
        Pages->addWidget(p);
        return p;
    };
    TabLegs = page("TabLegs", FrameMatCupboardLegs1 = new TFrameMatCupboardLegs);
    TabFronts = page("TabFronts", FrameMatCupboardFronts1 = new TFrameMatCupboardFronts);
    TabSection = page("TabSection", FrameMatCupboardSection1 = new TFrameMatCupboardSection);
    TabSlatFront = page("TabSlatFront", FrameMatCupboardSlatFront1 = new TFrameMatCupboardSlatFront);
    TabSlatBack = page("TabSlatBack", FrameMatCupboardSlatBack1 = new TFrameMatCupboardSlatBack);
    TabSideBar = page("TabSideBar", FrameMatCupboardSidebar1 = new TFrameMatCupboardSidebar);
    TabSocle = page("TabSocle", FrameMatCupboardSocle1 = new TFrameMatCupboardSocle);
    TabBack = page("TabBack", FrameMatCupboardBack1 = new TFrameMatCupboardBack);
    TabBottom = page("TabBottom", FrameMatCupboardBottom1 = new TFrameMatCupboardBottom);
    TabSideRight = page("TabSideRight", FrameMatCupboardSideRight1 = new TFrameMatCupboardSideRight);
    TabSideLeft = page("TabSideLeft", FrameMatCupboardSideLeft1 = new TFrameMatCupboardSideLeft);
    TabCover = page("TabCover", FrameMatCupboardCover1 = new TFrameMatCupboardCover);
    TabCupboard = page("TabCupboard", nullptr);
    TabVerticals = page("TabVerticals", nullptr);
    // The corner fillers' frame (the cabinet model's own).
    FrameMatCupboardVerticals1 = new TFrameMatCupboardVerticals(TabVerticals);
    // Works because the page helper has already given TabVerticals a layout, though it was passed
    // no frame.
    TabVerticals->layout()->addWidget(FrameMatCupboardVerticals1);
    // A stack shows the first page added, which would be TabLegs, until another is chosen.
    Pages->setCurrentWidget(TabSection);
    Label6 = new QPushButton(CupTr("Закончить редактирование"), TabSheet2);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setFlat(true);
    second->addWidget(Label6);
    QGroupBox *sizes = CupGroup(TabSheet2, second, "GroupBox1", "Габариты");
    edSizeX = CupEdit(sizes, "edSizeX", "Ширина", "мм");
    edSizeY = CupEdit(sizes, "edSizeY", "Высота", "мм");
    edSizeZ = CupEdit(sizes, "edSizeZ", "Глубина", "мм");
    for (TFloatEdit *e : {edSizeX, edSizeY, edSizeZ}) e->SetInteger(true);
    pcPages->addTab(TabSheet2, CupTr("Состав шкафа"));

    connect(Label6, &QPushButton::clicked, this, [this] { Label6Click(); });
    // Each closure carries its own edit, because feLeftSizeExit has to know which of the two sides
    // was changed.
    for (TFloatEdit *side : {feRightSize, feLeftSize})
        SectionPartPage::WatchEdit(side, [this, side] { feLeftSizeExit(side); });
    // The page's own controls reach its change handler, which changes nothing.
    for (QRadioButton *b : {rbAngle, rbNotAngle, rbHanding, rbDesktop})
        connect(b, &QRadioButton::clicked, this, [this, b] { ControlExit(b); });
    for (TFloatEdit *e : {feAngle, feSizeAngle, edSizeX, edSizeY, edSizeZ})
        SectionPartPage::WatchEdit(e, [this, e] { ControlExit(e); });
    for (QListWidget *list : {clbIsVarLenght, clbPanels}) {
        connect(list, &QListWidget::itemClicked, this, [this, list] { ControlExit(list); });
        connect(list, &QListWidget::itemChanged, this, [this, list] { ControlExit(list); });
    }
    const TFrameMatCupboardPart::TChange change = [this](QObject *sender) { ControlExit(sender); };
    // The list type is spelled out because the frames are of different classes and no common type
    // could be deduced from them.
    for (TFrameMatCupboardPart *f : std::initializer_list<TFrameMatCupboardPart *>{
             FrameMatCupboardCover1, FrameMatCupboardSideLeft1, FrameMatCupboardSideRight1, FrameMatCupboardBottom1,
             FrameMatCupboardBack1})
        f->SetOnChange(change);
    FrameMatCupboardSection1->SetOnChange(change);
    for (TFrameMatCupboardPart *f : std::initializer_list<TFrameMatCupboardPart *>{
             FrameMatCupboardSocle1, FrameMatCupboardSidebar1, FrameMatCupboardSlatBack1, FrameMatCupboardSlatFront1,
             FrameMatCupboardLegs1})
        f->SetOnChange(change);
    FrameMatCupboardFronts1->SetOnChange(change);
    FrameMatCupboardVerticals1->SetOnChange(change);
    // A part picked inside a page is not kept here: it goes to SelectPart and so becomes the
    // tree's selection.
    FrameMatCupboardFronts1->OnPartSelected = [this](TDependPanel *part) { SelectPart(part); };
    FrameMatCupboardSection1->OnPartSelected = [this](TDependPanel *part) { SelectPart(part); };

    // Both closures hold this page and are registered under its address, so the destructor has to
    // remove them by the same key.
    PartWatch::Add(this, [this](TDependPanel *part) { PartNotify(part); });
    PartWatch::AddCupboard(this, [this](TCupboard *c, int32_t kind) { CupboardNotify(c, kind); });

    // The cabinet data file's defaults are read into those of the first tree the page is given.
    // Without a program folder there is no cabinet data file to read.
    FSettingsPending = !settingsFile.isEmpty() || !Paths::ProgramFolder().isEmpty();
    FSettingsFile = settingsFile;

    // The skinned look of the page's controls is the application style's: no adapter of its own.
    // Only the composition shows, without a tab.
    pcPages->tabBar()->hide();
    for (QWidget *w : {static_cast<QWidget *>(gpAngle), static_cast<QWidget *>(GroupBox6), static_cast<QWidget *>(GroupBox7)})
        w->hide();
    // The first tab added is the current one by default, and with the tab bar hidden the user
    // could not leave it.
    pcPages->setCurrentWidget(TabSheet2);
}

TFrameMatCupboard::~TFrameMatCupboard()
{
    // The observer lists and the tree would otherwise go on calling a page that no longer exists.
    // Passing a null tree to SetTree disconnects the two handlers and connects nothing new.
    PartWatch::Remove(this);
    PartWatch::RemoveCupboard(this);
    SetTree(nullptr);
}

// Runs for a cabinet that is going, not necessarily the shown one, so the pointer is cleared only
// on a match. The fronts page is told in either case.
void TFrameMatCupboard::CupboardDestroyed(TCupboard *cupboard)
{
    if (cupboard == FCupboard) FCupboard = nullptr;
    FrameMatCupboardFronts1->CupboardGone(cupboard);
}

// Accepts null to show no cabinet: the section page then gets a null node as well, and the fronts
// page a null cabinet.
void TFrameMatCupboard::SetCupboard(TCupboard *cupboard)
{
    FCupboard = cupboard;
    // The page and its fronts page forget a cabinet of the shown cabinet's scene that goes.
    if (TCupboardNotices *notices = cupboard ? CupboardNotices(cupboard->FTree) : nullptr)
        FCabinetGoing = notices->Destroying.Subscribe([this](TCupboard *c) { CupboardDestroyed(c); });
    FrameMatCupboardSection1->SetCupboard(cupboard, cupboard ? cupboard->GetNode() : nullptr);
    FrameMatCupboardFronts1->Show(cupboard);
}

void TFrameMatCupboard::SetActive(bool active)
{
    FShown = active;
    // isVisible is also false while a parent is hidden; activating the page then still marks it as
    // shown, and it appears together with its parent.
    if (active != isVisible()) setVisible(active);
}

// The old tree is let go before the pointer is replaced, so giving the same tree twice does not
// connect the handlers twice. The old tree must still be alive at this call.
void TFrameMatCupboard::SetTree(TInfoFurnitureTree *tree)
{
    if (FTree) {
        FTree->OnSelect.Disconnect(this, &TFrameMatCupboard::OnSelect);
        FTree->OnEndUpdate.Disconnect(this, &TFrameMatCupboard::OnEndUpdate);
    }
    FTree = tree;
    // A damaged record must not stop the window: told once, the defaults stay. The record goes
    // into the defaults of the first tree given that has them.
    if (TCabinetDefaults *defaults = ProvidedCabinetDefaults(FTree); defaults && FSettingsPending) {
        // Cleared before the reading, so a record that fails is not read and reported again with
        // the next tree.
        FSettingsPending = false;
        for (const QString &text : CupboardFile::LoadCupboardSettings(*defaults, StandardInterior(), FSettingsFile))
            ShowMessage(this, QMessageBox::Warning, CupTr("Ошибка"), text);
    }
    if (FTree) {
        FTree->OnSelect.Connect(this, &TFrameMatCupboard::OnSelect);
        FTree->OnEndUpdate.Connect(this, &TFrameMatCupboard::OnEndUpdate);
    }
}

void TFrameMatCupboard::PaintOverlay(QPainter &canvas)
{
    // Nothing is drawn unless the page is visible and has a cabinet. After that at most one part
    // page draws, the one now on top of the stack.
    if (!isVisible() || !FCupboard) return;
    if (Pages->currentWidget() == TabFronts) FrameMatCupboardFronts1->Paint(canvas);
    if (Pages->currentWidget() == TabSection) FrameMatCupboardSection1->Paint(canvas);
}

bool TFrameMatCupboard::MouseDown(int button, int, int x, int y)
{
    if (!isVisible() || !FCupboard || button != 0) return false;
    // The click is taken only if the fronts page is current and its PickAt accepts the point;
    // otherwise false lets the caller go on with it.
    return Pages->currentWidget() == TabFronts && FrameMatCupboardFronts1->PickAt(x, y);
}

// The controls show nothing of a cabinet yet: both only refresh them.
void TFrameMatCupboard::OnSelect(TInfoFurnitureTree *, TInfoFurnitureNode *) {}
void TFrameMatCupboard::OnEndUpdate(TInfoFurnitureTree *) {}

// False leaves the deletion to the window, which happens only while the page is hidden or has no
// cabinet. The fronts and section pages answer for themselves. On the other pages the request
// concerns the current row of the composition list, and the result is true even if no row is
// checked or the user says No.
bool TFrameMatCupboard::QueryDelete(CFurnitureTree *)
{
    if (!isVisible() || !FCupboard) return false;
    if (Pages->currentWidget() == TabFronts) return FrameMatCupboardFronts1->QueryDelete();
    if (Pages->currentWidget() == TabSection) return FrameMatCupboardSection1->QueryDelete();
    QListWidgetItem *line = clbPanels->currentItem();
    if (!line || line->checkState() != Qt::Checked) return true;
    if (AskYesNo && AskYesNo(CupTr("Вы уверены, что хотите удалить элемент: ") + line->text() + QStringLiteral("?"))) {
        // Unchecking also raises itemChanged, which is wired to ControlExit, so the handler runs
        // here and again on the next line. Work added to it must bear being done twice.
        line->setCheckState(Qt::Unchecked);
        ControlExit(clbPanels);
    }
    return true;
}

void TFrameMatCupboard::SelectPart(TDependPanel *part)
{
    if (!FCupboard) return;
    // The tree given to the page comes first; the cabinet's own tree serves when none was given.
    TInfoFurnitureTree *tree = FTree ? FTree : FCupboard->FTree;
    if (!tree) return;
    tree->BeginUpdate();
    // Keeps the page from reacting to a selection it makes itself. This and BeginUpdate each need
    // their counterpart below, so every early return has to stay above them.
    tree->OnSelect.SuspendHandler(this, &TFrameMatCupboard::OnSelect);
    if (FCupboard->FTree) FCupboard->FTree->ClearSelection();
    // A null part, a part without a node, or a part whose node is neither a group nor visible
    // falls through to the cabinet's node.
    TInfoFurnitureNode *node = part ? part->GetNode() : nullptr;
    if (node && (node->IsGroup() || node->IsVisible()))
        node->SetSelected(true);
    else if (TInfoFurnitureNode *group = FCupboard->GetNode())
        group->SetSelected(true);
    tree->OnSelect.ResumeHandler(this, &TFrameMatCupboard::OnSelect);
    tree->EndUpdate();
}

void TFrameMatCupboard::feLeftSizeExit(QObject *sender)
{
    if (!FCupboard) return;
    // The edits are in millimetres and the model in metres: 600 in an edit goes in as 0.6.
    const std::optional<NodeFrames::TCornerRun> run =
        NodeFrames::CornerRun(CornerPartsOf(FCupboard), float(feLeftSize->Value() * 0.001), float(feRightSize->Value() * 0.001));
    // Without a usable run the cabinet keeps its angle and width.
    if (!run) return;
    // The angle is in radians, from the depth and width legs of the run: equal positive legs give
    // about 0.785, which is 45 degrees.
    FCupboard->SetAngle(std::atan2(run->dz, run->dx));
    // Must follow SetAngle, since the width is worked out from the angle the cabinet now holds.
    // The last argument tells whether the right side was the one edited.
    FCupboard->SetSizeAngle(NodeFrames::CornerFrontWidth(*run, FCupboard->FAngle, sender == feRightSize));
    FCupboard->Refresh();
    // The view is redrawn only after Refresh, and only if the cabinet has a tree whose application
    // is a CMyD3DApp.
    if (FCupboard->FTree)
        if (auto *app = dynamic_cast<CMyD3DApp *>(FCupboard->FTree->GetD3DApp())) app->Render();
}
