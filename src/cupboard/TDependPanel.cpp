/*
 * Keeps three process-wide indexes of live parts (by identity, by panel number and in the order
 * made) and carries a part through construction, change, reading, writing and destruction. The
 * constructor enters a part in all three, the destructor takes it out, and both broadcast before
 * and after. A read takes the part off the number index, fills its fields and, if its number is
 * taken, gives it a fresh one and records the pair. References read later translate their stored
 * number through those pairs and look the part up on first use. A part's scene node is likewise
 * found late, from a key or an identity left by the read.
 */
#include "cupboard/TDependPanel.h"
#include "cupboard/PartDefaults.h"

#include "cupboard/CupboardServices.h"
#include "cupboard/TCupboard.h"
#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/NodeDeletionBar.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

using namespace InfoFurniture;

namespace {
// NewId increments before it returns, so the first identity handed out is 1.
int64_t IdCounter = 0;
// Filled by RenumberOnLoad and searched front to back by TranslateNumber, so the latest pair for a
// number wins: after 5 to 9 and then 5 to 12, a stored 5 becomes 12.
std::vector<TDependPanel::TOldNewId> &Renumbering()
{
    static std::vector<TDependPanel::TOldNewId> list; // newest first
    return list;
}

// The cast is unchecked: only a TDimension3D may be passed as the object.
uint32_t DimensionsField(void *object, TMemoryCursor *cursor, int mode)
{
    return static_cast<uint32_t>(static_cast<TDimension3D *>(object)->Serialize(cursor, mode));
}

// The names of a part's sizes and offsets: the translated word and the axis. Made again only
// when the translation changes; every part shares the texts.
struct TAxisNames {
    // The words the names were last built from. Comparing them with the current translation is how
    // a change of language is noticed.
    QString SizeWord, OffsetWord;
    std::array<QString, 3> Size, Offset;
};
const TAxisNames &AxisNames()
{
    static TAxisNames names;
    static bool made = false;
    const QString size = TranslateText(QStringLiteral("размер "));
    const QString offset = TranslateText(QStringLiteral("смещение "));
    // The flag forces the first build, whatever the translated words are.
    if (!made || size != names.SizeWord || offset != names.OffsetWord) {
        const char *axes[] = {"X", "Y", "Z"};
        names.SizeWord = size;
        names.OffsetWord = offset;
        for (int i = 0; i < 3; ++i) {
            names.Size[i] = size + QLatin1String(axes[i]);
            names.Offset[i] = offset + QLatin1String(axes[i]);
        }
        made = true;
    }
    return names;
}
}

TDependPanel::TSettings &TDependPanel::BaseSettings() const { return Defaults().Base; }
TCabinetDefaults &TDependPanel::Defaults() const
{
    // The part's own tree goes before its cabinet's. A cabinet is required only when nothing is
    // provided for that tree.
    if (TCabinetDefaults *provided = ProvidedCabinetDefaults(FTree ? FTree : FCupboard ? FCupboard->FTree : nullptr)) return *provided;
    NK_CHECK_TEXT(FCupboard, "FCupboard");
    return FCupboard->Defaults();
}

TPartRemoval *TDependPanel::Removal() const { return FCupboard ? FCupboard->FRemoval : FOwnRemoval; }

void TDependPanel::FreePart(TDependPanel *part, TPartRemoval::TKeep keep)
{
    if (!part) return;
    if (part->FCupboard) {
        // The scope must outlive the delete, because the destructor reaches the removal through
        // the cabinet.
        TPartRemovalScope scope(part->FCupboard, keep);
        delete part;
        return;
    }
    // Takes the tree before the delete, since the part cannot be read afterwards. The destructor
    // finds this object through FOwnRemoval and names its node there; Finish runs once the part is
    // gone.
    TPartRemoval removal(part->FTree, keep);
    part->FOwnRemoval = &removal;
    delete part;
    removal.Finish();
}

// The registries of live parts. A project of many cabinets makes thousands of parts, and a
// dissolved cabinet drops each of them: no registry walks or shifts its whole list for one part,
// and a part costs no allocation of its own beyond its share of a list.
struct TPartBook {
    using THolders = boost::container::small_vector<TDependPanel *, 1>;

