// Fuzz entry of the cabinet block "Мастер-шкаф" with its interior: read over the nodes of the
// same cabinet built afresh (its parts' nodes stay, the cabinet goes). A read either makes a
// cabinet or keeps the bytes with the node; either way the node writes again as counted.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include "SceneTestUtil.h"
#include "cupboard/CupboardBuilder.h"
#include "cupboard/CupboardServices.h"
#include "cupboard/Interior/Fronts.h"
#include "cupboard/Interior/Interior.h"
#include "cupboard/Interior/Sections.h"
#include "cupboard/TCupboard.h"
#include "framework/Serialization/InfoMemory.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"

#include <cstdint>
#include <cstring>

using InfoFurniture::TMemoryCursor;

namespace Fuzz {

namespace {
struct TCupboardScene {
    FakeEngine Engine;
    CFurnitureTree Tree{&Engine};
    TInfoFurnitureTree *Info = nullptr;
    int32_t Key = -1;
    TCupboardServices Services;
    Events::TLink ServicesLink;
    TCupboardScene()
    {
        static const bool ready = [] {
            InfoFurniture::EnableInfoTrees();
            return true;
        }();
        (void)ready;
        Services.PlateThickness = [](const QString &) -> std::optional<double> { return 0.016; };
        ServicesLink = ProvideCupboardServices(Tree, Services);
        InfoFurniture::CreateInfoTree(&Tree);
        Info = InfoFurniture::FindInfoTree(&Tree);
        // A partition with a shelf beside it and a door on either side.
        TCupboard *c = TCupboardBuilder(Info).Build([](TCupboard *c) {
            TSectionCupboard *root = Interior::RootSection(c);
            root->AddBorder(true, 0.3);
            root->FChilds[1]->AddSheet(0.25);
            auto *fronts = static_cast<TFrontPanels *>(c->FPanels[TCupboard::Fronts]);
            fronts->AddFront(root->FChilds[0]);
            fronts->AddFront(root->FChilds[1]);
        });
        Key = c->FGroupID;
    }
    ~TCupboardScene()
    {
        while (!TCupboard::Cupboards().empty()) TCupboard::DeleteCupboard(TCupboard::Cupboards().back(), true);
        TCupboard::Block().Node = nullptr;
    }
    uint32_t Block(TMemoryCursor *cursor, int mode)
    {
        TCupboard::TBlockMemoryCupboard &block = TCupboard::Block();
        block.Tree = Info;
        block.Key = Key;
        block.Node = Info->FindNode(Key);
        return block.Memory(cursor, mode, 0);
    }
};
}

QByteArray CupboardSeed()
{
    TCupboardScene scene;
    QByteArray bytes(qsizetype(scene.Block(nullptr, InfoFurniture::MEMORY_COUNT)), '\0');
    TMemoryCursor cursor = TMemoryCursor::ForWrite(bytes);
    scene.Block(&cursor, InfoFurniture::MEMORY_WRITE);
    return bytes;
}

namespace {
QByteArray TreeImage(CFurnitureTree &tree)
{
    QByteArray out(InfoFurniture::InfoTreeStreamSize(&tree, 0), '\0');
    TMemoryCursor writer = TMemoryCursor::ForWrite(out);
    InfoFurniture::InfoTreeWrite(&tree, writer, 0);
    if (!writer.AtEnd()) Finding("an information tree writes other than it counts");
    return out;
}
}

QByteArray CupboardTreeSeed()
{
    TCupboardScene scene;
    const auto links = TCupboard::ConnectCupboards(&scene.Tree);
    const std::vector<Events::TLink> infoLinks = TCupboard::JoinInfoTree(*scene.Info);
    return TreeImage(scene.Tree);
}

QByteArray CupboardTreeRefusedSeed()
{
    // One node more than the image holds: every node is read, the cabinet's among them, and
    // then the image is refused.
    QByteArray image = CupboardTreeSeed();
    const QByteArray name("\nTInfoFurnitureTree\n");
    const qsizetype at = image.indexOf(name);
    if (at < 0) return image;
    const qsizetype countAt = at + name.size() + 1 + 12;
    uint32_t count = 0;
    std::memcpy(&count, image.constData() + countAt, 4);
    ++count;
    std::memcpy(image.data() + countAt, &count, 4);
    return image;
}

void CupboardTree(const uint8_t *data, std::size_t size)
{
    TCupboardScene scene;
    const auto links = TCupboard::ConnectCupboards(&scene.Tree);
    const std::vector<Events::TLink> infoLinks = TCupboard::JoinInfoTree(*scene.Info);
    // The project's opening: the scene's nodes stay, the tree and its cabinets go first.
    TCupboard::DeleteCupboardsOfTree(&scene.Tree);
    InfoFurniture::ClearInfoTree(&scene.Tree);
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    // Keys as in the cabinet block's target: counted from the stored cabinet's group key.
    const QByteArray name("\nTCupboard\n");
    if (const qsizetype at = image.indexOf(name); at >= 0 && image.size() >= at + name.size() + 1 + 12 + 4) {
        int32_t stored = 0;
        std::memcpy(&stored, image.constData() + at + name.size() + 1 + 12, 4);
        const int64_t shift = int64_t(scene.Key) - stored;
        scene.Tree.OnTranslateKey = [shift](uint32_t key) -> int32_t {
            const int64_t moved = int64_t(key) + shift;
            return moved >= 0 && moved <= INT32_MAX ? int32_t(moved) : -1;
        };
    }
    bool read = false;
    Refusable([&] {
        TMemoryCursor cursor = TMemoryCursor::ForRead(image);
        InfoFurniture::InfoTreeRead(&scene.Tree, cursor, 0);
        read = true;
    });
    if (!read)
        for (TCupboard *c : TCupboard::Cupboards())
            if (c->FTree == scene.Info) Finding("a refused information tree left a cabinet behind");
    // A pick of every node, as the views make it, then the tree saved.
    for (CFurnitureNode *n = scene.Tree.GetFirst(); n; n = n->GetNext()) Refusable([&] { TCupboard::SelectByNode(&scene.Tree, n); });
    Refusable([&] { TCupboard::SelectByNode(&scene.Tree, nullptr); });
    Refusable([&] { TreeImage(scene.Tree); });
}

void CupboardBlock(const uint8_t *data, std::size_t size)
{
    TCupboardScene scene;
    while (!TCupboard::Cupboards().empty()) TCupboard::DeleteCupboard(TCupboard::Cupboards().back(), true);
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    // Node keys come from one counter of the process: the stored ones are taken as counted from
    // the stored group key (after the two block headers), which is this scene's group.
    constexpr qsizetype keyAt = 50 + 28;
    if (image.size() >= keyAt + 4) {
        int32_t stored = 0;
        std::memcpy(&stored, image.constData() + keyAt, 4);
        const int64_t shift = int64_t(scene.Key) - stored;
        scene.Tree.OnTranslateKey = [shift](uint32_t key) -> int32_t {
            const int64_t moved = int64_t(key) + shift;
            return moved >= 0 && moved <= INT32_MAX ? int32_t(moved) : -1;
        };
    }
    Refusable([&] {
        TMemoryCursor cursor = TMemoryCursor::ForRead(image);
        scene.Block(&cursor, InfoFurniture::MEMORY_READ);
    });
    Refusable([&] {
        QByteArray out(qsizetype(scene.Block(nullptr, InfoFurniture::MEMORY_COUNT)), '\0');
        TMemoryCursor writer = TMemoryCursor::ForWrite(out);
        scene.Block(&writer, InfoFurniture::MEMORY_WRITE);
        if (!writer.AtEnd()) Finding("a cabinet block writes other than it counts");
    });
    // What was read goes again after a read: dissolved into its boards.
    Refusable([&] { TCupboard::AfterInfoTreeRead(scene.Info); });
}

}
