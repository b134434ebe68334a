#include "cupboard/TDependPanel.h"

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
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

using namespace InfoFurniture;

namespace {
int64_t IdCounter = 0;
std::vector<TDependPanel::TOldNewId> &Renumbering()
{
    static std::vector<TDependPanel::TOldNewId> list; // newest first
    return list;
}

uint32_t DimensionsField(void *object, TMemoryCursor *cursor, int mode)
{
    return static_cast<uint32_t>(static_cast<TDimension3D *>(object)->Serialize(cursor, mode));
}
}

TDependPanel::TSettings &TDependPanel::BaseSettings()
{
    static TSettings settings;
    return settings;
}

int TDependPanel::DeletingCount = 0;
int TDependPanel::KeepNodesCount = 0;

// Parts by id, each id's holders in the order they took it: a project of many cabinets makes
// thousands of parts, and a dissolved cabinet drops each of them.
namespace PartIds {
std::unordered_map<int64_t, std::vector<TDependPanel *>> &Index()
{
    static std::unordered_map<int64_t, std::vector<TDependPanel *>> index;
    return index;
}
}

void TDependPanel::RegisterId(int64_t id)
{
    FId = id;
    PartIds::Index()[id].push_back(this);
}

void TDependPanel::TakeId(int64_t id)
{
    if (id == FId) return;
    UnregisterId();
    RegisterId(id);
}

void TDependPanel::UnregisterId()
{
    auto &ids = PartIds::Index();
    const auto held = ids.find(FId);
    if (held == ids.end()) return;
    std::erase(held->second, this);
    if (held->second.empty()) ids.erase(held);
}
std::vector<TDependPanel *> &TDependPanel::NumberRegistry()
{
    static std::vector<TDependPanel *> list;
    return list;
}

namespace PartNumbers {
// How many registered parts hold each number, the number each part is counted under, and a
// number below which none is free: a new part's number and a read number's clash are found
// without a walk over every part (a project of many cabinets makes thousands).
struct TIndex {
    std::unordered_map<int32_t, std::vector<const TDependPanel *>> Holders;
    std::unordered_map<const TDependPanel *, int32_t> Counted;
    int32_t FreeFrom = 0;
};
TIndex &Index()
{
    static TIndex index;
    return index;
}
void Release(const TDependPanel *part)
{
    TIndex &ix = Index();
    const auto counted = ix.Counted.find(part);
    if (counted == ix.Counted.end()) return;
    const int32_t number = counted->second;
    ix.Counted.erase(counted);
    const auto held = ix.Holders.find(number);
    if (held == ix.Holders.end()) return;
    std::vector<const TDependPanel *> &parts = held->second;
    if (const auto at = std::find(parts.begin(), parts.end(), part); at != parts.end()) parts.erase(at);
    if (parts.empty()) {
        ix.Holders.erase(held);
        if (number >= 0 && number < ix.FreeFrom) ix.FreeFrom = number;
    }
}
void Take(const TDependPanel *part, int32_t number)
{
    Release(part);
    Index().Counted[part] = number;
    Index().Holders[number].push_back(part);
}
// Held off the index while its block is read, counted again under whatever number it ends with.
struct TReading {
    explicit TReading(TDependPanel *part) : Part(part) { Release(part); }
    ~TReading() { Take(Part, Part->FNumber); }
    TDependPanel *Part;
};
}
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
std::function<void(TDependPanel *)> &TDependPanel::PartDestroyedHandler()
{
    static std::function<void(TDependPanel *)> handler;
    return handler;
}