    // Parts by id, each id's holders in the order they took it.
    std::unordered_map<int64_t, THolders> Ids;

    // Live parts in the order made. A part that goes leaves a hole, closed when the list is
    // next read or when holes fill half of it.
    std::vector<TDependPanel *> Listed;
    // The number of null entries in Listed. While it is not zero, Listed must be read through
    // Live.
    std::size_t Holes = 0;

    // How many counted parts hold each number, and a number below which none is free: a new
    // part's number and a read number's clash are found without a walk over every part. Numbers
    // are small (each new part takes the smallest free one), so they index a list; a stored
    // number out of its range goes to a map.
    static constexpr int32_t DenseNumbers = 1 << 16;
    // The index is the number itself; an empty list means that the number is free.
    std::vector<THolders> Dense;
    std::unordered_map<int32_t, THolders> Sparse;
    // Release lowers this bound when a number below it comes free, and FreeNumber raises it after
    // its scan.
    int32_t FreeFrom = 0;

    static TPartBook &Get()
    {
        static TPartBook book;
        return book;
    }

    void List(TDependPanel *part)
    {
        // Closing only past 64 holes and past half of the list spreads its cost over many
        // removals: a list of 200 closes at 101 holes, not at 100. The position is taken after the
        // close, so it matches the slot that push_back fills.
        if (Holes > 64 && 2 * Holes > Listed.size()) CloseHoles();
        part->FListedAt = Listed.size();
        Listed.push_back(part);
    }
    void Unlist(TDependPanel *part)
    {
        const std::size_t at = part->FListedAt;
        // A part that was never listed, or is already unlisted, holds the largest index and stops
        // here, so a second call does nothing.
        if (at >= Listed.size() || Listed[at] != part) return;
        Listed[at] = nullptr;
        part->FListedAt = static_cast<std::size_t>(-1);
        ++Holes;
    }
    // The reference is to the list itself. A part freed while a caller walks it leaves a null
    // entry there, and a part made meanwhile may move the storage, so a caller that does either
    // needs a copy.
    const std::vector<TDependPanel *> &Live()
    {
        if (Holes) CloseHoles();
        return Listed;
    }
    void CloseHoles()
    {
        std::erase(Listed, nullptr);
        // Entries after a hole have moved down. With a stale position, Unlist would not recognise
        // its part and would leave a dangling pointer in the list.
        for (std::size_t i = 0; i < Listed.size(); ++i) Listed[i]->FListedAt = i;
        Holes = 0;
    }

    // With make false, an unknown number gives null and nothing grows. A pointer into Dense holds
    // only until the next call with make true, since growing the list moves its entries.
    THolders *Holders(int32_t number, bool make)
    {
        if (number >= 0 && number < DenseNumbers) {
            const auto at = static_cast<std::size_t>(number);
            if (at >= Dense.size()) {
                if (!make) return nullptr;
                // Grows to at least double: with 16 entries, number 16 makes 32, while number 40
                // makes 41.
                Dense.resize(std::max<std::size_t>(at + 1, 2 * Dense.size()));
            }
            return &Dense[at];
        }
        if (make) return &Sparse[number];
        const auto held = Sparse.find(number);
        return held == Sparse.end() ? nullptr : &held->second;
    }
    std::size_t HolderCount(int32_t number)
    {
        const THolders *holders = Holders(number, false);
        return holders ? holders->size() : 0;
    }
    void Release(TDependPanel *part)
    {
        if (!part->FCounted) return;
        part->FCounted = false;
        // Goes by the number the part was counted under, because FNumber is open to change while
        // the part is counted.
        const int32_t number = part->FCountedNumber;
        THolders *holders = Holders(number, false);
        if (!holders) return;
        if (const auto at = std::find(holders->begin(), holders->end(), part); at != holders->end()) holders->erase(at);
        if (holders->empty()) {
            if (number >= DenseNumbers || number < 0) Sparse.erase(number);
            // Keeps the rule that no number below FreeFrom is free: if the bound is 7 and the last
            // holder of 3 leaves, it drops to 3 and the next new part gets 3.
            if (number >= 0 && number < FreeFrom) FreeFrom = number;
        }
    }
    void Take(TDependPanel *part, int32_t number)
    {
        // A part is counted under one number at most, so the old entry goes first.
        Release(part);
        part->FCounted = true;
        part->FCountedNumber = number;
        Holders(number, true)->push_back(part);
    }
};

