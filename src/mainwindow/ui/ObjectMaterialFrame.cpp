/*
 * Shows the materials of the selected objects in a list and lets the user swap, place or edit them
 * for the whole object, one element or one segment. The mode buttons set the scope; their handlers
 * move the CurrentElement and CurrentSegment indices in FElements and refill the list. FNames runs
 * parallel to the rows of ListBox1: the rows show display text, FNames holds the name that is
 * passed to FElements. Handlers that change or step through materials call Prune first, since
 * objects can leave the scene between two clicks, and end by rendering the views.
 */
#include "mainwindow/ui/ObjectMaterialFrame.h"

#include "engine/ProjectMaterials.h"

#include "mainwindow/ui/ClickLabel.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Rows.h"
#include "catalogue/Tables.h"
#include "engine/Controler.h"
#include "engine/D3DMesh.h"
#include "engine/MyD3DApp.h"
#include "engine/NodeMaterials.h"
#include "engine/OverlayPainting.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoMaterials.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "viewtools/ui/TexStateFrame.h"
#include "walls/ui/CoveringFrames.h"
#include "walls/ui/DecorChooser.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

using ObjectMaterials::TScope;

namespace {
// Accepts a null leaf and a leaf without data, giving null for both, so callers can pass the
// result of FElements.At straight in and test once.
_COMPLEXMESH *EntryOf(CFurnitureNode *leaf)
{
    CFurnitureBrush *data = leaf ? leaf->GetData() : nullptr;
    return data ? AsComplexMesh(data->m_pMesh) : nullptr;
}

// Moves the radio mark without the button's own signals. Auto-exclusion still unchecks the sibling
// buttons, but no mode handler runs, so a caller that wants the mode applied must call the handler
// itself.
void Check(QRadioButton *button)
{
    const QSignalBlocker quiet(button);
    button->setChecked(true);
}
}

