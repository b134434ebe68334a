// A placed fitting: construction, destruction, its blocks and the node sub-block
// "Мастер-Фурнитура".
#include "fittings/MasterFurniture.h"
#include "fittings/FittingNotices.h"
#include "fittings/MasterFront.h"
#include "fittings/PatternFurniture.h"

#include "catalogue/Rows.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoJoint.h"
#include "infotree/InfoTree.h"
#include "scene/NodeDeletionBar.h"
#include "scene/FurnitureTree.h"

#include <algorithm>

using namespace InfoFurniture;

namespace {
// Carries a placed fitting through its life: binding on construction, retirement, saving and
// loading, and the undo creator's hooks. Constructors pass their binding step to Make, which
// registers the master, binds it, records its creation and finishes it, or undoes the registration
// on failure. Free and the destructor both end in Retire, which runs once and differs only in
// whether the scene object goes too. Saving and loading enter through a node sub-block that finds
// or creates the master for a node and hands over to its Memory, where one routine serves both
// directions.
std::vector<TMasterFurniture *> &AllMasters()
{
    static std::vector<TMasterFurniture *> masters;
    return masters;
}
void Erase(std::vector<TMasterFurniture *> &list, TMasterFurniture *master)
{
    // Removes every occurrence and keeps the order of the rest; a master that is not in the list
    // changes nothing, so callers need not check first.
    list.erase(std::remove(list.begin(), list.end(), master), list.end());
}
// A stored count no larger than the bytes left could hold.
uint32_t CheckedCount(int32_t count, TMemoryCursor *cursor, uint32_t smallest, const char *what)
{
    // The product is taken in 64 bits so that a huge count cannot wrap past the test. With
    // smallest 20 and 59 bytes left, a count of 2 passes (40) and 3 is refused (60). Without a
    // cursor only a negative count is refused.
    if (count < 0 || (cursor && static_cast<uint64_t>(count) * smallest > cursor->Remaining()))
        throw NkDamagedData(QString::fromLatin1(what));
    return static_cast<uint32_t>(count);
}
}

const std::vector<TMasterFurniture *> &TMasterFurniture::Masters() { return AllMasters(); }

std::vector<TMasterFurniture *> &TMasterFurniture::AttachedMasters()
{
    static std::vector<TMasterFurniture *> masters;
    return masters;
}

void TMasterFurniture::WatchDestroy(std::vector<Events::TLink> &keeper, std::function<void(TMasterFurniture *)> gone)
{
    std::erase_if(keeper, [](const Events::TLink &link) { return !link.Connected(); });
    keeper.push_back(OnDestroy.Subscribe(std::move(gone)));
}

// ---------------------------------------------------------------- life

void TMasterFurniture::RecordCreate(uint32_t kind, TCreator *creator, TMasterFurniture *master, uint32_t mask)
{
    // The kind is asked first, so no record is built while creation is not being recorded.
    if (UndoRedo::IsKindEnabled(kind))
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDCreate<TCreator, TMasterFurniture>>(kind, creator, master, mask));
}

void TMasterFurniture::RecordDestroy(uint32_t kind, TCreator *creator, TMasterFurniture *master, uint32_t mask)
{
    if (UndoRedo::IsKindEnabled(kind))
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDDestroy<TCreator, TMasterFurniture>>(kind, creator, master, mask));
}

void TMasterFurniture::Construct(int32_t placement)
{
    // The master is in the registry before it is bound, so a failed binding has to take it out
    // again; Abandon does that.
    AllMasters().push_back(this);
    FPlacement = placement;
}

void TMasterFurniture::Finish(bool setVisible)
{
    Attach();
    // Joint masters only have their flag set; those on a panel or a figure go through SetVisible.
    if (setVisible) SetVisible(HideCount() == 0);
    else FVisible = HideCount() == 0;
    FParameter = 1.0;
    // Told in the scene it is made in (the undo creator's fitting has none yet: nobody is told).
    if (Fittings::TFittingNotices *notices = Fittings::FittingNotices(FTree)) notices->Created.Fire(this);
}