namespace PartNumbers {
// Held off the index while its block is read, counted again under whatever number it ends with.
struct TReading {
    explicit TReading(TDependPanel *part) : Part(part) { TPartBook::Get().Release(part); }
    // Reads FNumber at the end of the scope, after any renumbering. It also runs when the read
    // throws, so the part does not stay uncounted.
    ~TReading() { TPartBook::Get().Take(Part, Part->FNumber); }
    TDependPanel *Part;
};
}

void TDependPanel::RegisterId(int64_t id)
{
    FId = id;
    // Several parts may hold one id at a time; they are kept side by side, not replaced.
    TPartBook::Get().Ids[id].push_back(this);
}

void TDependPanel::TakeId(int64_t id)
{
    // Returning early keeps the part's place among the holders of its id; registering again would
    // put it last.
    if (id == FId) return;
    // Must come before RegisterId, which overwrites the FId that the old entry is found by.
    UnregisterId();
    RegisterId(id);
}

void TDependPanel::UnregisterId()
{
    auto &ids = TPartBook::Get().Ids;
    const auto held = ids.find(FId);
    if (held == ids.end()) return;
    if (const auto at = std::find(held->second.begin(), held->second.end(), this); at != held->second.end())
        held->second.erase(at);
    if (held->second.empty()) ids.erase(held);
}

const std::vector<TDependPanel *> &TDependPanel::Parts() { return TPartBook::Get().Live(); }

std::vector<TDependPanel::TChangeClosure> &TDependPanel::BeforeChangeList()
{
    static std::vector<TChangeClosure> list;
    return list;
}
std::vector<TDependPanel::TChangeClosure> &TDependPanel::AfterChangeList()
{
    static std::vector<TChangeClosure> list;
    return list;
}

// FThickness points into this part's own FSize, starting with X, so FSize has to be declared
// before it.
TDependPanel::TDependPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : FId(NewId()), FSizes(sizes), FNumber(-1), FTree(tree), FOffset(sizes), FSize(sizes), FThickness(FSize.X),
      FOrientation(IdentityMatrix()), FPlacement(IdentityMatrix()), FCupboard(cupboard)
{
    RegisterId(FId);
    // Listeners can already find the part by id, but its number is still -1 and Parts does not
    // list it. Both broadcasts here run before a derived class's constructor body, so a listener
    // must not call the pure virtual methods.
    FireBeforeChange(this, ChangeCreated);
    FNumber = FreeNumber();
    TPartBook::Get().List(this);
    TPartBook::Get().Take(this, FNumber);
    const TAxisNames &names = AxisNames();
    for (int i = 0; i < 3; ++i) {
        FSize.Axis(i)->SetAbsValue(1.0);
        FSize.Axis(i)->FName = names.Size[i];
    }
    for (int i = 0; i < 3; ++i) {
        FOffset.Axis(i)->SetAbsValue(0.0);
        FOffset.Axis(i)->FName = names.Offset[i];
    }
    FName = TranslateText(QStringLiteral("нет названия"));
    FireAfterChange(this, ChangeCreated);
}