// FContext is declared before FElements and so is initialised first. FElements must read from
// FContext, because the parameter has already been moved from by then.
TObjectMaterialFrm::TObjectMaterialFrm(TContext context, QWidget *parent)
    : QWidget(parent), FContext(std::move(context)), FElements(FContext.Tree, FContext.App)
{
    setObjectName(QStringLiteral("ObjectMaterialFrm1"));
    auto *layout = new QVBoxLayout(this);
    Label2 = new QLabel(TranslateText(QStringLiteral("Текстура")), this);
    NameElement = new QLabel(QStringLiteral("NameElement"), this);
    NameElement->setObjectName(QStringLiteral("NameElement"));
    RadioButton1 = new QRadioButton(TranslateText(QStringLiteral("Весь объект")), this);
    RadioButton2 = new QRadioButton(TranslateText(QStringLiteral("По элементам")), this);
    RadioButton3 = new QRadioButton(TranslateText(QStringLiteral("По сегментам")), this);
    Button8 = new QPushButton(QStringLiteral("<"), this);
    Button9 = new QPushButton(QStringLiteral(">"), this);
    RadioButton1->setChecked(true);
    auto *modes = new QGridLayout;
    modes->addWidget(RadioButton1, 0, 0, 1, 3);
    modes->addWidget(RadioButton2, 1, 0);
    modes->addWidget(Button8, 1, 1);
    modes->addWidget(Button9, 1, 2);
    modes->addWidget(RadioButton3, 2, 0, 1, 3);
    layout->addWidget(Label2);
    layout->addWidget(NameElement);
    layout->addLayout(modes);
    plTexturing = new QWidget(this);
    plTexturing->setObjectName(QStringLiteral("plTexturing"));
    auto *texturing = new QVBoxLayout(plTexturing);
    texturing->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(TranslateText(QStringLiteral("Материал")), plTexturing);
    ListBox1 = new QListWidget(plTexturing);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Button1 = new QPushButton(TranslateText(QStringLiteral("Изменить материал")), plTexturing);
    Button1->setObjectName(QStringLiteral("btnChangeMaterial"));
    BtnTexMapping = new QPushButton(TranslateText(QStringLiteral("Параметры покрытия")), plTexturing);
    BtnTexMapping->setObjectName(QStringLiteral("BtnTexMapping"));
    auto *image = new TClickLabel(plTexturing);
    image->OnClick = [this] { Image1Click(); };
    Image1 = image;
    Image1->setObjectName(QStringLiteral("imgEditMaterial"));
    Image1->setFixedSize(96, 96);
    Image1->setScaledContents(true);
    TexStateFrame1 = new TTexStateFrame(plTexturing);
    texturing->addWidget(Label1);
    texturing->addWidget(ListBox1);
    texturing->addWidget(Button1);
    texturing->addWidget(BtnTexMapping);
    texturing->addWidget(Image1);
    texturing->addWidget(TexStateFrame1);
    layout->addWidget(plTexturing);
    layout->addStretch(1);

    // The modes hang on clicked, which setChecked does not emit. Code that changes the mode itself
    // therefore calls the RadioButton handlers directly.
    connect(RadioButton1, &QRadioButton::clicked, this, &TObjectMaterialFrm::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TObjectMaterialFrm::RadioButton2Click);
    connect(RadioButton3, &QRadioButton::clicked, this, &TObjectMaterialFrm::RadioButton3Click);
    connect(Button8, &QPushButton::clicked, this, &TObjectMaterialFrm::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TObjectMaterialFrm::Button9Click);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TObjectMaterialFrm::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TObjectMaterialFrm::ListBox1DblClick);
    connect(Button1, &QPushButton::clicked, this, &TObjectMaterialFrm::Button1Click);
    connect(BtnTexMapping, &QPushButton::clicked, this, &TObjectMaterialFrm::BtnTexMappingClick);

    // Default placement editor, which a caller may replace. The inner callback holds the local
    // dialog by reference, so it is valid only until this function returns; apply is copied into
    // it.
    EditPlacement = [this](const TEXTURESTATE &s, std::function<void(const TEXTURESTATE &)> apply) {
        TWallTexturesParamsDlg dialog(this);
        // The dialog works in whole numbers: the casts cut fractions, so a tile size of 600.7
        // opens as 600 and is handed back as 600 once a change is applied.
        TexturePlacement p;
        p.SizeU = int(s.TileSizeU), p.SizeV = int(s.TileSizeV), p.MoveU = int(s.OffsetU), p.MoveV = int(s.OffsetV);
        p.Angle = int(s.Angle), p.Stretch = s.SpareFlag != 0;
        dialog.Edit(p, [&dialog, apply](QObject *) {
            const TexturePlacement v = dialog.Values();
            TEXTURESTATE t;
            t.Angle = float(v.Angle), t.TileSizeU = float(v.SizeU), t.TileSizeV = float(v.SizeV);
            t.OffsetU = float(v.MoveU), t.OffsetV = float(v.MoveV), t.SpareFlag = v.Stretch ? 1 : 0;
            apply(t);
        });
    };
    if (FContext.Tree) FContext.Tree->OnNodeDeleted.Connect(this, &TObjectMaterialFrm::OnNodeDeleted);
    // An empty list disables the material controls until a selection supplies names.
    FillMaterialList({});
}

TObjectMaterialFrm::~TObjectMaterialFrm()
{
    if (FContext.Tree) FContext.Tree->OnNodeDeleted.Disconnect(this, &TObjectMaterialFrm::OnNodeDeleted);
    // The chooser is shared and its callback captures this frame, so the callback must go before
    // the frame does. The owner test leaves the callback alone when someone else has taken the
    // chooser over since.
    if (TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing(); chooser && chooser->CallbackOwner() == this)
        chooser->SetCallback(nullptr, nullptr);
}

// Falls back to the whole object when neither of the other two buttons is checked.
TScope TObjectMaterialFrm::Scope() const
{
    if (RadioButton3->isChecked()) return TScope::Segment;
    return RadioButton2->isChecked() ? TScope::Element : TScope::WholeObject;
}

bool TObjectMaterialFrm::OnNodeDeleted(CFurnitureTree *, CFurnitureNode *node)
{
    // The node is out of the tree and about to be freed: neither the list nor the texture frame
    // may keep it.
    auto &pairs = TexStateFrame1->Edit().Pairs;
    // The pairs hold raw node pointers, so they are cleared by address here, whether or not the
    // node is among the listed elements.
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [node](const auto &p) { return p.Node == node; }), pairs.end());
    // The list is rebuilt only if the node was one of the elements; other deletions leave the
    // user's selected row as it is.
    if (FElements.Forget(node->GetKey())) Refill();
    return true;
}

// Call this before reading the selected name or an index: when something was dropped, the refill
// renews the rows and selects the first one, so a name read earlier could belong to a removed
// object.
bool TObjectMaterialFrm::Prune()
{
    if (!FElements.DropRemoved()) return false;
    Refill();
    return true;
}

