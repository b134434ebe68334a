#include "infotree/InfoMaterials.h"

#include "framework/Error.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/TPUndoRedoChange.h"
#include "framework/UndoRedo/UndoRedo.h"

#include <algorithm>

using namespace InfoFurniture;

namespace {
void SetColour(TInfoMaterial::TColor &c, uint32_t packed)
{
    c[0] = 0;
    TInfoMaterial::TDataView::UnpackColor(c, packed);
}

// A count of slots the block cannot hold: more than its bytes or than a vector can take.
constexpr uint32_t SlotCountLimit = 0x3FFFFFFF;

void Record(uint32_t kind, TInfoMaterial *slot, uint32_t mask)
{
    if (UndoRedo::IsKindEnabled(kind))
        UndoRedo::AddRecord(std::make_unique<UndoRedo::TPUndoRedoIDChange<TInfoMaterial>>(kind, slot, mask));
}
}

TInfoMaterial::TDataView::TDataView()
{
    SetColour(Absorption, 0xC0C0C0);
    SetColour(Diffuse, 0x000000);
    SetColour(Specular, 0x808080);
    SetColour(Emissive, 0x000000);
}

uint32_t TInfoMaterial::TDataView::PackColor(const TColor &c)
{
    const auto byte = [](float v) { return uint32_t(int32_t(v * 255)) & 0xFF; };
    return byte(c[1]) | byte(c[2]) << 8 | byte(c[3]) << 16;
}

void TInfoMaterial::TDataView::UnpackColor(TColor &c, uint32_t packed)
{
    c[1] = float(packed & 0xFF) / 255;
    c[2] = float((packed >> 8) & 0xFF) / 255;
    c[3] = float((packed >> 16) & 0xFF) / 255;
}

uint32_t TInfoMaterial::TDataView::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return InfoFurniture::MemoryBlock(cursor, mode, options, "TInfoMaterial::TDataView", 0, [this](auto &m) {
        m.Field(IsCatalogue);
        m.Field(Glossiness);
        m.Field(SpecLevel);
        for (TColor *c : {&Absorption, &Diffuse, &Specular, &Emissive}) m.Raw(*c, sizeof(TColor));
        m.Field(Transparence);
        m.Field(Mirrored);
        m.Field(IorBase);
    });
}

uint32_t TInfoMaterial::TDataState::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return InfoFurniture::MemoryBlock(cursor, mode, options, "TInfoMaterial::TDataState", 3, [this](auto &m) {
        m.Field(IsCatalogue);
        for (float *v : {&SizeU, &SizeV, &MoveU, &MoveV, &Angle}) m.Field(*v);
        m.Field(Stretch);
        if (m.Version() >= 1) m.Field(BaseAngle);
        if (m.Version() >= 2)
            for (float *axis : {AxisU, AxisV, AxisW}) m.Raw(axis, 3 * sizeof(float));
        if (m.Version() >= 3) m.Field(MappingKind);
    });
}

TInfoMaterial::TInfoMaterial(TInfoMaterials *owner) : TInfoMaterial(owner, 0)
{
    ReadFromObject();
}

TInfoMaterial::TInfoMaterial(TInfoMaterials *owner, int32_t index) : FIndex(index), FMaterials(owner)
{
    NK_CHECK_TEXT(owner != nullptr, "FMaterials");
}

void TInfoMaterial::GetData(TDataMaterial &out) const
{
    out.State = FDataState;
    out.View = FDataView;
    out.Name = FName;
}

void TInfoMaterial::SetData(const TDataMaterial &data)
{
    SetDataState(data.State);
    SetDataView(data.View);
    SetMaterial(data.Name);
}

void TInfoMaterial::SetMaterial(const QString &name)
{
    const QString kept = name; // the name may be the slot's own
    FMaterials->FOnBeforeChange.Fire(this);
    Record(UndoKindName, this, MaskName);
    FName = kept;
    FMaterials->FOnAfterChange.Fire(this);
}

void TInfoMaterial::SetDataView(const TDataView &view)
{
    const TDataView kept = view;
    Record(UndoKindView, this, MaskView);
    FDataView = kept;
}

void TInfoMaterial::SetDataState(const TDataState &state)
{
    const TDataState kept = state;
    Record(UndoKindState, this, MaskState);
    FDataState = kept;
}

void TInfoMaterial::ReadFromObject()
{
    // The mesh part's names and the engine's texture state come with the material assignment;
    // until then a slot keeps what it holds.
}

