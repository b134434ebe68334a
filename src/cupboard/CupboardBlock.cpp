// The cabinet's stored blocks: "Мастер-шкаф" wrapping "TCupboard" with its parts, and the
// settings block of every cabinet default.
#include "cupboard/CarcassParts.h"
#include "cupboard/TCupboard.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureTree.h"

#include <cmath>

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
    const uint64_t node = Node ? Node->ID() : 0;
    if (!(mode & MEMORY_READ)) {
        TCupboard *cupboard = nullptr;
        for (TCupboard *c : Cupboards())
            if (c->FGroupID == Key && c->FTree == Tree) {
                cupboard = c;
                break;
            }
        if (!cupboard) {
            // Bytes a read could not take go back as they came.
            const auto kept = FKept.find(node);
            if (kept == FKept.end() || !Node) return 0;
            if (mode & MEMORY_WRITE) cursor->Put(kept->second.constData(), static_cast<std::size_t>(kept->second.size()));
            return static_cast<uint32_t>(kept->second.size());
        }
        return MemoryBlock(cursor, mode, options, "TCupboard::TBlockMemoryCupboard", 0, [&](TInfoMemory &m) {
            m.Add(static_cast<uint32_t>(cupboard->Serialize(m.Cursor(), m.Mode(), m.Options())));
        });
    }
    // The bytes are kept only when the block fails; the read leaves them as they are.
    unsigned char *start = cursor->Pos();
    const std::size_t remaining = cursor->Remaining();
    std::unique_ptr<TCupboard> made;
    try {
        made = std::make_unique<TCupboard>(Tree);
        TCupboard *cupboard = made.get();
        const uint32_t n = MemoryBlock(cursor, mode, options, "TCupboard::TBlockMemoryCupboard", 0, [&](TInfoMemory &m) {
            m.Add(static_cast<uint32_t>(cupboard->Serialize(m.Cursor(), m.Mode(), m.Options())));
        });
        made.release();
        FKept.erase(node);
        return n;
    } catch (const NkError &e) {
        // A block that fails leaves no cabinet behind; the nodes it found stay in the tree.
        ++TDependPanel::DeletingCount;
        ++TDependPanel::KeepNodesCount;
        made.reset();
        --TDependPanel::KeepNodesCount;
        --TDependPanel::DeletingCount;
        if (!Node || !Tree) throw;
        FKept[node] = QByteArray(reinterpret_cast<const char *>(start), static_cast<qsizetype>(remaining));
        Tree->AddReadProblem(TranslateText(QStringLiteral("Шкаф узла с ключом %1 не прочитан: ")).arg(Node->GetKey()) + e.Message());
        cursor->SetPos(start + remaining);
        return static_cast<uint32_t>(remaining);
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