// Rebuilds the view from the elements already held, without collecting the selection again.
// Segment scope goes through RadioButton3Click because the segment index may now lie past the end
// and is clamped there.
void TObjectMaterialFrm::Refill()
{
    SetTexturePairs(Scope() != TScope::Element);
    if (Scope() == TScope::Segment) RadioButton3Click();
    else FillMaterialList(Scope() == TScope::Element ? FElements.DistinctNames(FElements.CurrentElement) : FElements.DistinctNames());
}

void TObjectMaterialFrm::BindToScene()
{
    ViewTools::TTexStateEdit &edit = TexStateFrame1->Edit();
    edit.Tree = FContext.Tree;
    edit.App = FContext.App;
    Reset();
}

void TObjectMaterialFrm::ShowSelectionName()
{
    // The whole-object text is written first and stays when there is no controller, no common
    // description or nothing selected. An empty common name is shown as a group of objects.
    NameElement->setText(TranslateText(QStringLiteral("Весь объект")));
    CControler *c = FContext.Controler;
    if (c && c->Common() && !c->m_rgpfaRef.empty()) {
        const QString name = c->Common()->m_Product.name;
        NameElement->setText(name.isEmpty() ? TranslateText(QStringLiteral("Группа объектов")) : name);
    }
}

// Starts again at the first element. Whole-object mode is kept; both element and segment mode end
// up in element mode, since an old segment index means nothing for a new selection.
void TObjectMaterialFrm::Reset()
{
    FElements.CurrentElement = 0;
    ShowSelectionName();
    if (RadioButton1->isChecked()) {
        Button8->setEnabled(false);
        Button9->setEnabled(false);
        RadioButton1Click();
        return;
    }
    Button8->setEnabled(true);
    Button9->setEnabled(true);
    // RadioButton2Click reads the elements but does not collect them, so this has to come first.
    // RadioButton1Click collects for itself.
    CollectElements();
    Check(RadioButton2);
    RadioButton2Click();
}

void TObjectMaterialFrm::SetTexturePairs(bool all)
{
    ViewTools::TTexStateEdit &edit = TexStateFrame1->Edit();
    edit.Pairs.clear();
    // One loop serves both cases. With all set it runs over every element; otherwise it makes a
    // single pass: for CurrentElement 2 of 5, i = 2 is added and i = 3 fails the second test. An
    // index at or past Count adds nothing.
    for (int i = all ? 0 : FElements.CurrentElement; i < FElements.Count() && (all || i == FElements.CurrentElement); ++i)
        if (CFurnitureNode *leaf = FElements.At(i)) edit.AddNodePart(leaf, 0);
}

// Changes FNames but not the rows of ListBox1, so the two disagree until FillMaterialList runs.
// Callers must fill the list next.
void TObjectMaterialFrm::CollectElements()
{
    FElements.Collect();
    SetTexturePairs(true);
    FNames = FElements.DistinctNames();
}

void TObjectMaterialFrm::FillMaterialList(const QStringList &names)
{
    // RadioButton1Click passes FNames itself as the argument; the assignment is then to itself and
    // harmless.
    FNames = names;
    {
        // Keeps ListBox1Click from running while rows are being removed and added. The block ends
        // before the first row is selected, so that selection does reach the handler.
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
        for (const QString &name : names) ListBox1->addItem(ObjectMaterials::ItemText(name));
    }
    const bool any = !names.isEmpty();
    // RadioButton3 and the step buttons are left out on purpose of mode: their state is set by the
    // mode handlers and Reset, not by whether names exist.
    for (QWidget *w : std::initializer_list<QWidget *>{RadioButton1, RadioButton2, ListBox1, Image1, Button1, BtnTexMapping})
        w->setEnabled(any);
    if (any) ListBox1->setCurrentRow(0);  // runs ListBox1Click
}

void TObjectMaterialFrm::CollectElementMaterials()
{
    const QStringList names = FElements.DistinctNames(FElements.CurrentElement);
    FillMaterialList(names);
    if (names.isEmpty()) Button1->setEnabled(false);
}

void TObjectMaterialFrm::Render()
{
    if (FContext.App) FContext.App->Render();
}

