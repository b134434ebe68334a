/*
 * Builds the pages of the property panel up front and afterwards shows or hides their tabs.
 * Selection notices from the tree given to SetTree reach OnNodeSelect and go on to SetNode, which
 * offers the node to the pages, and PagesChange then settles the current tab and activates its
 * page. While that tree is updating, the request is parked in FPending and FPendingNode and
 * replayed by OnEndUpdate. FNode is recorded even while the panel is off, so SetActive can show it
 * later, and WatchTreeOf follows the node's own tree so that a destroyed node is dropped.
 */
#include "nodeframes/ui/FrameNodeMaterials.h"

#include "framework/Error.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoPayloads.h"
#include "infotree/InfoTree.h"
#include "nodeframes/ui/FrameFittingsTab.h"
#include "nodeframes/ui/FrameJoints.h"
#include "nodeframes/ui/FrameMatBox.h"
#include "nodeframes/ui/FrameMatCupboard.h"
#include "nodeframes/ui/FrameTransformTab.h"
#include "nodeframes/ui/FrameMatEdge.h"
#include "nodeframes/ui/FrameMatPlate.h"
#include "nodeframes/ui/FrameMatSummary.h"
#include "nodeframes/ui/FrameMatTexture.h"
#include "nodeframes/ui/FrameMatAnimation.h"
#include "nodeframes/ui/FrameMatFigures.h"
#include "nodeframes/ui/FrameFrameMold.h"
#include "nodeframes/ui/FrameMatShape.h"
#include "nodeframes/ui/FrameMatSystemCoupe.h"
#include "scene/EngineLink.h"
#include "walls/ui/DecorChooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFrameNodeMaterials::TFrameNodeMaterials(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameNodeMaterials"));
    // The default answers nothing when the node has no regimes part or its tree has no engine
    // attached; SetNode then leaves the node's regime alone. The host may replace the function or
    // empty it.
    ViewRegime = [](TInfoFurnitureNode *node) -> std::optional<int32_t> {
        const IInfoRegimes *regimes = node->TreeParts().Regimes;
        if (!regimes || !node->GetTree()->GetD3DApp()) return std::nullopt;
        return regimes->ViewRegime(*node->GetTree());
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    closeBtn = new QToolButton(this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    closeBtn->setText(QStringLiteral("x"));
    closeBtn->setFixedSize(16, 16);
    top->addWidget(closeBtn);
    top->addStretch(1);
    StayOnTopBtn = new QToolButton(this);
    StayOnTopBtn->setObjectName(QStringLiteral("StayOnTopBtn"));
    StayOnTopBtn->setText(TranslateText(QStringLiteral("Поверх окон")));
    StayOnTopBtn->setToolTip(TranslateText(QStringLiteral("Поверх окон")));
    StayOnTopBtn->setCheckable(true);
    // Set before toggled is connected below, so the initial state is not reported through
    // OnStayOnTop.
    StayOnTopBtn->setChecked(true);
    // FrameResize places the button; the row keeps its height.
    top->addStrut(StayOnTopBtn->sizeHint().height());
    layout->addLayout(top);
    pmObjects = new QMenu(this);
    pmObjects->setObjectName(QStringLiteral("pmObjects"));
    miParametrs = pmObjects->addMenu(TranslateText(QStringLiteral("Параметры объекта")));
    miParametrs->setObjectName(QStringLiteral("miParametrs"));
    for (const char *entry : {"Общее", "Шкаф", "Текстуры", "Материалы", "Кромка", "Стыки", "Фурнитура", "Варианты", "Ящики",
                              "Трансформация"}) {
        QAction *a = miParametrs->addAction(TranslateText(QString::fromUtf8(entry)));
        // The comparison uses the untranslated literal, so it holds in every interface language.
        if (!qstrcmp(entry, "Варианты") || !qstrcmp(entry, "Ящики")) a->setVisible(false);
    }

    // "PanelMat" holds the pages and, under them, the panel shown when nothing is selected.
    PanelMat = new QWidget(this);
    PanelMat->setObjectName(QStringLiteral("PanelMat"));
    auto *mat = new QVBoxLayout(PanelMat);
    mat->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(PanelMat);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *empty = new QHBoxLayout(Panel1);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    empty->addWidget(Image1);
    Label1 = new QLabel(TranslateText(QStringLiteral("Нет выбранных объектов")), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    empty->addWidget(Label1);
    empty->addStretch(1);
    // FrameResize lays it over the whole panel.
    Panel1->setGeometry(0, 0, width(), height());
    layout->addWidget(PanelMat, 1);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    FrameMatSummary1 = new TFrameMatSummary(Pages);
    FrameMatTexture1 = new TFrameMatTexture(Pages);
    FrameMatPlate1 = new TFrameMatPlate(Pages);
    FrameMatEdge1 = new TFrameMatEdge(Pages);
    FrameJoints1 = new TFrameJoints(Pages);
    FrameMatFurniture1 = new TFrameFittingsTab(Pages);
    TabVariant = new QWidget(Pages);
    TabVariant->setObjectName(QStringLiteral("TabVariant"));
    FVariantLayout = new QVBoxLayout(TabVariant);
    FVariantLayout->setContentsMargins(0, 0, 0, 0);
    // In page order.
    Pages->addTab(FrameMatSummary1, TranslateText(QStringLiteral("Общее")));
    Pages->addTab(FrameMatTexture1, TranslateText(QStringLiteral("Текстуры")));
    Pages->addTab(FrameMatPlate1, TranslateText(QStringLiteral("Материалы")));
    Pages->addTab(FrameMatEdge1, TranslateText(QStringLiteral("Кромка")));
    Pages->addTab(FrameJoints1, TranslateText(QStringLiteral("Стыки")));
    Pages->addTab(FrameMatFurniture1, TranslateText(QStringLiteral("Фурнитура")));
    Pages->addTab(TabVariant, TranslateText(QStringLiteral("Варианты")));
    // The cabinet pages: "Шкаф" second, "Ящики" after "Варианты".
    FrameMatCupboard1 = new TFrameMatCupboard(Pages);
    FrameMatBox1 = new TFrameMatBox(Pages);
    Pages->insertTab(1, FrameMatCupboard1, TranslateText(QStringLiteral("Шкаф")));
    Pages->addTab(FrameMatBox1, TranslateText(QStringLiteral("Ящики")));
    FrameFurnitTransform1 = new TFrameTransformTab(Pages);
    Pages->addTab(FrameFurnitTransform1, TranslateText(QStringLiteral("Трансформация")));
    FrameFurnitTransform1->SetHost(Pages, [this] { PagesChange(false); });
    // Registered first, so the cabinet page is asked before any handler the host adds to OnDelete.
    OnDelete.push_back([this](CFurnitureTree *engineTree) { return FrameMatCupboard1->QueryDelete(engineTree); });
    // The cabinet page's own handler runs first (it is connected first).
    connect(FrameMatCupboard1->Label6, &QPushButton::clicked, this, [this] {
        if (TabShown(FrameMatSummary1)) Pages->setCurrentWidget(FrameMatSummary1);
        // Called explicitly because setCurrentWidget emits no signal when "Общее" is already
        // current or its tab is hidden.
        PagesChange(false);
    });
    mat->addWidget(Pages, 1);
    Pages->hide();
    // Has to follow the addTab calls above, whose positions it looks up, and precede the loops
    // below, which walk the pages it creates.
    AddNodePages();

    for (TNodeFrame *f : Frames()) {
        f->SetActive(false);
        f->OnChange = [this] { RefreshTabs(); };
    }
    for (TNodeFrame *f : NodePages()) f->OnChange = [this] { RefreshTabs(); };
    // No node has been offered yet, so all tabs start hidden; SetNode and RefreshTabs bring back
    // those that apply.
    for (int i = 0; i < Pages->count(); ++i) Pages->setTabVisible(i, false);
    // FActive is still false here, so this deactivates the pages of both lists and chooses no tab.
    PagesChange(true);

    // Connected after the tabs are built, so adding and hiding them above does not run PagesChange
    // through this signal.
    connect(Pages, &QTabWidget::currentChanged, this, [this] { PagesChange(false); });
    connect(closeBtn, &QToolButton::clicked, this, [this] { closeBtnClick(); });
    // Listens to toggled rather than clicked, so a toggle made in code, as in StayOnTopBtnClick,
    // is reported as well.
    connect(StayOnTopBtn, &QToolButton::toggled, this, [this](bool on) {
        if (OnStayOnTop) OnStayOnTop(on);
    });
    hide();
}

TFrameNodeMaterials::~TFrameNodeMaterials()
{
    // Takes the panel's handlers off the tree while the pages still exist, since SetTree also
    // passes the null to the cabinet page. A tree set earlier must still be alive at this point,
    // or have been replaced through SetTree before.
    SetTree(nullptr);
}

// Together with NodePages this lists the pages that PagesChange activates and whose OnChange
// refreshes the tabs, so a new page belongs in one of the two. The lists in SetNode, RefreshTabs,
// Paint and the mouse methods are separate and need their own entry. The pointers are filled by
// the constructor, so call it only after the pages are made.
std::vector<TNodeFrame *> TFrameNodeMaterials::Frames() const
{
    return {FrameMatSummary1, FrameMatTexture1, FrameMatPlate1, FrameMatEdge1, FrameJoints1, FrameMatFurniture1,
            FrameMatCupboard1, FrameMatBox1, FrameFurnitTransform1};
}

void TFrameNodeMaterials::WatchTreeOf(TInfoFurnitureNode *node)
{
    TInfoFurnitureTree *tree = node ? node->GetTree() : nullptr;
    // A null node keeps the former subscription. SetActive relies on this: it clears the pages
    // with a null node, then puts FNode back, and must still hear if that node is destroyed. The
    // same tree is subscribed again only when the link has been lost.
    if (!tree || (tree == FWatchedTree && FNodeGoing.Connected())) return;
    FWatchedTree = tree;
    FNodeGoing = tree->Notices.NodeDestroying.Subscribe([this](TInfoFurnitureNode *going) { NodeDestroyed(going); });
    FNodeRetyped = tree->Notices.NodePropertyChanged.Subscribe([this](TInfoFurnitureNode *node, uint32_t mask) {
        // A change of type can change which pages apply, so the same node is offered to them
        // again; other property changes and other nodes are ignored.
        if (node == FNode && (mask & TInfoFurnitureNode::ChangeType)) SetNode(FNode, false);
    });
}

// Drops both pointers to a node about to disappear. FPending is left as it is: if an update is
// running, OnEndUpdate then replays a null node and shows the empty panel.
void TFrameNodeMaterials::NodeDestroyed(TInfoFurnitureNode *node)
{
    if (node == FNode) SetNode(nullptr, false);
    if (node == FPendingNode) FPendingNode = nullptr;
}

void TFrameNodeMaterials::SetTabShown(QWidget *page, bool shown)
{
    // indexOf gives -1 for a widget that is not a page of Pages, and the call then does nothing.
    const int i = Pages->indexOf(page);
    if (i >= 0) Pages->setTabVisible(i, shown);
}

// Tells whether the tab is offered, not whether it is the current one or whether the panel itself
// is on screen.
bool TFrameNodeMaterials::TabShown(QWidget *page) const
{
    const int i = Pages->indexOf(page);
    return i >= 0 && Pages->isTabVisible(i);
}

// Moves the three handlers from the old tree to the new one; null just detaches. The shown node is
// not touched, so FNode may belong to another tree until the next SetNode.
void TFrameNodeMaterials::SetTree(TInfoFurnitureTree *tree)
{
    if (FTree) {
        FTree->OnEndUpdate.Disconnect(this, &TFrameNodeMaterials::OnEndUpdate);
        FTree->OnSelect.Disconnect(this, &TFrameNodeMaterials::OnSelect);
        FTree->OnNodeSelect.Disconnect(this, &TFrameNodeMaterials::OnNodeSelect);
    }
    FTree = tree;
    if (FTree) {
        FTree->OnEndUpdate.Connect(this, &TFrameNodeMaterials::OnEndUpdate);
        FTree->OnSelect.Connect(this, &TFrameNodeMaterials::OnSelect);
        FTree->OnNodeSelect.Connect(this, &TFrameNodeMaterials::OnNodeSelect);
    }
    FrameMatCupboard1->SetTree(tree);
}

void TFrameNodeMaterials::OnNodeSelect(TInfoFurnitureTree *tree, TInfoFurnitureNode *node)
{
    NK_CHECK_TEXT(FTree == tree, "FTree == Tree");
    // A node that loses its selection empties the panel only if it is the one shown. With A shown
    // and then B selected, a late notice that A was deselected is ignored and B stays.
    if (!node || node->GetSelectedFlag())
        SetNode(node, false);
    else if (node == FNode)
        SetNode(nullptr, false);
}

void TFrameNodeMaterials::OnSelect(TInfoFurnitureTree *tree, TInfoFurnitureNode *)
{
    // Selection is handled in OnNodeSelect; this handler just checks that the notice comes from
    // the tree being listened to.
    NK_CHECK_TEXT(FTree == tree, "FTree == Tree");
}

void TFrameNodeMaterials::OnEndUpdate(TInfoFurnitureTree *)
{
    if (!FPending) return;
    TInfoFurnitureNode *node = FPendingNode;
    // Both fields are reset before SetNode, because SetNode fills them again if the tree is still
    // updating; resetting them afterwards would lose that request.
    FPendingNode = nullptr;
    FPending = false;
    SetNode(node, true);
}

// Records the node, then brings the pages in line with it unless the tree is updating or the panel
// is off. A forced call also deactivates the transformation page, and clears that page when the
// node is null.
void TFrameNodeMaterials::SetNode(TInfoFurnitureNode *node, bool force)
{
    // A root node that is being left takes over the regime of its view. Done before FNode is
    // overwritten; passing the same node again skips it.
    if (node != FNode && FNode && !FNode->GetParent() && ViewRegime)
        if (const std::optional<int32_t> regime = ViewRegime(FNode)) FNode->SetRegime(*regime);
    FNode = node;
    WatchTreeOf(node);
    // Several requests within one update collapse into the last: selecting A, B and C shows C
    // once, at the end. Until then Node() already returns C while the pages still hold the earlier
    // node. The test looks at FTree, not at the node's own tree.
    if (FTree && FTree->IsUpdating()) {
        FPending = true;
        FPendingNode = node;
        return;
    }
    // With the panel off, recording FNode is enough, since SetActive(true) calls SetNode with it.
    if (!FActive) return;
    if (force) FrameFurnitTransform1->SetActive(false);
    Pages->setVisible(node != nullptr);
    Panel1->setVisible(node == nullptr);
    miParametrs->menuAction()->setVisible(false);
    // Tabs shown and hidden move the current one: only the user's change counts as one.
    const QSignalBlocker quiet(Pages);
    if (node) {
        for (TNodeFrame *f : std::initializer_list<TNodeFrame *>{FrameMatSummary1, FrameMatTexture1, FrameMatPlate1, FrameMatFigures1,
                                                                 FrameMatEdge1, FrameMatCupboard1, FrameMatBox1, FrameFrameMold1,
                                                                 FrameMatShape1})
            SetTabShown(f, f->SetNode(node));
        // Not asked here: the fittings and joints pages answer only a refresh.
        for (QWidget *page : std::initializer_list<QWidget *>{FrameMatSystemCoupe1, FrameFurnitTransform1, FrameJoints1, FrameMatFurniture1})
            SetTabShown(page, false);
        SetTabShown(FrameMatAnimation1, FrameMatAnimation1->SetNode(node));
        // Shown for any node without asking, so at least one tab is visible when PagesChange looks
        // for one.
        SetTabShown(TabVariant, true);
        // Needed because the blocked signals keep currentChanged from reporting a tab that moved
        // above; without it the active page and the visible tab could differ.
        PagesChange(true);
        update();
    } else {
        // PagesChange is not called on this path, so FLastSheet survives and the next node reopens
        // on the tab used before, if it applies.
        for (TNodeFrame *f : std::initializer_list<TNodeFrame *>{FrameMatSummary1, FrameMatTexture1, FrameMatPlate1, FrameMatEdge1,
                                                                 FrameJoints1, FrameMatCupboard1, FrameMatBox1, FrameMatFurniture1,
                                                                 FrameFrameMold1, FrameMatShape1, FrameMatSystemCoupe1,
                                                                 FrameMatAnimation1}) {
            f->SetNode(nullptr);
            SetTabShown(f, false);
        }
        SetTabShown(FrameMatFigures1, false);
        if (force) {
            FrameFurnitTransform1->SetNode(nullptr);
            SetTabShown(FrameFurnitTransform1, false);
        }
        // The chooser is a separate window that would otherwise stay open with no node to receive
        // its decor. Existing returns null when there is none.
        if (TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing()) chooser->hide();
    }
}

// Run when a page reports a change through OnChange. Unlike SetNode it also asks the joints,
// fittings and sliding door pages, so those tabs can appear here and disappear again at the next
// SetNode.
void TFrameNodeMaterials::RefreshTabs()
{
    QWidget *before = Pages->currentWidget();
    {
        const QSignalBlocker quiet(Pages);
        for (TNodeFrame *f : std::initializer_list<TNodeFrame *>{FrameMatSummary1, FrameMatTexture1, FrameMatPlate1, FrameMatFigures1,
                                                                 FrameMatEdge1, FrameJoints1, FrameMatCupboard1, FrameMatBox1,
                                                                 FrameMatFurniture1, FrameFrameMold1, FrameMatShape1,
                                                                 FrameMatSystemCoupe1})
            SetTabShown(f, f->SetNode(FNode));
        SetTabShown(FrameFurnitTransform1, false);
        SetTabShown(FrameMatAnimation1, FrameMatAnimation1->SetNode(FNode));
    }
    // Hiding the current tab makes QTabWidget move to another one. That move was silent, so the
    // new page is activated here; if the current tab stayed, the active page is left undisturbed.
    if (Pages->currentWidget() != before) PagesChange(false);
}

// With internal set, the panel picks the tab itself; otherwise the current tab is taken as chosen,
// by the user or by code. Either way the activation and FLastSheet are then brought in line with
// it.
void TFrameNodeMaterials::PagesChange(bool internal)
{
    if (!FActive) {
        for (TNodeFrame *f : Frames()) f->SetActive(false);
        for (TNodeFrame *f : NodePages()) f->SetActive(false);
        return;
    }
    if (internal) {
        const QSignalBlocker quiet(Pages);
        // The last tab used is kept across nodes as long as it applies. If "Кромка" was open and
        // the new node has no such tab, the first visible tab from the left is taken.
        if (FLastSheet && TabShown(FLastSheet)) {
            Pages->setCurrentWidget(FLastSheet);
        } else {
            for (int i = 0; i < Pages->count(); ++i)
                if (Pages->isTabVisible(i)) {
                    Pages->setCurrentIndex(i);
                    break;
                }
        }
    }
    // At most one page ends up active. On "Варианты" none is, because that tab holds a plain
    // widget found in neither list.
    for (TNodeFrame *f : Frames()) f->SetActive(Pages->currentWidget() == f);
    for (TNodeFrame *f : NodePages()) f->SetActive(Pages->currentWidget() == f);
    FLastSheet = Pages->currentWidget();
    // Pages draw over the views, so a change of page asks for a new frame when the tree has an
    // engine.
    if (FNode && FNode->GetTree())
        if (ISceneEngine *app = FNode->GetTree()->GetD3DApp()) app->RequestRender();
}

void TFrameNodeMaterials::SetActive(bool active)
{
    if (active == FActive) return;
    // Runs while FActive is still true, because SetNode would otherwise return before clearing the
    // pages. FNode is then restored, so opening the panel again shows the same node unless the
    // selection has changed meanwhile.
    if (!active && FNode) {
        TInfoFurnitureNode *kept = FNode;
        SetNode(nullptr, true);
        FNode = kept;
    }
    FActive = active;
    if (active) SetNode(FNode, true);
    else PagesChange(true);
    setVisible(FActive);
}

// The tree of the shown node, which need not be the one given to SetTree; null when no node is
// recorded.
TInfoFurnitureTree *TFrameNodeMaterials::GetInfoTree() const { return FNode ? FNode->GetTree() : nullptr; }

void TFrameNodeMaterials::Paint(TInfoCanvas &canvas)
{
    if (!Paints()) return;
    // Each page listed is called whether or not its tab is current, and the order decides which
    // drawing lies on top: later pages paint over earlier ones.
    for (TNodeFrame *f : std::initializer_list<TNodeFrame *>{FrameMatSummary1, FrameMatTexture1, FrameMatEdge1, FrameJoints1,
                                                             FrameMatCupboard1, FrameMatFurniture1, FrameFrameMold1, FrameMatFigures1,
                                                             FrameMatShape1, FrameMatSystemCoupe1})
        f->Paint(canvas);
}

void TFrameNodeMaterials::PaintOverlay(QPainter &painter)
{
    if (!Paints()) return;
    // Only the pages of Frames() are given the overlay; those of NodePages() take part in Paint
    // alone.
    for (TNodeFrame *f : Frames()) f->PaintOverlay(painter);
}

// Offers the press to the pages in a fixed order, and the first that returns true keeps it from
// the rest. The order is a matter of priority: the sliding door page comes first here but last in
// MouseMove and MouseUp.
bool TFrameNodeMaterials::MouseDown(int button, int shift, int x, int y)
{
    if (!FActive || !FNode || !isVisible()) return false;
    if (BeginNodeEdit) BeginNodeEdit();
    bool handled = false;
    for (TNodeFrame *f : std::initializer_list<TNodeFrame *>{FrameMatSystemCoupe1, FrameMatFurniture1, FrameJoints1,
                                                             FrameFurnitTransform1, FrameMatCupboard1, FrameMatSummary1})
        if (f->MouseDown(button, shift, x, y)) {
            handled = true;
            // Leaves the loop instead of returning, so that EndNodeEdit still closes what
            // BeginNodeEdit opened, whether or not a page took the press.
            break;
        }
    if (EndNodeEdit) EndNodeEdit();
    return handled;
}

// Same first-taker rule as MouseDown but without the node edit around it, so a page changing the
// node during a move does so outside that bracket.
bool TFrameNodeMaterials::MouseMove(int shift, int x, int y)
{
    if (!FActive || !FNode || !isVisible()) return false;
    for (TNodeFrame *f : std::initializer_list<TNodeFrame *>{FrameMatFurniture1, FrameJoints1, FrameFurnitTransform1,
                                                             FrameMatCupboard1, FrameMatSummary1, FrameMatSystemCoupe1})
        if (f->MouseMove(shift, x, y)) return true;
    return false;
}

bool TFrameNodeMaterials::MouseUp(int button, int shift, int x, int y)
{
    if (!FActive || !FNode || !isVisible()) return false;
    // The release opens an edit of its own, separate from the one of the press, which was closed
    // before MouseDown returned.
    if (BeginNodeEdit) BeginNodeEdit();
    bool handled = false;
    for (TNodeFrame *f : std::initializer_list<TNodeFrame *>{FrameMatFurniture1, FrameJoints1, FrameFurnitTransform1,
                                                             FrameMatCupboard1, FrameMatSummary1, FrameMatSystemCoupe1})
        if (f->MouseUp(button, shift, x, y)) {
            handled = true;
            break;
        }
    if (EndNodeEdit) EndNodeEdit();
    return handled;
}

bool TFrameNodeMaterials::KeyDown(int key, int shift)
{
    // Only the cabinet page takes keys.
    return FActive && FNode && isVisible() && FrameMatCupboard1->KeyDown(key, shift);
}

bool TFrameNodeMaterials::KeyPress(int key) { return FActive && FNode && isVisible() && FrameMatCupboard1->KeyPress(key); }

bool TFrameNodeMaterials::KeyUp(int key, int shift)
{
    return FActive && FNode && isVisible() && FrameMatCupboard1->KeyUp(key, shift);
}

void TFrameNodeMaterials::closeBtnClick()
{
    SetActive(false);
    if (OnClosed) OnClosed();
}

void TFrameNodeMaterials::StayOnTopBtnClick() { StayOnTopBtn->toggle(); }

void TFrameNodeMaterials::FrameResize()
{
    Panel1->setGeometry(0, 0, width(), height());
    StayOnTopBtn->resize(StayOnTopBtn->sizeHint());
    // The button is in no layout and is placed by hand. For a panel 400 wide and a button 90 wide,
    // x is 400 - 90 - 30 = 280.
    StayOnTopBtn->move(width() - StayOnTopBtn->width() - 30, 2);
}

void TFrameNodeMaterials::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

void TFrameNodeMaterials::FrameMatCupboard1Label6Click()
{
    // Calls the page's handler directly, whereas a real click on the button reaches it through the
    // page's own connection; the steps after it match the lambda in the constructor.
    FrameMatCupboard1->Label6Click();
    if (TabShown(FrameMatSummary1)) Pages->setCurrentWidget(FrameMatSummary1);
    PagesChange(false);
}

void TFrameNodeMaterials::FrameMatPlate1btnChangeClick() { FrameMatPlate1->btnChangeClick(); }
void TFrameNodeMaterials::FrameMatSummary1rbPanelClick() { FrameMatSummary1->edNameExit(); }
void TFrameNodeMaterials::FrameMatSummary1rbDecorClick() { FrameMatSummary1->edNameExit(); }

bool TFrameNodeMaterials::OnDeleteRequest(CFurnitureTree *engineTree)
{
    // A request for another scene tree, or one made while the panel is off or empty, is not vetoed
    // and reaches no handler.
    if (!FActive || !FNode || !FNode->GetTree() || FNode->GetTree()->SceneTree() != engineTree) return false;
    // The first handler that returns true ends the search, so later ones are not asked; empty
    // functions are skipped.
    for (const auto &ask : OnDelete)
        if (ask && ask(engineTree)) return true;
    return false;
}

void TFrameNodeMaterials::HostVariants(QWidget *frame)
{
    // Hosting the same frame twice changes nothing. A frame hosted earlier is not taken out here,
    // so call ReleaseVariants before handing over a different one.
    if (!frame || FVariants == frame) return;
    FVariants = frame;
    frame->setParent(TabVariant);
    FVariantLayout->addWidget(frame);
    // setParent hides a widget, so it has to be shown again explicitly.
    frame->show();
}

QWidget *TFrameNodeMaterials::ReleaseVariants()
{
    QWidget *frame = FVariants;
    // Takes the frame out of the layout but leaves it a child of TabVariant. The caller has to
    // give it a new parent, or it is destroyed along with the panel. Returns null when nothing was
    // hosted.
    if (frame) FVariantLayout->removeWidget(frame);
    FVariants = nullptr;
    return frame;
}

void TFrameNodeMaterials::ShowVariantsTab()
{
    // Does nothing while the panel is off or the tab is hidden. Otherwise a real change of tab
    // emits currentChanged, which runs PagesChange.
    if (FActive && TabShown(TabVariant)) Pages->setCurrentWidget(TabVariant);
}

// ---------------------------------------------------------------- pages of shapes, segments, animation

void TFrameNodeMaterials::AddNodePages()
{
    FrameMatShape1 = new TFrameMatShape(Pages);
    FrameFrameMold1 = new TFrameFrameMold(Pages);
    FrameMatSystemCoupe1 = new TFrameMatSystemCoupe(Pages);
    FrameMatFigures1 = new TFrameMatFigures(Pages);
    FrameMatAnimation1 = new TFrameMatAnimation(Pages);
    TabAnimation = FrameMatAnimation1;
    // In page order: the three pages that answer no node before "Текстуры", the segments after "Кромка",
    // the animation last.
    int at = Pages->indexOf(FrameMatTexture1);
    // "Текстуры" stands at 2 here, after "Общее" and "Шкаф", so the three pages take 2, 3 and 4
    // and push it to 5.
    Pages->insertTab(at++, FrameMatSystemCoupe1, TranslateText(QStringLiteral("Купе")));
    Pages->insertTab(at++, FrameFrameMold1, TranslateText(QStringLiteral("Рамочные объекты")));
    Pages->insertTab(at, FrameMatShape1, TranslateText(QStringLiteral("Примитивы")));
    // Looked up afresh because the insertions above moved "Кромка" from 4 to 7; the segments page
    // therefore lands at 8, just before "Стыки".
    Pages->insertTab(Pages->indexOf(FrameMatEdge1) + 1, FrameMatFigures1, TranslateText(QStringLiteral("Сегменты")));
    Pages->addTab(FrameMatAnimation1, TranslateText(QStringLiteral("Анимация")));
}

std::vector<TNodeFrame *> TFrameNodeMaterials::NodePages() const
{
    return {FrameMatSystemCoupe1, FrameFrameMold1, FrameMatShape1, FrameMatFigures1, FrameMatAnimation1};
}