// Runs inside the constructor body, so virtual calls made by the binding step reach this class's
// versions and not those of a derived class. The order is fixed: register, bind, record, finish.
template <class Bind> void TMasterFurniture::Make(int32_t placement, bool setVisible, Bind &&bind)
{
    try {
        Construct(placement);
        bind();
        // Recorded once bound: a master that could not be placed leaves no step to undo.
        RecordCreate(UndoCreate, &TCreator::Instance(), this, MaskAll);
        Finish(setVisible);
    } catch (...) {
        // The caller's delete frees the block without the destructor: nothing may keep it.
        Abandon();
        throw;
    }
}

// The counterpart of Retire for a master that was never completed: no OnDestroy, no destroy record
// and no word to the patterns. It is noexcept because it runs while another exception is on its
// way out.
void TMasterFurniture::Abandon() noexcept
{
    Erase(AllMasters(), this);
    try {
        Detach(this);
        // An object inserted before a later step failed has no master to belong to.
        DeleteObject();
    } catch (...) {
        // The failure being raised is the one the user is told about.
    }
}

TMasterFurniture::TMasterFurniture(TInfoFurnitureTree *tree, Catalogue::TDBRowFurniture *row, TInfoJoint *joint)
{
    Make(PlaceJoint, false, [&] {
        FTree = tree;
        // Only the undo creator makes a master without a tree (and then without row and joint).
        NK_CHECK_TEXT(FTree || (!row && !joint), "FTree");
        // With a row or a joint missing the master stays unbound, and the block reader or the undo
        // record fills it afterwards.
        if (row && joint) InitOnJoint(row, joint);
    });
}

TMasterFurniture::TMasterFurniture(TInfoFurnitureTree *tree, Catalogue::TDBRowFurniture *row, TInfoJoint *joint,
                                   TPlacedByCaller)
{
    Make(PlaceJoint, false, [&] {
        FTree = tree;
        NK_CHECK_TEXT(FTree, "FTree");
        if (row && joint) {
            SetFurniture(row);
            SetJoint(joint);
            // Bits 0 and 4 must both be set. KindHanging (17) and KindRunner (49) pass; KindTie
            // (5), KindCorner (9) and KindClass4 (65) have bit 4 clear and wait for the caller's
            // own update.
            if ((FKind & 0x11) == 0x11) Update();
        }
    });
}

TMasterFurniture::TMasterFurniture(TInfoFurnitureTree *tree, Catalogue::TDBRowFurniture *row, TInfoFurnitureNode *panel)
{
    Make(PlaceSegment, true, [&] {
        FTree = tree;
        NK_CHECK_TEXT(FTree, "FTree");
        if (row) InitOnPanel(row, panel);
    });
}

TMasterFurniture::TMasterFurniture(TInfoFurnitureTree *tree, Catalogue::TDBRowFurniture *row, TInfoFigure *figure)
{
    Make(PlaceSegment, true, [&] {
        // The figure is required even when no row is given, unlike the row itself, whose absence
        // just leaves the master unbound.
        NK_CHECK_TEXT(figure, "_Figure");
        FTree = tree;
        NK_CHECK_TEXT(FTree, "FTree");
        if (row) InitOnFigure(row, figure);
    });
}

void TMasterFurniture::Free(TMasterFurniture *master)
{
    if (!master) return;
    // Retiring here, before the destructor sets FObjectLeaves, is what takes the object out of the
    // scene. The destructor's own Retire then finds the work done and returns.
    master->Retire();
    delete master;
}

// A fitting freed by `delete` lets go of its object, which stays in the scene as it is: only
// Free or a removal of the scene takes the object away, so no destructor changes the scene.
TMasterFurniture::~TMasterFurniture()
{
    const TNodeDeletionBar bar;
    // Must be set before Retire, since DeleteObject reads it to decide between dropping the
    // pointer and deleting the node.
    FObjectLeaves = true;
    Retire();
}