void TObjectMaterialFrm::RadioButton1Click()
{
    ListBox1->clearSelection();
    // Whole-object mode has no current element or segment, which is written as -1. The other two
    // mode handlers turn a negative index back into 0.
    FElements.CurrentElement = FElements.CurrentSegment = -1;
    plTexturing->setVisible(true);
    TexStateFrame1->Edit().Tree = FContext.Tree;
    TexStateFrame1->Edit().App = FContext.App;
    Button8->setEnabled(false);
    Button9->setEnabled(false);
    RadioButton3->setEnabled(false);
    // Collecting sets FNames, which the next line lists, so the two calls cannot change places.
    CollectElements();
    FillMaterialList(FNames);
    ShowSelectionName();
    if (FContext.App) FContext.App->ClearHighlight();
    Render();
}

void TObjectMaterialFrm::RadioButton2Click()
{
    // Coming from whole-object mode the index is -1 and starts at the first element; coming from a
    // step button or a pick it is already set and is kept.
    if (FElements.CurrentElement < 0) FElements.CurrentElement = 0;
    FElements.CurrentSegment = -1;
    plTexturing->setVisible(true);
    Button8->setEnabled(true);
    Button9->setEnabled(true);
    // RadioButton1Click disables segment mode and this enables it again, so after whole-object
    // mode segments are reached through an element.
    RadioButton3->setEnabled(true);
    CollectElementMaterials();
    CFurnitureNode *leaf = FElements.At(FElements.CurrentElement);
    _COMPLEXMESH *entry = EntryOf(leaf);
    NameElement->setText(entry ? entry->MeshMaterials()->Name : QString());
    SetTexturePairs(false);
    HighlightCurrent();
    Render();
}

void TObjectMaterialFrm::HighlightCurrent()
{
    if (!FContext.App) return;
    // Old marks are cleared first so that the current element's mesh is the one marked.
    // PickElement later reads the same Highlight flag.
    FContext.App->ClearHighlight();
    if (_COMPLEXMESH *entry = EntryOf(FElements.At(FElements.CurrentElement))) entry->Highlight = true;
}

void TObjectMaterialFrm::RadioButton3Click()
{
    if (FElements.CurrentSegment < 0) FElements.CurrentSegment = 0;
    if (FElements.CurrentElement < 0) FElements.CurrentElement = 0;
    if (FContext.App) FContext.App->ClearHighlight();
    const QStringList groups = FElements.GroupNames(FElements.CurrentElement);
    // Clamps what the step buttons and refills leave behind: with 3 groups, a step from 2 to 3
    // comes back to 2. The inner max keeps the upper bound at 0 for an element without groups,
    // because std::clamp needs it not to be below the lower bound; the index then becomes -1.
    FElements.CurrentSegment = std::clamp(FElements.CurrentSegment, 0, std::max(int(groups.size()) - 1, 0));
    if (groups.isEmpty()) {
        FillMaterialList({});
        FElements.CurrentSegment = -1;
    } else {
        FillMaterialList({groups[FElements.CurrentSegment]});
    }
    Render();
}

void TObjectMaterialFrm::Button8Click()
{
    Prune();
    if (RadioButton2->isChecked()) {
        // Stepping stops at the first element instead of wrapping round, and then nothing is
        // redrawn.
        if (FElements.CurrentElement > 0) {
            --FElements.CurrentElement;
            RadioButton2Click();
        }
        return;
    }
    if (FElements.CurrentSegment > 0) --FElements.CurrentSegment;
    RadioButton3Click();
}

void TObjectMaterialFrm::Button9Click()
{
    Prune();
    if (!RadioButton2->isChecked()) {
        // May run past the last group; RadioButton3Click clamps it.
        ++FElements.CurrentSegment;
        RadioButton3Click();
        return;
    }
    // Steps first and takes the step back at the end: with 4 elements, 3 becomes 4, fails the test
    // and returns to 3 without a redraw.
    if (++FElements.CurrentElement >= FElements.Count()) {
        FElements.CurrentElement = FElements.Count() - 1;
        return;
    }
    RadioButton2Click();
}

QString TObjectMaterialFrm::SelectedItem() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    // A current item alone is not enough: clearSelection leaves the current item in place, so the
    // selected state is tested as well.
    return item && item->isSelected() ? item->text() : QString();
}

QString TObjectMaterialFrm::SelectedName() const
{
    const int row = ListBox1->currentRow();
    // Looks up by row, not by text, because the row shows the ItemText form. An empty result means
    // no row is selected or the row has no entry in FNames.
    return row >= 0 && row < FNames.size() && ListBox1->item(row)->isSelected() ? FNames[row] : QString();
}

Catalogue::TCatalogueTables *TObjectMaterialFrm::Tables() const
{
    return FContext.Tables ? FContext.Tables : Catalogue::CatalogueDatabases();
}