TDependPanel::~TDependPanel()
{
    const TNodeDeletionBar bar;
    FireBeforeChange(this, ChangeDestroyed);
    // A board read with its part but not yet looked up is still the part's board.
    if (!FNode && FTree && FNodeKey != -1) FNode = FTree->FindNode(FNodeKey);
    // Detaches only a node that has no owner or is owned by this part, and never the cabinet's own
    // node.
    if (FNode && FCupboard && (!FNode->Settings.Owner || FNode->Settings.Owner == this) && FNode != FCupboard->GetNode())
        FCupboard->DetachPartNode(FNode, this);
    // From here FindById no longer gives this part, while Parts and the number index still hold it
    // during the notice below.
    UnregisterId();
    if (TCupboardNotices *notices = CupboardNotices(FTree)) notices->PartDestroying.Fire(this);
    // The board goes with the part unless the whole it belongs to keeps it; the removal takes
    // it from the scene once every part is freed.
    TPartRemoval *removal = Removal();
    // A removal that is not whole takes the node whether it is visible or not. A whole one takes
    // only a hidden node, and not even that when it keeps all.
    if (FNode && FTree && removal && (!removal->Whole() || (!FNode->IsVisible() && !removal->KeepsAll())))
        removal->Name(FNode);
    // A node that stays in the scene no longer knows this part (nor its cabinet).
    if (FNode && FNode->Settings.Owner == this) FNode->Settings.Owner = nullptr;
    // A destructor must not throw: a part missing from the registry is simply not there.
    TPartBook::Get().Unlist(this);
    FAbout.reset();
    // The number is free before the last broadcast, so a part made by a listener may already take
    // it.
    TPartBook::Get().Release(this);
    FireAfterChange(this, ChangeDestroyed);
}

CFurnitureAbout &TDependPanel::About()
{
    if (!FAbout) FAbout = std::make_unique<CFurnitureAbout>();
    return *FAbout;
}

int64_t TDependPanel::NewId() { return ++IdCounter; }

TDependPanel *TDependPanel::FindById(int64_t id)
{
    const auto &ids = TPartBook::Get().Ids;
    const auto held = ids.find(id);
    // Where two parts share an id, the one that took it first is returned.
    return held != ids.end() && !held->second.empty() ? held->second.front() : nullptr;
}

TDependPanel *TDependPanel::FindByNumber(int32_t number)
{
    // One holder: that part; none or several (a part in the middle of its read): the first in
    // the registry.
    TPartBook &book = TPartBook::Get();
    if (const TPartBook::THolders *holders = book.Holders(number, false); holders && holders->size() == 1)
        return holders->front();
    // The walk compares FNumber itself, so it also finds a part that is off the index. A number
    // nobody holds costs a pass over every live part.
    for (TDependPanel *p : book.Live())
        if (p->FNumber == number) return p;
    return nullptr;
}

// Reserves nothing: two calls without a Take between them return the same number. With 0, 1, 2 and
// 4 held, the result is 3.
int32_t TDependPanel::FreeNumber()
{
    // The smallest number no part holds.
    TPartBook &book = TPartBook::Get();
    int32_t n = std::max(book.FreeFrom, 0);
    while (book.HolderCount(n)) ++n;
    // The scan has just seen every number from the old bound up to n held, so the next search can
    // start here.
    book.FreeFrom = n;
    return n;
}

// Changes the number in place. If a part reads 5 while another holds it and 8 is the smallest free
// number, the pair 5 to 8 is recorded and the part becomes 8.
void TDependPanel::RenumberOnLoad(int32_t &number, TDependPanel *part)
{
    // Another part than `part` holds the number.
    TPartBook &book = TPartBook::Get();
    auto others = static_cast<int32_t>(book.HolderCount(number));
    // A part still counted under this number must not clash with itself. During Serialize it is
    // off the index, so nothing is subtracted.
    if (part->FCounted && part->FCountedNumber == number) --others;
    if (others <= 0) return;
    const int32_t fresh = FreeNumber();
    Renumbering().insert(Renumbering().begin(), {number, fresh});
    number = fresh;
}

int32_t TDependPanel::TranslateNumber(int32_t &number)
{
    for (const TDependPanel::TOldNewId &pair : Renumbering())
        if (pair.Old == number) {
            number = pair.New;
            // One step only: with 5 to 8 listed ahead of 8 to 9, a stored 5 must end as 8 and not
            // go on to 9.
            break;
        }
    return number;
}

// Pairs outlive the read that made them. One left over would redirect the same stored number in
// the next load.
void TDependPanel::ClearRenumbering() { Renumbering().clear(); }

