// The cabinet's stored blocks: "Мастер-шкаф" wrapping "TCupboard" with its parts, and the
// settings block of every cabinet default.
#include "cupboard/CarcassParts.h"
#include "cupboard/TCupboard.h"
#include "framework/Error.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

using namespace InfoFurniture;

namespace {

// Raised for the whole of a cabinet block, lowered on every way out.
struct TLocks {
    TLocks()
    {
        ++TCupboard::GroupLock;
        ++TCupboard::UngroupLock;
        ++TCupboard::SelectLock;
    }
    ~TLocks()
    {
        --TCupboard::SelectLock;
        --TCupboard::UngroupLock;
        --TCupboard::GroupLock;
    }
};
}

int32_t TCupboard::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    TLocks locks;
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
    TCupboard *cupboard = nullptr;
    std::unique_ptr<TCupboard> made;
    if (mode & MEMORY_READ) {
        made = std::make_unique<TCupboard>(Tree);
        cupboard = made.get();
    } else {
        for (TCupboard *c : Cupboards())
            if (c->FGroupID == Key && c->FTree == Tree) {
                cupboard = c;
                break;
            }
        if (!cupboard) return 0;
    }
    try {
        const uint32_t n = MemoryBlock(cursor, mode, options, "TCupboard::TBlockMemoryCupboard", 0, [&](TInfoMemory &m) {
            m.Add(static_cast<uint32_t>(cupboard->Serialize(m.Cursor(), m.Mode(), m.Options())));
        });
        made.release();
        return n;
    } catch (...) {
        // A block that fails leaves no cabinet behind; the nodes it found stay in the tree.
        ++TDependPanel::DeletingCount;
        ++TDependPanel::KeepNodesCount;
        made.reset();
        --TDependPanel::KeepNodesCount;
        --TDependPanel::DeletingCount;
        throw;
    }
}

int32_t TCupboard::TSettings::Serialize(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return static_cast<int32_t>(MemoryBlock(cursor, mode, options, "TCupboard::TSettings", 0, [&](TInfoMemory &m) {
        m.Field(X);
        m.Field(Y);
        m.Field(Z);
        TDependPanel::TSettings *first[] = {
            &TDependPanel::BaseSettings(),     &TCoverPanel::ClassSettings(),    &TSideLeftPanel::ClassSettings(),
            &TSideRightPanel::ClassSettings(), &TBottomPanel::ClassSettings(),   &TBackPanel::ClassSettings(),
            &TSoclePanel::ClassSettings(),     &TSideBarPanel::ClassSettings(),  &TSlatBackPanel::ClassSettings(),
            &TSlatFrontPanel::ClassSettings()};
        for (TDependPanel::TSettings *s : first) m.Add(s->Serialize(m.Cursor(), m.Mode(), m.Options()));
        const auto &interior = Interior().Settings;
        NK_CHECK_TEXT(interior.size() == 5, "Interior().Settings.size() == 5");
        for (TDependPanel::TSettings *s : interior) m.Add(s->Serialize(m.Cursor(), m.Mode(), m.Options()));
        m.Add(TLegsPanel::ClassSettings().Serialize(m.Cursor(), m.Mode(), m.Options()));
    }));
}