uint32_t TInfoMaterial::MemoryBlock(TMemoryCursor *cursor, int mode, uint32_t options, uint64_t *restoredId)
{
    return InfoFurniture::MemoryBlock(cursor, mode, options, "TInfoMaterial", 5, [this, restoredId](TInfoMemory &m) {
        m.String(FName);
        m.String(FRenderName);
        m.Field(FIndex);
        if (m.Version() >= 1) m.Add(FDataView.Memory(m.Cursor(), m.Mode(), 0));
        if (m.Version() >= 2) m.Add(FDataState.Memory(m.Cursor(), m.Mode(), 0));
        if (m.Version() == 3 || m.Version() == 4) {
            double thickness = Sizes[2];
            m.Field(thickness);
            if (m.Reading()) Sizes[2] = float(thickness);
        }
        if (m.Version() >= 4) m.Raw(Sizes, sizeof Sizes);
        if (m.Version() >= 5) {
            uint64_t id = ID();
            if (m.Identity(id) && m.Reading()) {
                if (restoredId) *restoredId = id;
                else SetID(id);
            }
        }
    });
}

uint32_t TInfoMaterial::Memory(TInfoMaterial *slot, TMemoryCursor *cursor, int mode, uint32_t mask)
{
    uint32_t count = 0;
    if (mask & MaskName) {
        QString name = slot->FName;
        count += MemoryString(cursor, name, mode);
        if (mode & MEMORY_READ) slot->SetMaterial(name);
    }
    if (mask & MaskView) {
        TDataView view = slot->FDataView;
        count += view.Memory(cursor, mode, 0);
        if (mode & MEMORY_READ) slot->SetDataView(view);
    }
    if (mask & MaskState) {
        TDataState state = slot->FDataState;
        count += state.Memory(cursor, mode, 0);
        if (mode & MEMORY_READ) slot->SetDataState(state);
    }
    return count;
}

TInfoMaterial *FindMaterialById(uint32_t low, uint32_t high)
{
    return TInfoMaterial::FindById(uint64_t(high) << 32 | low);
}

TNodeStorageMode &NodeStorageMode()
{
    static TNodeStorageMode mode;
    return mode;
}

TInfoMaterials::~TInfoMaterials() = default;

TInfoMaterial *TInfoMaterials::Get(uint32_t n) const
{
    NK_CHECK_TEXT(n < FMaterials.size(), "Num < FMaterials.size()");
    return FMaterials[n].get();
}

void TInfoMaterials::SetCount(uint32_t n)
{
    FMaterials.clear();
    FMaterials.reserve(n);
    for (uint32_t i = 0; i < n; ++i) FMaterials.push_back(std::make_unique<TInfoMaterial>(this, int32_t(i)));
}

void TInfoMaterials::ReapplyMaterials()
{
    for (const auto &slot : FMaterials) slot->ReapplyMaterial();
}

void TInfoMaterials::ReadFromObject()
{
    for (const auto &slot : FMaterials) slot->ReadFromObject();
}

void TInfoMaterials::ReapplyStates()
{
    for (const auto &slot : FMaterials) slot->ReapplyState();
}

uint32_t TInfoMaterials::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return InfoFurniture::MemoryBlock(cursor, mode, options, "TInfoMaterials", 1, [&](TInfoMemory &m) {
        if (m.Reading()) {
            if (NodeStorageMode().ReadMode == 1) {
                // A block of the memory buffer: skipped whole, the slots stay.
                m.Cursor()->Skip(m.Cursor()->Remaining());
                return;
            }
            int32_t stored = 0;
            m.Field(stored);
            // Each slot needs more than one byte of the block.
            if (stored < 0 || uint32_t(stored) >= SlotCountLimit || uint32_t(stored) > m.Cursor()->Remaining())
                throw NkDamagedData(TranslateText(QStringLiteral("Неверное число материалов")));
            std::vector<std::unique_ptr<TInfoMaterial>> read;
            std::vector<uint64_t> ids(size_t(stored), 0);
            read.reserve(size_t(stored));
            for (int32_t i = 0; i < stored; ++i) {
                read.push_back(std::make_unique<TInfoMaterial>(this));
                m.Add(read.back()->MemoryBlock(m.Cursor(), m.Mode(), 0, &ids[size_t(i)]));
            }
            // The slots replaced go first: an identity brought back may be one of theirs.
            FMaterials = std::move(read);
            for (size_t i = 0; i < ids.size(); ++i)
                if (ids[i] && !TInfoMaterial::FindById(ids[i])) FMaterials[i]->SetID(ids[i]);
            return;
        }
        if (NodeStorageMode().Mode == 1) return;
        int32_t count = int32_t(FMaterials.size());
        m.Field(count);
        for (const auto &slot : FMaterials) m.Add(slot->MemoryBlock(m.Cursor(), m.Mode(), 0));
    });
}