void TDependPanel::FireBeforeChange(TDependPanel *part, int32_t kind)
{
    // A copy (a closure may change the list), made only when there is someone to tell.
    if (BeforeChangeList().empty()) return;
    const std::vector<TChangeClosure> list = BeforeChangeList();
    for (const TChangeClosure &c : list) c(part, kind);
}

void TDependPanel::FireAfterChange(TDependPanel *part, int32_t kind)
{
    // A copy (a closure may change the list), made only when there is someone to tell.
    if (AfterChangeList().empty()) return;
    const std::vector<TChangeClosure> list = AfterChangeList();
    for (const TChangeClosure &c : list) c(part, kind);
}

void TDependPanel::RecordPartChange(uint32_t kind, TDependPanel *part, uint32_t mask)
{
    if (!UndoRedo::IsKindEnabled(kind)) return;
    UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<TDependPanel>>(kind, part, mask));
}

// A key is tried before an identity. A key that finds nothing is kept and tried again on the next
// call, while an identity is dropped after one attempt.
TInfoFurnitureNode *TDependPanel::GetNode()
{
    if (!FNode && FTree && FNodeKey != -1) {
        FNode = FTree->FindNode(FNodeKey);
        if (FNode) {
            if (FImportedPending) {
                FImportedNode = FNode;
                FImportedPending = false;
            }
            FNodeKey = -1;
            AttachNode(FNode);
            // The board as read: its texture angle and plate survive the next rebuild.
            if (FNode->IsVisible() && !FNode->IsGroup() && FNode->GetObjectCount() > 0 &&
                FNode->GetObject(0)->Materials.Count() > 0) {
                TInfoMaterial::TDataState state;
                FNode->GetObject(0)->Materials.Get(0)->GetDataState(state);
                FTextureAngle = state.Angle;
            }
            if (FNode->IsVisible() && !FNode->IsGroup() && FNode->GetMaterialCount() > 0)
                FPlateMaterial = FNode->GetMaterialName(0);
            FNode->SetName(TranslateText(FNode->GetName()));
        }
    } else if (!FNode && FTree && FNodeId != -1) {
        // This route only restores the pointer; it does not attach the node or take its angle,
        // plate or name.
        FNode = TInfoFurnitureNode::FindById(static_cast<uint64_t>(FNodeId));
        FNodeId = -1;
    }
    return FNode;
}

void TDependPanel::SetPresent(bool present)
{
    // An unchanged value causes no broadcast, no undo record and no write to the settings.
    if (present == FPresent) return;
    FireBeforeChange(this, ChangePresence);
    RecordPartChange(UndoPresence, this, PresenceMask);
    FPresent = present;
    if (FNode) FNode->SetVisible(present);
    FThickness->SetEnabled(present);
    GetClassSettings()->Presence = present;
    FireAfterChange(this, ChangePresence);
}

void TDependPanel::ApplySettings()
{
    TSettings *settings = GetClassSettings();
    // Copied first, because the setters below write back into these same settings.
    const bool presence = settings->Presence;
    const QString plate = settings->PlateMaterial, edge = settings->EdgeMaterial;
    SetPlateMaterial(plate);
    SetEdgeMaterial(edge);
    // Set to the opposite so that SetPresent does not return early and does all its work,
    // including the thickness and the broadcasts.
    FPresent = !presence;
    SetPresent(presence);
}

void TDependPanel::SetOrientation(const D3DMATRIX &matrix)
{
    FOrientation = matrix;
    if (FNode) Update3D(FNode->GetParent());
}

void TDependPanel::SetEdgeMaterial(const QString &name)
{
    FEdgeMaterial = name;
    GetClassSettings()->EdgeMaterial = name;
    if (FNode) {
        FNode->SetEdgeMaterials(name);
        FNode->Update();
    }
}