void TMasterFurniture::Retire()
{
    // The flag is raised before anything else runs, so a listener of OnDestroy that leads back
    // here does not start a second retirement.
    if (std::exchange(FRetired, true)) return;
    OnDestroy.Fire(this);
    // The pattern that placed it goes and leaves its other fittings as ordinary ones.
    TAPatternFurniture::OnFittingDestroyed(this);
    try {
        // Comes before the figures, holes and segments are cleared, because the image is made from
        // them.
        RecordDestroy(UndoCreate, &TCreator::Instance(), this, MaskAll);
    } catch (const NkError &) {
        // A master whose panels went first cannot be imaged; it goes without a record.
    }
    Erase(AllMasters(), this);
    Detach(this);
    DeleteObject();
    FHoles.clear();
    FFigures.clear();
    ClearSegments();
}

void TMasterFurniture::DeleteObject()
{
    // A master that knows its object only by key looks it up now; otherwise the object would stay
    // behind. A negative key means there is none.
    if (!FNode && FNodeKey >= 0 && FTree) FNode = FTree->FindNode(FNodeKey);
    if (!FNode) return;
    // A removal of the scene that takes the panels takes the object too.
    if (FObjectLeaves) {
        FNode = nullptr;
        return;
    }
    ++FLockCount;
    TInfoFurnitureNode *node = FNode;
    // Cleared before the node is hidden and deleted, so that code reached from there finds a
    // master without an object; UpdateVisibility, for one, then returns at once.
    FNode = nullptr;
    node->SetVisible(false);
    // The master's own records bring the object back: the scene records nothing of it.
    if (CFurnitureNode *engine = node->GetEngineNode(); engine && FTree && FTree->SceneTree())
        FTree->SceneTree()->DeleteNode(engine, false);
    --FLockCount;
}

void TMasterFurniture::ClearSegments() { FSegments.clear(); }

double TMasterFurniture::GetParameter() const
{
    if (FPlacement == PlaceVirtual) return FParameter;
    // Compares the whole kind, not a mask: 49 gives 0.5, and a runner carrying a further bit would
    // give 1.0. The stored FParameter counts for virtual placement alone.
    return FKind == KindRunner ? 0.5 : 1.0;
}

// Null as soon as one link from figure to plane to object is missing, so callers also use it to
// test whether a figure still belongs to a panel.
TInfoFurnitureNode *TMasterFurniture::FigureNode(const TInfoFigure *figure) const
{
    return figure && figure->FInfoPlane && figure->FInfoPlane->FInfoObj ? figure->Node() : nullptr;
}

bool TMasterFurniture::HeldByOwner() const
{
    // Any subscriber counts as an owner, whoever it is, so subscribing to OnBeforeChange also
    // affects whether a fastening fitting is written with its node.
    if (OnBeforeChange.Count() != 0) return true;
    for (const TAPatternFurniture *p : TAPatternFurniture::Patterns())
        if (std::find(p->FFurnitures.begin(), p->FFurnitures.end(), this) != p->FFurnitures.end()) return true;
    return false;
}

// A figure without a node counts as hidden, and a fitting without figures counts as shown.
bool TMasterFurniture::PanelsShown() const
{
    for (TInfoFigure *f : FFigures)
        if (TInfoFurnitureNode *n = FigureNode(f); !n || !n->IsVisible()) return false;
    return true;
}

// The result tells whether the panels are shown, not whether the object is: with FVisible false
// and all panels shown, the node is hidden and the result is true. Fastening fittings and those
// without an object give false and are left untouched.
bool TMasterFurniture::UpdateVisibility()
{
    if (FPlacement == PlaceVirtual) return true;
    if (!FNode) return false;
    if (IsFastening()) return false;
    const bool shown = PanelsShown();
    const bool want = shown && FVisible;
    if (FNode->IsVisible() != want) FNode->SetVisible(want);
    return shown;
}

// ---------------------------------------------------------------- blocks

uint32_t TMasterFurniture::THoleFurniture::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // The order of the calls is the stored layout, for reading and writing alike; moving one makes
    // existing data unreadable.
    return MemoryBlock(cursor, mode, options, "TMasterFurniture::THoleFurniture", 0, [&](auto &m) {
        m.Field(Point);
        m.Field(Direction);
        m.Field(Diameter);
        m.Field(Length);
        m.Field(Removal);
    });
}