void TObjectMaterialFrm::ListBox1Click()
{
    const QString item = SelectedItem();
    // With nothing selected the last picture stays.
    if (item.isEmpty()) return;
    Image1->setPixmap(QPixmap::fromImage(DecorPicture(Tables(), item, Image1->size())));
}

void TObjectMaterialFrm::ListBox1DblClick() { Button1Click(); }

void TObjectMaterialFrm::Button1Click()
{
    const QString name = SelectedName();
    if (SelectedItem().isEmpty()) return;
    TFormDBSelWallMaterial &chooser = TFormDBSelWallMaterial::Instance(this);
    // Passing this as the owner is what lets the destructor recognise and remove the callback.
    // show returns at once, so the answer can arrive after the selection has changed.
    chooser.SetCallback([this](Catalogue::TDBRowWallMaterial *row) { MaterialChosen(row); }, this);
    // A cabinet's faces are dressed with board decors.
    chooser.Boards = true;
    chooser.SelectMaterial(name);
    chooser.show();
    chooser.raise();
}

void TObjectMaterialFrm::MaterialChosen(Catalogue::TDBRowWallMaterial *row)
{
    Prune();
    // The selection is read when the answer arrives, not when the chooser was opened, so the decor
    // goes to the row selected now.
    const QString item = SelectedItem();
    if (!row || item.isEmpty()) return;
    // The document's catalogue, through its views' application.
    std::optional<ElemMat> element = FContext.App ? FContext.App->Materials.Load(row->Color) : std::nullopt;
    // Without an application or a loadable material, nothing has been changed yet and no undo step
    // is open.
    if (!element) return;
    TEXTURESTATE placement;
    // Turns radians into degrees, the constant being 1/π: an angle of π/2 gives 90.
    placement.Angle = float(row->Angle * 180 * 0.3183098861837907);
    placement.TileSizeU = float(row->Width * 1000);
    placement.TileSizeV = float(row->Height * 1000);
    // Offsets are scaled by 100, sizes by 1000: an offset of 0.25 becomes 25, while a width of 0.6
    // becomes 600.
    placement.OffsetU = float(row->OffsetX * 100);
    placement.OffsetV = float(row->OffsetY * 100);
    placement.SpareFlag = row->IsStretch ? 1 : 0;
    Image1->setPixmap(QPixmap::fromImage(DecorPicture(Tables(), row->GetName(), Image1->size())));
    const QString newName = row->GetName();
    element->name = newName;
    // The list shows names through ItemText: the groups answer to the name behind the item.
    // One undo step: the slots that take the decor record their names; a name taken back
    // brings its catalogue values and placement with it.
    UndoRedo::BeginAdd(TInfoMaterial::UndoKindName, TranslateText(QStringLiteral("Смена материала")));
    CMyD3DApp *app = FContext.App;
    // Closes the step opened above and is called on both the normal and the failing path. The
    // hooks take copies of app and render, since they run after this function's locals are gone.
    const auto close = [this, app] {
        const auto render = [app](UndoRedo::TCAUndoRedo *) {
            if (app) app->Render();
        };
        UndoRedo::EndAddWithHooks(render, [this, render](UndoRedo::TCAUndoRedo *r) {
            render(r);
            // The list shows the names the groups carry again.
            if (isVisible()) Refill();
        });
    };
    // A failure halfway must still close the undo step, or later changes would be recorded into
    // it; the exception then goes on to the caller.
    try {
        // SelectedName still gives the old name here, by which the groups are found. FNames must
        // not take the new name before this call.
        FElements.ChangeMaterial(Scope(), SelectedName(), *element, placement);
    } catch (...) {
        close();
        throw;
    }
    close();
    const int row0 = ListBox1->currentRow();
    FNames[row0] = newName;
    QStringList items;
    // The new rows are built beside the widget. Replacing B with C in the list A, B, C gives A, C,
    // C, which is why duplicates are dealt with next and the row to select is worked out again.
    for (int i = 0; i < ListBox1->count(); ++i) items << (i == row0 ? newName : ListBox1->item(i)->text());
    const int selected = ObjectMaterials::RemoveDuplicateItems(items, newName);
    QStringList names;
    for (const QString &text : items) names << FNames[std::max(0, int(FNames.indexOf(text)))];
    {
        // Selecting the row under the blocker skips ListBox1Click; the picture of the new decor
        // was already set above.
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
        ListBox1->addItems(items);
        FNames = names;
        ListBox1->setCurrentRow(selected);
    }
    // The project's own material of that name takes the chosen values too.
    FindSceneMaterialByName(*element);
    Render();
}