void TDependPanel::SetPlateMaterial(const QString &wanted)
{
    // A copy: the caller may pass FPlateMaterial itself, which the slot's name overwrites below.
    const QString name = wanted;
    // Looks up a board that was read but not yet resolved, since the lines below use FNode
    // directly.
    GetNode();
    if (FNode && FNode->IsGroup()) return;
    const auto &lookup = CupboardServices(FTree).PlateThickness;
    // Without a lookup service every name counts as unknown, and the method ends below.
    const std::optional<double> thickness = lookup ? lookup(name) : std::nullopt;
    if (!thickness) return;
    const bool hasSlot = FNode && FNode->GetMaterialCount() > 0;
    if (hasSlot) FPlateMaterial = FNode->GetMaterialName(0);
    FThickness->SetAbsValue(*thickness);
    FPlateMaterial = name;
    if (hasSlot) {
        FNode->SetMaterial(name, 0);
        FNode->Update();
    }
    // A hidden or missing board does not change the default for later parts.
    if (FNode && FNode->IsVisible()) GetClassSettings()->PlateMaterial = name;
}

bool TDependPanel::GetPlateMaterial(QString &name)
{
    // The node's first slot goes before the stored name, so a material changed on the node itself
    // is picked up here.
    if (GetNode() && FNode->GetMaterialCount() > 0) FPlateMaterial = FNode->GetMaterialName(0);
    name = FPlateMaterial;
    return true;
}

int32_t TDependPanel::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int64_t id = FId;
    int32_t n = static_cast<int32_t>(MemoryValue(cursor, id, mode));
    // The identity is restored before SetPresent, whose broadcasts and undo record then concern
    // the part under its restored id.
    if (mode & MEMORY_READ) TakeId(id);
    if (options & PresenceMask) {
        uint8_t present = FPresent;
        n += static_cast<int32_t>(MemoryValue(cursor, present, mode));
        if (mode & MEMORY_READ) SetPresent(present != 0);
    }
    return n;
}

int32_t TDependPanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    NK_CHECK_TEXT(FTree, "FTree");
    const bool reading = (mode & MEMORY_READ) != 0;
    if (!reading) FNodeKey = GetNode() ? FNode->GetKey() : -1;
    // Declared outside the field closure so that it lasts until the method returns. RenumberOnLoad
    // thus runs with this part off the index, where any holder it counts is another part.
    std::optional<PartNumbers::TReading> numbering;
    if (reading) numbering.emplace(this);
    int32_t storedKey = FNodeKey;
    const auto fields = [&](TInfoMemory &m) {
        m.String(FName);
        uint8_t present = FPresent;
        m.Field(present);
        m.Field(FNumber);
        m.Field(storedKey);
        m.String(FPlateMaterial);
        m.String(FEdgeMaterial);
        m.Callback(DimensionsField, &FSize, DimensionsMask);
        m.Callback(DimensionsField, &FOffset, DimensionsMask);
        if (reading) {
            FName = TranslateText(FName);
            FPresent = present != 0;
        }
        // The version 3 flag lies ahead of the version 2 identities in the block, so this order
        // has to stay for stored blocks to be readable.
        if (m.Version() >= 3) {
            uint8_t imported = FImportedNode != nullptr || FImportedPending;
            m.Field(imported);
            if (reading) {
                FImportedNode = nullptr;
                FImportedPending = imported != 0;
            }
        }
        if (m.Version() >= 2) {
            // The flag is stored too, so a reader knows from the block whether identities follow,
            // whatever its own undo state is.
            uint8_t ids = UndoRedo::IsUndoBusy() ? 1 : 0;
            m.Field(ids);
            if (ids) {
                int64_t id = FId;
                int64_t nodeId = FNode ? static_cast<int64_t>(FNode->ID()) : -1;
                m.Field(id);
                m.Field(nodeId);
                if (reading) {
                    TakeId(id);
                    FNodeId = nodeId;
                    // Dropping the key makes GetNode go by identity.
                    storedKey = -1;
                }
            }
        }
        // Version 6 stores the orientation again below, and the later copy wins. In blocks of
        // versions 4 and 5 this one is only read past, then replaced by the identity matrix.
        if (m.Version() >= 4) m.Raw(&FOrientation, sizeof FOrientation);
        if (m.Version() >= 5) {
            // A pointer cannot be stored, so the axis is: Y is written as 2 and read back as
            // Axis(1). A 0 means none of this part's axes and leaves FThickness alone on reading.
            int32_t axis = FThickness == FSize.X ? 1 : FThickness == FSize.Y ? 2 : FThickness == FSize.Z ? 3 : 0;
            m.Field(axis);
            if (reading && axis >= 1 && axis <= 3) FThickness = FSize.Axis(axis - 1);
        }
        if (m.Version() >= 6) {
            m.Raw(&FOrientation, sizeof FOrientation);
            m.Raw(&FPlacement, sizeof FPlacement);
        } else if (reading) {
            FOrientation = IdentityMatrix();
            FPlacement = IdentityMatrix();
        }
    };
    const int32_t n = static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TDependPanel", BlockVersion, fields));
    if (reading) {
        // The old node is let go only when a key or an identity is there to find another;
        // otherwise the part keeps the one it has.
        if (storedKey != -1 || FNodeId != -1) FNode = nullptr;
        // The stored key goes through the scene tree's translation, as the node may have another
        // key since the load; -1 means no node and is passed on unchanged.
        FNodeKey = storedKey == -1 ? -1 : static_cast<int32_t>(FTree->SceneTree()->TranslateKey(static_cast<uint32_t>(storedKey)));
        RenumberOnLoad(FNumber, this);
    } else {
        FNodeId = -1;
        FNodeKey = -1;
    }
    return n;
}