uint32_t TMasterFurniture::TSegment::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // Values[0] is not stored. A version 0 block has no Values[2] either, so a freshly made
    // segment keeps -1 there.
    return MemoryBlock(cursor, mode, options, "TMasterFurniture::TSegment", 1, [&](auto &m) {
        m.Field(Values[1]);
        if (m.Version() >= 1) m.Field(Values[2]);
    });
}

void TMasterFurniture::RebuildFigureRefs(bool byIdentity)
{
    TReindexOnExit reindex{this};
    FFigureRefs.clear();
    for (TInfoFigure *f : FFigures) {
        TInfoFurnitureNode *node = FigureNode(f);
        NK_CHECK_TEXT(node, "FFigures[Ct]->InfoPlane->InfoObj->InfoNode");
        // The same field holds either the low 32 bits of the node's identity or its key in the
        // tree. The reader of the references has to know which form was asked for; the stored
        // block uses keys.
        FFigureRefs.push_back({byIdentity ? static_cast<int32_t>(static_cast<uint32_t>(node->ID())) : node->GetKey(),
                               InfoJoints::FigureIndexInNode(node, f)});
    }
}

uint32_t TMasterFurniture::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    // Runs on every way out, exceptions included, so the index follows whatever references were
    // left.
    TReindexOnExit reindex{this};
    const bool reading = (mode & MEMORY_READ) != 0;
    if (!reading) {
        // References still present are not yet resolved to figures. They are bound first, because
        // the rebuild below clears them and works from FFigures alone.
        if (!FFigureRefs.empty()) Rebind(true);
        RebuildFigureRefs(false);
    }
    // One body serves both directions: each Field writes the variable or overwrites it, which is
    // why values are copied out first and assigned back afterwards.
    const uint32_t n = MemoryBlock(cursor, mode, options, "TMasterFurniture", BlockVersion, [&](TInfoMemory &m) {
        const uint32_t v = m.Version();
        FVersion = static_cast<int32_t>(v);
        m.Field(FNodeKey);
        m.Field(FKind);
        m.String(FName);
        // Flags travel as one byte, and any value but zero reads as true.
        uint8_t visible = FVisible ? 1 : 0;
        m.Field(visible);
        FVisible = visible != 0;
        int32_t holes = static_cast<int32_t>(FHoles.size());
        m.Field(holes);
        if (reading) {
            FHoles.clear();
            const uint32_t count = CheckedCount(holes, m.Cursor(), 20, "TMasterFurniture::THoleFurniture");
            // Empty holes are made first, so the loop below fills them when reading and writes the
            // existing ones otherwise.
            for (uint32_t i = 0; i < count; ++i) FHoles.push_back(std::make_unique<THoleFurniture>());
        }
        for (auto &h : FHoles) m.Add(h->Memory(m.Cursor(), m.Mode(), options));
        m.Field(FOffsetX);
        m.Field(FOffsetY);
        m.Field(FRotation);
        uint8_t rx = FReverseX, ry = FReverseY;
        m.Field(rx);
        m.Field(ry);
        FReverseX = rx != 0;
        FReverseY = ry != 0;
        int32_t refs = static_cast<int32_t>(FFigureRefs.size());
        m.Field(refs);
        // Each reference takes 8 bytes, two 32-bit values, which is the smallest size the count is
        // checked against.
        if (reading) FFigureRefs.resize(CheckedCount(refs, m.Cursor(), 8, "TMasterFurniture"));
        for (TFigureRef &r : FFigureRefs) {
            m.Field(r.Key);
            m.Field(r.Index);
        }
        // After writing, the figures themselves are the binding again; references left here would
        // mark the master as unresolved. After reading they stay, to be resolved later.
        if (!reading) FFigureRefs.clear();
        // The version tests follow the stored order, not the numbers, and must not be sorted. A
        // version 5 block goes through the tests for 1, 2, 3 and 4, skips the base node, segments
        // and matrix, and takes its placement from the kind.
        if (v >= 8) {
            // When writing with the base node not yet found, the key that was read is written
            // again, so the reference survives a save.
            int32_t base = FBaseNode ? FBaseNode->GetKey() : (reading ? -1 : FBaseNodeKey);
            m.Field(base);
            if (reading) FBaseNodeKey = base;
        }
        if (v >= 1) {
            m.Field(FTypeBase);
            m.Field(FRemoval);
        }
        if (v >= 2) {
            uint8_t c = FBaseIsCenter;
            m.Field(c);
            FBaseIsCenter = c != 0;
        }
        if (v >= 3) {
            uint8_t o = FOtherSide;
            m.Field(o);
            FOtherSide = o != 0;
        }
        if (v >= 4) {
            uint64_t id = ID();
            // The identity is taken over only when reading and only if m.Identity returns true;
            // otherwise the master keeps the one it has.
            if (m.Identity(id) && reading) SetID(id);
        }
        if (v >= 9) {
            int32_t segments = static_cast<int32_t>(FSegments.size());
            m.Field(segments);
            if (reading) {
                FSegments.clear();
                const uint32_t count = CheckedCount(segments, m.Cursor(), 20, "TMasterFurniture::TSegment");
                for (uint32_t i = 0; i < count; ++i) FSegments.push_back(std::make_unique<TSegment>());
            }
            for (auto &s : FSegments) m.Add(s->Memory(m.Cursor(), m.Mode(), options));
        }
        if (v >= 10) m.Field(FModelMatrix);
        if (v >= 7) m.Field(FPlacement);
        else if (reading) FPlacement = FKind == 1 ? PlaceJoint : PlaceSegment;
    });
    if (reading) {
        CFurnitureTree *scene = FTree ? FTree->SceneTree() : nullptr;
        // Stored keys are turned into the scene's present keys. Negative keys stay as they are, so
        // -1 still means none.
        const auto translate = [&](int32_t key) {
            return key >= 0 && scene ? static_cast<int32_t>(scene->TranslateKey(static_cast<uint32_t>(key))) : key;
        };
        FNodeKey = translate(FNodeKey);
        for (TFigureRef &r : FFigureRefs) r.Key = translate(r.Key);
        FBaseNodeKey = translate(FBaseNodeKey);
        FBaseNode = nullptr;
        // The lookup needs the translated key, so it cannot move above the translation. A master
        // whose object is not found is refused.
        FNode = FNodeKey >= 0 && FTree ? FTree->FindNode(FNodeKey) : nullptr;
        if (!FNode) throw NkDamagedData(QStringLiteral("FNode"));
        FLoaded = false;
    }
    // Applies after reading and writing alike: the object belongs to this fitting and is not one
    // of its own. The block reader sets the opposite when a fitting cannot be read.
    if (FNode) FNode->SetStandalone(false);
    return n;
}

