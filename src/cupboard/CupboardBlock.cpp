// The cabinet's stored blocks: "Мастер-шкаф" wrapping "TCupboard" with its parts, and the
// settings block of every cabinet default.
#include "cupboard/CarcassParts.h"
#include "cupboard/PartDefaults.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/TCupboard.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <cmath>
#include <optional>

using namespace InfoFurniture;

namespace {

// The defaults follow the user's edits only: a cabinet made by a read sets its parts through
// the same setters an edit uses, so whatever they wrote into the scene's defaults is put back
// after it (in a scene without them the setters write the cabinet's own set, seen by no other).
class TDefaultsKept {
public:
    TDefaultsKept(TCabinetDefaults &defaults, const TCabinetInterior &interior) : FDefaults(defaults), FSizes(defaults.Sizes)
    {
        for (TDependPanel::TSettings *s : defaults.PartSettings(interior)) {
            QByteArray bytes(static_cast<qsizetype>(s->Serialize(nullptr, MEMORY_COUNT, 0)), '\0');
            TMemoryCursor out = TMemoryCursor::ForWrite(bytes);
            s->Serialize(&out, MEMORY_WRITE, 0);
            FImages.push_back({s, std::move(bytes)});
        }
    }
    ~TDefaultsKept()
    {
        FDefaults.Sizes = FSizes;
        for (auto &[settings, bytes] : FImages) {
            TMemoryCursor in = TMemoryCursor::ForRead(bytes);
            try {
                settings->Serialize(&in, MEMORY_READ, 0);
            } catch (const NkError &) {
                // What was written a moment ago reads back; nothing to put back otherwise.
            }
        }
    }
    TDefaultsKept(const TDefaultsKept &) = delete;
    TDefaultsKept &operator=(const TDefaultsKept &) = delete;

private:
    TCabinetDefaults &FDefaults;
    TCupboard::TSettings FSizes;
    std::vector<std::pair<TDependPanel::TSettings *, QByteArray>> FImages;
};
}

int32_t TCupboard::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const TOwnNodeMoves locks(this, true);
    TDependPanel::ClearRenumbering();
    const bool reading = (mode & MEMORY_READ) != 0;
    int32_t count = dCountStaticPanel;
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TCupboard", BlockVersion, [&](TInfoMemory &m) {
        const uint32_t partOptions = m.Options();
        FJustRead = reading;
        FNeedsUpdate = m.Version() <= 2;
        for (int i = 0; i < dCountStaticPanel; ++i) FPanels[i]->BeforeSerialize(mode);
        int32_t key = FGroupID;
        m.Field(key);
        m.Callback(&TCupboard::SizesMemory, &FSizes, TDependPanel::DimensionsMask);
        m.Field(count);
        NK_CHECK_TEXT(count <= dCountStaticPanel, "CtSize <= dCountStaticPanel");
        if (count < 0) throw NkDamagedData(QStringLiteral("CtSize >= 0"));
        for (int i = 0; i < count; ++i) m.Add(FPanels[i]->Serialize(m.Cursor(), m.Mode(), partOptions));
        if (reading) key = static_cast<int32_t>(FTree->SceneTree()->TranslateKey(static_cast<uint32_t>(key)));
        FGroupID = key;
        FNode = FTree->FindNode(key);
        NK_CHECK_TEXT(FNode, "FNode");
        AttachPartNode(FNode, nullptr);
        if (m.Version() >= 1) {
            uint8_t undo = UndoRedo::IsUndoBusy() ? 1 : 0;
            m.Field(undo);
            if (undo) m.Field(FId);
        }
        if (m.Version() >= 2) {
            uint8_t corner = FIsAngle;
            m.Field(corner);
            FIsAngle = corner != 0;
            m.Field(FAngle);
            m.Field(FSizeAngle);
            // Stored values stand as they are, but a non-finite one is no angle or width at all.
            if (reading && !std::isfinite(FAngle)) SetAngle(FAngle);
            if (reading && !std::isfinite(FSizeAngle)) SetSizeAngle(FSizeAngle);
        }
        if (m.Version() >= 4) {
            m.Field(FExtraFlags);
            m.Field(FBindSides);
        } else if (reading) {
            FExtraFlags = 0;
            FBindSides = 0;
        }
        for (int i = 0; i < count; ++i) FPanels[i]->AfterSerialize(mode);
    }));
}

