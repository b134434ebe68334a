#pragma once
// The scene clipboard: the selected objects of a document with the lamps whose markers are
// selected and the side data of objects (visibility and shadow flags, project materials,
// bodies of revolution, information tree) as one byte image, exchanged through the system
// clipboard under the MIME types "NovKraftInfoStream" (the image) and "NovKraftDataStream"
// (its length as int32), so copies travel between running instances of the program.
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <memory>

class CFurnitureTree;
class QMimeData;
class CMyD3DApp;
namespace InfoFurniture { class TMemoryCursor; }

// The side images other subsystems own (the project materials between the visibility and the
// bodies of revolution are the engine's list, read whole and merged once a paste is accepted). Each counts, writes, or reads its image; a read is
// bounded by the cursor and applies only to pasted nodes (tree->HasKeyMapping of a key).
// Empty hooks write the empty image and read an image that must be empty.
struct TClipboardSideImages {
    using THook = std::function<uint32_t(CFurnitureTree *, InfoFurniture::TMemoryCursor *, int mode)>;
    THook BodiesOfRevolution; // int32 total length, int32 count, per body 64 bytes and 32 per point
};
TClipboardSideImages &ClipboardSideImages();

class SceneClipboard {
public:
    static constexpr const char *InfoFormat = "NovKraftInfoStream";
    static constexpr const char *DataFormat = "NovKraftDataStream";

    SceneClipboard(CFurnitureTree *tree, CMyD3DApp *app);

    // The image of the current selection.
    QByteArray CopyImage();
    // Inserts an image as new objects (fresh keys) under one undo group. A damaged or
    // inconsistent image throws NkDamagedData and leaves the scene as it was.
    void PasteImage(const QByteArray &image);

    // The image of the current selection in both formats, ready for the system clipboard
    // (editing/ui/SystemClipboard.h carries it there).
    std::unique_ptr<QMimeData> CopyMimeData();
    // Pastes the scene image of clipboard data; does nothing and gives false when the data
    // holds none. A stated length other than the image's own throws NkDamagedData.
    bool PasteMimeData(const QMimeData *data);

    CFurnitureTree *Tree;
    CMyD3DApp *App;

private:
    // Lamps, visibility, project materials, bodies of revolution and the information tree of a
    // paste whose shape has been checked.
    void ApplySideImages(InfoFurniture::TMemoryCursor &cursor);

public:
    int32_t Size = 0;
    uint32_t Options = 0x13;
};