// ---------------------------------------------------------------- the node sub-block

namespace {
class TBlockMemoryFurniture : public TInfoNodeSubBlock {
public:
    // Written under the fixed name; a translated name of an older file is read as well.
    explicit TBlockMemoryFurniture(const QString &name, bool writes) : TInfoNodeSubBlock(name), FWrites(writes) {}
    uint32_t Memory(TMemoryCursor *cursor, int mode, uint32_t options) override
    {
        TMasterFurniture *master = nullptr;
        const bool reading = (mode & MEMORY_READ) != 0;
        if (!reading) {
            if (!FWrites) return 0;
            for (TMasterFurniture *m : TMasterFurniture::AttachedMasters())
                if (m->FNodeKey == Key && (!Tree || m->FTree == Tree)) {
                    // The first attached master with this key is the one written; without a tree
                    // the key alone decides.
                    master = m;
                    break;
                }
            // Fastening fittings of a pattern or a drawer belong to their owner, which places
            // them again; one placed on its own would be lost, so it is written like the others.
            if (!master || (master->IsFastening() && master->HeldByOwner()) || !master->FNode) return 0;
        } else {
            // The cast picks the joint constructor, as a bare nullptr would fit three overloads.
            // Nothing here keeps the pointer after a successful read: the master lives on through
            // the registries it entered while being made.
            master = new TMasterFurniture(Tree, nullptr, static_cast<TInfoJoint *>(nullptr));
        }
        try {
            return MemoryBlock(cursor, mode, options, "TMasterFurniture::TBlockMemoryFurniture", 0,
                               [&](TInfoMemory &m) { m.Add(master->Memory(m.Cursor(), m.Mode(), m.Options())); });
        } catch (const NkError &error) {
            // A master being written belongs to the scene and must not be deleted here, so the
            // error goes on to the caller.
            if (!reading) throw;
            // The object stays as a plain object; the loss is named.
            const QString name = master->FName;
            // The master lets go of the object before it is deleted, and only then is the node
            // made standalone. The name was copied beforehand because it goes with the master.
            master->ForgetNode();
            delete master;
            if (Node) Node->SetStandalone(true);
            NameRefusal(TranslateText("Фурнитура не прочитана, её объект остаётся простым объектом: ") + name +
                        QStringLiteral(" (") + error.Message() + QStringLiteral(")"));
            return 0;
        }
    }

private:
    bool FWrites;
};

// Owns the serializers, while the node registry is given plain pointers to them; each must stay
// alive for as long as it is registered.
struct TFittingBlocks {
    std::unique_ptr<TBlockMemoryFurniture> Fixed, Translated;
};
TFittingBlocks &Blocks()
{
    static TFittingBlocks blocks;
    return blocks;
}
}