int32_t TDependPanel::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TDependPanel::TSettings", 0, [&](TInfoMemory &m) {
        // The flag travels as one byte, and any nonzero value reads as true.
        uint8_t presence = Presence;
        m.Field(presence);
        m.Field(Value);
        m.String(PlateMaterial);
        m.String(EdgeMaterial);
        if (m.Reading()) Presence = presence != 0;
    }));
}

// A reference that was never set gives null without failing; the check fails only when a number is
// set and no part holds it.
TDependPanel *TBasePanel::GetPanel()
{
    if (!Panel) Resolve(true);
    return Panel;
}

bool TBasePanel::Resolve(bool check)
{
    if (!Panel && Number != -1) {
        Panel = TDependPanel::FindByNumber(Number);
        if (check) NK_CHECK_TEXT(Panel, "FPanel");
        // Without the check, a number nobody holds is forgotten as well: the reference becomes
        // empty and is not searched again. Unchecked calls should therefore wait until the parts
        // have been read.
        Number = -1;
    }
    return Panel != nullptr;
}

void TBasePanel::BeforeNumber(bool reading)
{
    if (reading) return;
    // A resolved reference keeps only the pointer, so the number is taken afresh from the part and
    // is right even if the part was renumbered. Writing an empty reference fails the check below.
    Resolve(true);
    NK_CHECK_TEXT(Panel, "FPanel");
    Number = Panel->FNumber;
}

void TBasePanel::AfterNumber(bool reading)
{
    if (reading) {
        // Resolve does nothing while a pointer is set, so the old one must go for the number just
        // read to count.
        Panel = nullptr;
        // Only pairs recorded so far apply, so the parts have to be read before the references to
        // them.
        TDependPanel::TranslateNumber(Number);
    } else {
        Number = -1;
    }
}

int32_t TBasePanel::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    BeforeNumber(reading);
    const int32_t n = static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TBasePanel", BlockVersion, [&](TInfoMemory &m) {
        m.Field(Number);
        // An older block has no side, and Side then keeps its present value.
        if (m.Version() >= 1) {
            uint8_t side = Side;
            m.Field(side);
            if (reading) Side = side != 0;
        }
    }));
    AfterNumber(reading);
    return n;
}

// Stores the bare number, without block, version or side, so it must be read back by this same
// method and not by Serialize.
int32_t TBasePanel::SerializeNumber(TMemoryCursor *cursor, int mode)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    BeforeNumber(reading);
    const int32_t n = static_cast<int32_t>(MemoryValue(cursor, Number, mode));
    AfterNumber(reading);
    return n;
}
