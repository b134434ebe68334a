/*
 * Keeps a drop-down of the scene's objects in step with an information tree and turns the user's
 * choices into selection and colour edits. Tree events reach the handlers linked in Subscribe;
 * apart from the bracket and clear events, they lead to AskRefresh, which rebuilds the list at
 * once or leaves a mark for TreeEndUpdate. Entries carry an object's key rather than a pointer,
 * and ChosenNode looks that key up in the scene at each use. Index 0 and key 0 stand for no
 * object.
 */
#include "mainwindow/ui/ObjectNameFrame.h"

#include "editing/SceneEdit.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "mainwindow/ObjectList.h"
#include "scene/FurnitureTree.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

TfrmObjectName::TfrmObjectName(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmObjectName"));
    FRow = new QHBoxLayout(this);
    FRow->setContentsMargins(0, 0, 0, 0);
    FRow->setSpacing(0);
    PanelColor = new QToolButton(this);
    PanelColor->setObjectName(QStringLiteral("PanelColor"));
    PanelColor->setFixedSize(24, 24);
    ComboObjects = new QComboBox(this);
    ComboObjects->setObjectName(QStringLiteral("ComboObjects"));
    ComboObjects->setEditable(false);
    ComboObjects->setMinimumWidth(160);
    FRow->addWidget(PanelColor);
    FRow->addWidget(ComboObjects, 1);
    // activated fires on a user's choice only, so the setCurrentIndex calls in this class never
    // come back as a selection.
    connect(ComboObjects, qOverload<int>(&QComboBox::activated), this, &TfrmObjectName::ComboObjectsSelect);
    connect(PanelColor, &QToolButton::clicked, this, &TfrmObjectName::PanelColorClick);
    ChooseColour = [this](const QColor &start) { return QColorDialog::getColor(start, this); };
    RefreshObjectList();
}

// Unlinks the handlers, since the tree would otherwise call into a destroyed frame. The followed
// tree must therefore still exist here, or have been replaced by null before.
TfrmObjectName::~TfrmObjectName() { SetInfoTree(nullptr); }

namespace {
template <class Event, class Method> void Link(Event &event, TfrmObjectName *frame, Method method, bool on)
{
    if (on) event.Connect(frame, method);
    else event.Disconnect(frame, method);
}
}

// One list serves both linking and unlinking, so an event added here is also released. FInfoTree
// must not be null.
void TfrmObjectName::Subscribe(bool on)
{
    Link(FInfoTree->OnSelect, this, &TfrmObjectName::ObjectsChanged, on);
    Link(FInfoTree->OnGroup, this, &TfrmObjectName::ObjectsChanged, on);
    Link(FInfoTree->OnRegroup, this, &TfrmObjectName::Regrouped, on);
    Link(FInfoTree->OnUngroup, this, &TfrmObjectName::Ungrouped, on);
    Link(FInfoTree->OnBeginUpdate, this, &TfrmObjectName::TreeBeginUpdate, on);
    Link(FInfoTree->OnEndUpdate, this, &TfrmObjectName::TreeEndUpdate, on);
    Link(FInfoTree->OnClear, this, &TfrmObjectName::TreeCleared, on);
    Link(FInfoTree->OnNodeAdded, this, &TfrmObjectName::NodesChanged, on);
    Link(FInfoTree->OnNodeRemoved, this, &TfrmObjectName::NodesChanged, on);
}

void TfrmObjectName::SetInfoTree(TInfoFurnitureTree *tree)
{
    // The old tree is unlinked while FInfoTree still points to it; a mark left by its bracket
    // means nothing to the new tree.
    if (FInfoTree) Subscribe(false);
    FInfoTree = tree;
    FRefreshPending = false;
    if (FInfoTree) Subscribe(true);
}

void TfrmObjectName::AskRefresh()
{
    if (FInfoTree && FInfoTree->IsUpdating()) FRefreshPending = true;
    else RefreshObjectList();
}

bool TfrmObjectName::ObjectsChanged(TInfoFurnitureTree *, TInfoFurnitureNode *)
{
    AskRefresh();
    return false;
}

bool TfrmObjectName::NodesChanged(TInfoFurnitureTree *, TInfoFurnitureNode *)
{
    // An object deleted, undone or pasted: its scene node goes (or comes) after the information
    // node, so the list is made again once the edit is over.
    if (FRefreshQueued) return false;
    // Folds a burst into one rebuild: five nodes removed in a row start one timer, and the other
    // four calls return early.
    FRefreshQueued = true;
    // With the frame as context object, Qt drops the call if the frame is destroyed first. It goes
    // through AskRefresh because the tree may be inside an update bracket by then.
    QTimer::singleShot(0, this, [this] {
        FRefreshQueued = false;
        AskRefresh();
    });
    return false;
}