void TMasterFurniture::RegisterBlocks()
{
    TFittingBlocks &b = Blocks();
    const QString fixed = QStringLiteral("Мастер-Фурнитура");
    // Made once and reused, so registering again after UnregisterBlocks offers the same object.
    if (!b.Fixed) b.Fixed = std::make_unique<TBlockMemoryFurniture>(fixed, true);
    TInfoFurnitureNode::RegisterSubBlock(b.Fixed.get());
    const QString translated = TranslateText(fixed);
    if (translated != fixed) {
        // A name of another language goes out of the registry before its block goes.
        if (b.Translated && b.Translated->Name != translated) TInfoFurnitureNode::UnregisterSubBlock(b.Translated.get());
        // A repeated call in the same language keeps the existing reader; a new one is made only
        // when the translated name has changed.
        if (!b.Translated || b.Translated->Name != translated)
            b.Translated = std::make_unique<TBlockMemoryFurniture>(translated, false);
        TInfoFurnitureNode::RegisterSubBlock(b.Translated.get());
    }
    // Fronts' records ride along in the same node blocks.
    TMasterFront::RegisterBlocks();
}

void TMasterFurniture::UnregisterBlocks()
{
    // The serializers leave the registry but are not destroyed, so RegisterBlocks can put them
    // back.
    TFittingBlocks &b = Blocks();
    if (b.Fixed) TInfoFurnitureNode::UnregisterSubBlock(b.Fixed.get());
    if (b.Translated) TInfoFurnitureNode::UnregisterSubBlock(b.Translated.get());
    TMasterFront::UnregisterBlocks();
}

// ---------------------------------------------------------------- the undo creator

TMasterFurniture::TCreator &TMasterFurniture::TCreator::Instance()
{
    static TCreator creator;
    return creator;
}

uint32_t TMasterFurniture::TCreator::MemoryChild(TCreator *, TMasterFurniture *master, TMemoryCursor *cursor, int mode,
                                                 uint32_t options)
{
    NK_CHECK_TEXT(master, "Furn");
    return master->MemoryChange(cursor, mode, options);
}

TMasterFurniture *TMasterFurniture::TCreator::CreateChild(TCreator *, uint32_t)
{
    // No tree, row or joint: the one combination the joint constructor accepts without a tree. The
    // master's state comes afterwards through MemoryChild.
    return new TMasterFurniture(nullptr, nullptr, static_cast<TInfoJoint *>(nullptr));
}

void TMasterFurniture::TCreator::DestroyChild(TCreator *, TMasterFurniture *master, uint32_t)
{
    NK_CHECK_TEXT(master, "Furn");
    // Goes through Free and not a plain delete, which would leave the fitting's object standing in
    // the scene.
    Free(master);
}