TCupboard::TBlockMemoryCupboard::TBlockMemoryCupboard() : TInfoNodeSubBlock(QStringLiteral("Мастер-шкаф")) {}

TCupboard::TBlockMemoryCupboard &TCupboard::Block()
{
    static TBlockMemoryCupboard block;
    return block;
}

uint32_t TCupboard::TBlockMemoryCupboard::Memory(TMemoryCursor *cursor, int mode, uint32_t)
{
    uint32_t options = WrapperOptions;
    if (!(mode & MEMORY_READ)) {
        TCupboard *cupboard = nullptr;
        for (TCupboard *c : Cupboards())
            if (c->FGroupID == Key && c->FTree == Tree) {
                cupboard = c;
                break;
            }
        // No cabinet, no block: a refused one is not written back to fail again.
        if (!cupboard) return 0;
        return MemoryBlock(cursor, mode, options, "TCupboard::TBlockMemoryCupboard", 0, [&](TInfoMemory &m) {
            m.Add(static_cast<uint32_t>(cupboard->Serialize(m.Cursor(), m.Mode(), m.Options())));
        });
    }
    // The bytes are kept only when the block fails; the read leaves them as they are.
    unsigned char *start = cursor->Pos();
    const std::size_t remaining = cursor->Remaining();
    std::unique_ptr<TCupboard> made;
    std::optional<TDefaultsKept> defaults;
    if (TCabinetDefaults *provided = ProvidedCabinetDefaults(Tree)) defaults.emplace(*provided, CabinetInterior(Tree));
    try {
        made = std::make_unique<TCupboard>(Tree);
        TCupboard *cupboard = made.get();
        const uint32_t n = MemoryBlock(cursor, mode, options, "TCupboard::TBlockMemoryCupboard", 0, [&](TInfoMemory &m) {
            m.Add(static_cast<uint32_t>(cupboard->Serialize(m.Cursor(), m.Mode(), m.Options())));
        });
        made.release();
        return n;
    } catch (const NkError &e) {
        // A block that fails leaves no cabinet behind; the nodes it found stay in the tree.
        TCupboard::Free(made.release(), TPartRemoval::KeepAll);
        if (!Node || !Tree) throw;
        NameRefusal(TranslateText(QStringLiteral("Шкаф узла с ключом %1 не прочитан: ")).arg(Node->GetKey()) + e.Message());
        cursor->SetPos(start + remaining);
        return static_cast<uint32_t>(remaining);
    }
}

std::vector<TDependPanel::TSettings *> TCabinetDefaults::PartSettings(const TCabinetInterior &interior)
{
    std::vector<TDependPanel::TSettings *> all = {&Base,   &Cover,   &SideLeft, &SideRight, &Bottom,
                                                  &Back,   &Plinth,  &SideBar,  &SlatBack,  &SlatFront};
    const std::vector<TDependPanel::TSettings *> given = interior.Settings ? interior.Settings(*this) : std::vector<TDependPanel::TSettings *>();
    all.insert(all.end(), given.begin(), given.end());
    all.push_back(&Legs);
    return all;
}

int32_t TCabinetDefaults::Serialize(TMemoryCursor *cursor, int mode, uint32_t options, const TCabinetInterior &interior)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TCupboard::TSettings", 0, [&](TInfoMemory &m) {
        m.Field(Sizes.X);
        m.Field(Sizes.Y);
        m.Field(Sizes.Z);
        const std::vector<TDependPanel::TSettings *> all = PartSettings(interior);
        NK_CHECK_TEXT(all.size() == 16, "interior.Settings.size() == 5");
        for (TDependPanel::TSettings *s : all) m.Add(s->Serialize(m.Cursor(), m.Mode(), m.Options()));
    }));
}