void TObjectMaterialFrm::BtnTexMappingClick()
{
    Prune();
    const TEXTURESTATE placement = FElements.Placement(Scope(), SelectedName());
    // Each call from the editor reads the scope and the selected name again in ApplyTextureParams,
    // so nothing about the target is fixed at opening.
    if (EditPlacement) EditPlacement(placement, [this](const TEXTURESTATE &s) { ApplyTextureParams(s); });
}

void TObjectMaterialFrm::ApplyTextureParams(const TEXTURESTATE &placement)
{
    // Objects may have gone while the editor was open, so the elements are checked again for each
    // applied change.
    Prune();
    FElements.SetPlacement(Scope(), SelectedName(), placement);
    Render();
}

void TObjectMaterialFrm::Image1Click()
{
    Prune();
    const QString name = SelectedName();
    if (name.isEmpty() || !EditMaterial || !FContext.App) return;
    // The first group of that name among the selected objects' leaves.
    for (int i = 0; i < FElements.Count(); ++i) {
        _COMPLEXMESH *entry = EntryOf(FElements.At(i));
        if (!entry) continue;
        for (const MeshMaterialData &m : entry->MeshMaterials()->Materials) {
            if (m.Name != name) continue;
            // The editor works on a copy, so a cancelled edit leaves the mesh's material
            // untouched.
            ElemMat element;
            element.FromMeshMaterial(m);
            if (!EditMaterial(element)) return;
            // Only meshes made for editable materials take the edit.
            if (entry->Flags & 0x8000) {
                MeshMaterialData record;
                element.ToMeshMaterial(record);
                // The replacement starts from the top-level node above the leaf, not from the leaf
                // alone, so it can reach other parts of the same object.
                ReplaceMaterialDeep(*FContext.App, FContext.Tree->GetTopLevelNode(FElements.At(i)), record);
            }
            // The picture shows what the editor made, edit applied or not.
            Image1->setPixmap(QPixmap::fromImage(element.Preview));
            Render();
            // Ends both loops, so one click opens the editor for one group even when several carry
            // the name.
            return;
        }
    }
}

void TObjectMaterialFrm::PickElement(int x, int y)
{
    if (!isVisible() || !FContext.App) return;
    // Collects the elements of the current selection and leaves segment mode, so only whole-object
    // and element mode remain below.
    Reset();
    Prune();
    _COMPLEXMESH *hit = FContext.App->PickMesh(x, y);
    if (!hit || (hit->Flags & (0x8 | 0x8000 | 0x10000))) return;
    bool highlighted = false;
    for (int i = 0; i < FElements.Count(); ++i)
        if (_COMPLEXMESH *entry = EntryOf(FElements.At(i)); entry && entry->Highlight) highlighted = true;
    // In element mode Reset should have marked a mesh. If none is marked, for example because the
    // element has no mesh, the page goes back to whole-object mode.
    if (!RadioButton1->isChecked() && !highlighted) Check(RadioButton1);
    for (int i = 0; i < FElements.Count(); ++i) {
        if (EntryOf(FElements.At(i)) != hit) continue;
        // In element mode the index stays on the leaf that was hit. In whole-object mode
        // RadioButton1Click sets it back to -1, so the click only refreshes the lists. A mesh
        // outside the selection matches no leaf and changes nothing here.
        FElements.CurrentElement = i;
        if (RadioButton2->isChecked()) RadioButton2Click();
        else if (RadioButton1->isChecked()) RadioButton1Click();
    }
}

bool TObjectMaterialFrm::PaintsSegmentBox() const
{
    // An unset IsPageActive counts as not active; it is tested first because calling an empty
    // std::function throws.
    return FContext.App && FContext.IsPageActive && FContext.IsPageActive() && RadioButton3->isChecked();
}

void TObjectMaterialFrm::PaintSegmentBox(QPainter &canvas)
{
    if (!PaintsSegmentBox()) return;
    D3DVECTOR min, max;
    D3DMATRIX world;
    // The box and matrix hold no values until SegmentBox fills them, so a false result must end
    // the painting. FContext.App is known to be set from the check above.
    if (!FElements.SegmentBox(min, max, world)) return;
    PaintBox3D(canvas, min, max, &world, 0, *FContext.App, QColor(0, 0, 255));
}