TDependPanel::TDependPanel(TCupboard *cupboard, TGDimension3D *sizes, TInfoFurnitureTree *tree)
    : FId(NewId()), FSizes(sizes), FNumber(-1), FTree(tree), FOffset(sizes), FSize(sizes), FThickness(FSize.X),
      FOrientation(IdentityMatrix()), FPlacement(IdentityMatrix()), FCupboard(cupboard)
{
    RegisterId(FId);
    FireBeforeChange(this, ChangeCreated);
    FAbout = std::make_unique<CFurnitureAbout>();
    FNumber = FreeNumber();
    NumberRegistry().push_back(this);
    PartNumbers::Take(this, FNumber);
    const QString size = TranslateText(QStringLiteral("размер "));
    const QString offset = TranslateText(QStringLiteral("смещение "));
    const char *axes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        FSize.Axis(i)->SetAbsValue(1.0);
        FSize.Axis(i)->FName = size + QLatin1String(axes[i]);
    }
    for (int i = 0; i < 3; ++i) {
        FOffset.Axis(i)->SetAbsValue(0.0);
        FOffset.Axis(i)->FName = offset + QLatin1String(axes[i]);
    }
    FName = TranslateText(QStringLiteral("нет названия"));
    FireAfterChange(this, ChangeCreated);
}

TDependPanel::~TDependPanel()
{
    FireBeforeChange(this, ChangeDestroyed);
    // A board read with its part but not yet looked up is still the part's board.
    if (!FNode && FTree && FNodeKey != -1) FNode = FTree->FindNode(FNodeKey);
    if (FNode && FCupboard && (!FNode->Settings.Owner || FNode->Settings.Owner == this) && FNode != FCupboard->GetNode())
        FCupboard->DetachPartNode(FNode, this);
    UnregisterId();
    if (PartDestroyedHandler()) PartDestroyedHandler()(this);
    if (FNode && FTree && (DeletingCount == 0 || (!FNode->IsVisible() && KeepNodesCount == 0))) {
        try {
            if (FNode->GetParent()) FNode->SetParent(nullptr);
            if (CFurnitureNode *engine = FNode->GetEngineNode()) FTree->SceneTree()->DeleteNode(engine);
            FNode = nullptr;
        } catch (const NkError &) {
            // A destructor must not throw: a node that cannot leave its group (the only child
            // of a group a damaged block left behind) stays there, no longer this part's.
        }
    }
    // A node that stays in the scene no longer knows this part (nor its cabinet).
    if (FNode && FNode->Settings.Owner == this) FNode->Settings.Owner = nullptr;
    auto &numbers = NumberRegistry();
    const auto at = std::find(numbers.begin(), numbers.end(), this);
    // A destructor must not throw: a part missing from the registry is simply not there.
    if (at != numbers.end()) numbers.erase(at);
    FAbout.reset();
    PartNumbers::Release(this);
    FireAfterChange(this, ChangeDestroyed);
}

int64_t TDependPanel::NewId() { return ++IdCounter; }

TDependPanel *TDependPanel::FindById(int64_t id)
{
    const auto &ids = PartIds::Index();
    const auto held = ids.find(id);
    return held != ids.end() && !held->second.empty() ? held->second.front() : nullptr;
}

TDependPanel *TDependPanel::FindByNumber(int32_t number)
{
    // One holder: that part; none or several (a part in the middle of its read): the first in
    // the registry.
    const PartNumbers::TIndex &ix = PartNumbers::Index();
    if (const auto held = ix.Holders.find(number); held != ix.Holders.end() && held->second.size() == 1)
        return const_cast<TDependPanel *>(held->second.front());
    for (TDependPanel *p : NumberRegistry())
        if (p->FNumber == number) return p;
    return nullptr;
}

int32_t TDependPanel::FreeNumber()
{
    // The smallest number no part holds.
    PartNumbers::TIndex &ix = PartNumbers::Index();
    int32_t n = std::max(ix.FreeFrom, 0);
    while (ix.Holders.count(n)) ++n;
    ix.FreeFrom = n;
    return n;
}