bool TfrmObjectName::Regrouped(TInfoFurnitureNode *, TInfoFurnitureNode *, TInfoFurnitureNode *)
{
    AskRefresh();
    return false;
}

bool TfrmObjectName::Ungrouped(TInfoFurnitureTree *)
{
    AskRefresh();
    return false;
}

bool TfrmObjectName::TreeBeginUpdate(TInfoFurnitureTree *)
{
    FRefreshPending = false;
    return false;
}

bool TfrmObjectName::TreeEndUpdate(TInfoFurnitureTree *)
{
    // However many events set the mark inside the bracket, the list is rebuilt once.
    if (FRefreshPending) RefreshObjectList();
    FRefreshPending = false;
    return false;
}

bool TfrmObjectName::TreeCleared(TInfoFurnitureTree *)
{
    // The objects are gone: no entry may name one of them.
    FRefreshPending = false;
    ComboObjects->clear();
    ComboObjects->addItem(TranslateText(QStringLiteral("Не выбран")), 0);
    ShowColour({});
    return false;
}

// Keeps the colour as the starting value for the next chooser. The button's enabled state comes
// from the current index, so callers set the index first; an invalid colour clears the style.
void TfrmObjectName::ShowColour(const QColor &colour)
{
    FColour = colour;
    PanelColor->setStyleSheet(colour.isValid() ? QStringLiteral("background: %1").arg(colour.name()) : QString());
    PanelColor->setEnabled(ComboObjects->currentIndex() > 0);
}

void TfrmObjectName::RefreshObjectList()
{
    ++FRefreshCount;
    // Clearing, filling and setting the index pass through interim values that listeners to the
    // box should not hear.
    const QSignalBlocker quiet(ComboObjects);
    ComboObjects->clear();
    CFurnitureTree *scene = FInfoTree ? FInfoTree->SceneTree() : nullptr;
    TObjectList list;
    if (scene) list = ListSceneObjects(*scene, TranslateText(QStringLiteral("Не выбран")));
    else list.Items.push_back({TranslateText(QStringLiteral("Не выбран")), 0});
    for (const TObjectListEntry &e : list.Items) ComboObjects->addItem(e.Name, e.Key);
    ComboObjects->setCurrentIndex(list.ItemIndex);
    // Red sits in the low byte: 0x204080 gives red 128, green 64, blue 32. At index 0 the colour
    // is invalid and the button is disabled.
    ShowColour(list.ItemIndex > 0 ? QColor(int(list.Colour & 0xFF), int(list.Colour >> 8 & 0xFF), int(list.Colour >> 16 & 0xFF))
                                  : QColor());
}

CFurnitureNode *TfrmObjectName::ChosenNode() const
{
    const int index = ComboObjects->currentIndex();
    const int32_t key = index < 0 ? 0 : ComboObjects->itemData(index).toInt();
    CFurnitureTree *scene = FInfoTree ? FInfoTree->SceneTree() : nullptr;
    if (!scene || key == 0) return nullptr;
    // Only a listed (top-level) object: a key no object bears any more finds nothing.
    for (int i = 0; i < scene->Count(); ++i)
        if (CFurnitureNode *node = scene->GetNodeAt(i); node && node->GetKey() == key) return node;
    return nullptr;
}

void TfrmObjectName::ComboObjectsSelect(int index)
{
    if (index < 0 || index >= ComboObjects->count() || !FInfoTree) return;
    // ChosenNode reads the box, not the argument, so the index has to be set before it is called
    // directly with another entry.
    ComboObjects->setCurrentIndex(index);
    // A key that names no object any more clears the selection, as "Не выбран" does.
    PickNode(FInfoTree->SceneTree(), ChosenNode());
    if (RequestRender) RequestRender();
}

void TfrmObjectName::PanelColorClick()
{
    CFurnitureNode *node = ChosenNode();
    // Stops for the empty entry, a stale key, or an object without the about data.
    if (!node || !node->HasAbout()) return;
    const QColor chosen = ChooseColour ? ChooseColour(FColour) : QColor();
    if (!chosen.isValid()) return;
    // Packs in the byte order RefreshObjectList unpacks: red 128, green 64, blue 32 become
    // 0x204080.
    const uint32_t colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    // FInfoTree needs no test here: ChosenNode finds a node only through it.
    SetObjectColour(*node, colour, FInfoTree->GetD3DApp());
    if (RequestRender) RequestRender();
    ShowColour(chosen);
}
