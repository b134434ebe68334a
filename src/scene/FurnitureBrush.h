#pragma once
// The content of a leaf (`CFurnitureBrush`): its multi-part object, the engine mesh built from it
// and the insert flags it was made with.
#include "scene/Shkaf.h"

#include <cstdint>
#include <memory>

class CFurnitureAbout;
class ISceneMesh;
namespace InfoFurniture { class TMemoryCursor; }
namespace SceneImage { class TTextCache; }

class CFurnitureBrush {
public:
    CFurnitureBrush() : pData(std::make_unique<shkaf>()) {}
    explicit CFurnitureBrush(shkaf object) : pData(std::make_unique<shkaf>(std::move(object))) {}
    // The same engine mesh; flags 0.
    CFurnitureBrush(const CFurnitureBrush &other) : pData(std::make_unique<shkaf>(*other.pData)), m_pMesh(other.m_pMesh) {}
    CFurnitureBrush &operator=(const CFurnitureBrush &other);

    // Box and pivot of the description from the engine mesh, else from the first part.
    void UpdateAbout(CFurnitureAbout &about) const;
    // With an engine mesh: the first part's material groups take the mesh groups' names, and
    // the material table is rebuilt from them, keeping the settings of entries of the same name.
    void SyncMaterialTable();

    // The leaf stream: the multi-part object, the flags, the smoothing groups of every part.
    int32_t StreamSize() const;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // options: the OBJECTS options word; its bits 24..31 give the content generation. Names
    // come through `texts` when given (shared over one read).
    void Read(InfoFurniture::TMemoryCursor &cursor, uint32_t options, SceneImage::TTextCache *texts = nullptr);

    std::unique_ptr<shkaf> pData;
    ISceneMesh *m_pMesh = nullptr;  // owned by the engine
    uint32_t m_uFlags = 0;
};