void TDependPanel::RenumberOnLoad(int32_t &number, TDependPanel *part)
{
    // Another part than `part` holds the number.
    const PartNumbers::TIndex &ix = PartNumbers::Index();
    const auto held = ix.Holders.find(number);
    int32_t others = held == ix.Holders.end() ? 0 : static_cast<int32_t>(held->second.size());
    if (const auto own = ix.Counted.find(part); own != ix.Counted.end() && own->second == number) --others;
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
            break;
        }
    return number;
}

void TDependPanel::ClearRenumbering() { Renumbering().clear(); }

void TDependPanel::FireBeforeChange(TDependPanel *part, int32_t kind)
{
    const std::vector<TChangeClosure> list = BeforeChangeList();
    for (const TChangeClosure &c : list) c(part, kind);
}

void TDependPanel::FireAfterChange(TDependPanel *part, int32_t kind)
{
    const std::vector<TChangeClosure> list = AfterChangeList();
    for (const TChangeClosure &c : list) c(part, kind);
}

void TDependPanel::RecordPartChange(uint32_t kind, TDependPanel *part, uint32_t mask)
{
    if (!UndoRedo::IsKindEnabled(kind)) return;
    UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<TDependPanel>>(kind, part, mask));
}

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
        FNode = TInfoFurnitureNode::FindById(static_cast<uint64_t>(FNodeId));
        FNodeId = -1;
    }
    return FNode;
}

void TDependPanel::SetPresent(bool present)
{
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
    const bool presence = settings->Presence;
    const QString plate = settings->PlateMaterial, edge = settings->EdgeMaterial;
    SetPlateMaterial(plate);
    SetEdgeMaterial(edge);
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
    GetNode();
    if (FNode && FNode->IsGroup()) return;
    const auto &lookup = CupboardServices().PlateThickness;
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
    if (FNode && FNode->IsVisible()) GetClassSettings()->PlateMaterial = name;
}

bool TDependPanel::GetPlateMaterial(QString &name)
{
    if (GetNode() && FNode->GetMaterialCount() > 0) FPlateMaterial = FNode->GetMaterialName(0);
    name = FPlateMaterial;
    return true;
}

int32_t TDependPanel::SerializeUndoState(TMemoryCursor *cursor, int mode, uint32_t options)
{
    int64_t id = FId;
    int32_t n = static_cast<int32_t>(MemoryValue(cursor, id, mode));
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
        if (m.Version() >= 3) {
            uint8_t imported = FImportedNode != nullptr || FImportedPending;
            m.Field(imported);
            if (reading) {
                FImportedNode = nullptr;
                FImportedPending = imported != 0;
            }
        }
        if (m.Version() >= 2) {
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
                    storedKey = -1;
                }
            }
        }
        if (m.Version() >= 4) m.Raw(&FOrientation, sizeof FOrientation);
        if (m.Version() >= 5) {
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
        if (storedKey != -1 || FNodeId != -1) FNode = nullptr;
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
        uint8_t presence = Presence;
        m.Field(presence);
        m.Field(Value);
        m.String(PlateMaterial);
        m.String(EdgeMaterial);
        if (m.Reading()) Presence = presence != 0;
    }));
}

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
        Number = -1;
    }
    return Panel != nullptr;
}

void TBasePanel::BeforeNumber(bool reading)
{
    if (reading) return;
    Resolve(true);
    NK_CHECK_TEXT(Panel, "FPanel");
    Number = Panel->FNumber;
}

void TBasePanel::AfterNumber(bool reading)
{
    if (reading) {
        Panel = nullptr;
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
        if (m.Version() >= 1) {
            uint8_t side = Side;
            m.Field(side);
            if (reading) Side = side != 0;
        }
    }));
    AfterNumber(reading);
    return n;
}

int32_t TBasePanel::SerializeNumber(TMemoryCursor *cursor, int mode)
{
    const bool reading = (mode & MEMORY_READ) != 0;
    BeforeNumber(reading);
    const int32_t n = static_cast<int32_t>(MemoryValue(cursor, Number, mode));
    AfterNumber(reading);
    return n;
}
