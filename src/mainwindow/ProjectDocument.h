#pragma once
// The open document: the owner of its model (the scene tree, the information tree over it, the
// anchorings, and the links of everything that listens to the tree, each connected where its
// subsystem is wired) and of the parts that travel in the project file, wired to the
// container: the scene tree (OBJECTS), the view cameras (GLOCAME), the project options (PROJOPT: view layout,
// captions, render modes, room size), the visibility flags (VISIBLE), the order information
// (SALONIN), the program settings (SETTING), the project's render materials (MATERLS), the
// preview picture (PREVIEW) and the drafts (DRAFTS). Parts of later subsystems plug in through
// SetOwner; until then their chunks are kept as read and written again unchanged.
#include "cupboard/CupboardServices.h"
#include "cupboard/PartDefaults.h"
#include "drafts/DraftState.h"
#include "editing/LightShkaf.h"
#include "fittings/FittingNotices.h"
#include "pricing/PriceInfo.h"
#include "project/OrderInfo.h"
#include "project/ProjectFile.h"
#include "project/ProjectPayloads.h"
#include "raytracer/RenderEnvironment.h"

#include "framework/Events/TDPEvent.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CCamera;
class CMyD3DApp;
class CFurnitureTree;
class TInfoFurnitureTree;
namespace Objects { class TAnchorsInfo; }

class TProjectDocument {
public:
    // The scene tree is made over the application's engine; the lamps chunk of its images is
    // the lamps'.
    TProjectDocument(CMyD3DApp &app, const std::array<CCamera *, 4> &cameras);
    TProjectDocument(const TProjectDocument &) = delete;
    // The model goes with the document: the lamps, anchorings, fittings and cabinets of its
    // scene, then the information tree, then the scene tree.
    ~TProjectDocument();
    TProjectDocument &operator=(const TProjectDocument &) = delete;

    CFurnitureTree &DocumentTree() const { return FTree; }
    // The model over the tree, connected where the subsystems are wired: the information tree
    // (made when the process mirrors its scenes), the cabinets, the fittings, the anchorings.
    TInfoFurnitureTree *ConnectInformation();
    void ConnectCabinets();
    void ConnectFittings();
    Objects::TAnchorsInfo &ConnectAnchors();
    Objects::TAnchorsInfo *Anchors() const { return FAnchors.get(); }
    // Keeps a subscription to the tree for as long as the document lives.
    void KeepLink(Events::TLink link) { FLinks.push_back(std::move(link)); }

    Project::TProjectFile File;
    // What the cabinets of this document ask of the catalogue and the user (the catalogue's
    // look-ups filled when the cabinets are connected, the questions by the window).
    TCupboardServices CabinetServices;
    // The defaults of this document's new cabinets and parts (the cabinet data file's record
    // read into them at start), brought with its cabinets' services.
    TCabinetDefaults CabinetPartDefaults;
    // What this document's fittings tell (provided for its scene when the fittings are connected).
    Fittings::TFittingNotices FittingNotices;
    // The lamps of this document's scene (found by its scene through LampsOf while it lives).
    TLamps Lamps;
    Project::TOrderInfo Order;
    // The saved price lines ("PRIINFO."), emptied for a new project.
    Pricing::TPriceInfoLines PriceInfoLines;
    // The drafts ("DRAFTS ."): kept from start-up whether the draft window is shown or not,
    // emptied for a new project and before one is opened.
    Drafts::TDraftState Drafts;
    // Room length, height and width of the new-project settings (whole millimetres).
    std::array<int32_t, 3> RoomSize{5000, 2800, 4000};

    // The view layout 1..12: read for saving, applied when a file sets it.
    std::function<int()> CurrentLayout;
    std::function<void(int)> ApplyLayout;
    // The preview picture (JPEG bytes) of the active view, made when saving; empty: none.
    std::function<QByteArray()> RenderPreview;
    // Around the OBJECTS chunk: told whether the file has an information tree (the information
    // trees are suspended while reading, or new nodes typed as decor without one). The after-hook
    // runs also when reading the chunk fails.
    std::function<void(bool hadInfoTree)> BeforeObjects, AfterObjects;
    // Background and fog (AMBIENT); told after a file's values were read into it.
    TRenderEnvironment Environment;
    std::function<void()> EnvironmentRead;
    // A file without "REGIMS ." opens with the main view's regime 0.
    std::function<void()> NoRegime;

    void SetOwner(const Project::TChunkTag &tag, Project::TPayloadOwner owner) { File.SetOwner(tag, std::move(owner)); }

    // Saves under the name (safe save with ".bak"); deselects everything first. A save of a
    // recovered document under its damaged file's name needs KeepDamagedOriginal first.
    bool Save(const QString &fileName);
    // Reads a project image into the document (the caller cleared it).
    Project::TProjectFile::TLoadResult LoadImage(const QByteArray &image);

    // A document opened from a damaged file remembers that file until it is saved: the first
    // save under that name keeps the damaged original as "<name>.damaged.3di".
    void MarkRecovered(const QString &fileName) { FRecoveredFrom = fileName; }
    const QString &RecoveredFrom() const { return FRecoveredFrom; }
    enum class TSaveOver { Proceed, AskNewName };
    // Before saving under `fileName`: Proceed when that is not the damaged file or its original
    // is now kept beside it; AskNewName when it cannot be kept (a kept original is never
    // replaced).
    TSaveOver KeepDamagedOriginal(const QString &fileName);
    // Empties the parts this document owns and forgets the kept chunks of the last file.
    void Clear();

    // The main window's own payloads from and to the views.
    Project::TViewCameras CaptureCameras() const;
    void ApplyCameras(const Project::TViewCameras &cameras);
    Project::TProjectOptions CaptureOptions() const;
    void ApplyOptions(const Project::TProjectOptions &options);
    // The same payloads at a cursor, which each advances by what it wrote or read:
    // "GLOCAME." (the four view cameras) and "PROJOPT." (layout, captions, render modes and
    // room size; a shorter stored `length` holds fewer of them).
    static constexpr uint32_t ViewCamerasSize() { return Project::TViewCameras::Size(); }
    void WriteViewCameras(InfoFurniture::TMemoryCursor &cursor) const { CaptureCameras().Write(cursor); }
    void ReadViewCameras(InfoFurniture::TMemoryCursor &cursor);
    static constexpr uint32_t ProjectOptionsSize() { return Project::TProjectOptions::Size(); }
    void WriteProjectOptions(InfoFurniture::TMemoryCursor &cursor) const { CaptureOptions().Write(cursor); }
    void ReadProjectOptions(InfoFurniture::TMemoryCursor &cursor, uint32_t length);

    int Layout() const { return CurrentLayout ? CurrentLayout() : FLayout; }

private:
    void WireOwners();

    CMyD3DApp &FApp;
    std::unique_ptr<CFurnitureTree> FOwnedTree;
    CFurnitureTree &FTree;
    std::unique_ptr<Objects::TAnchorsInfo> FAnchors;
    // Declared after what its listeners reach, so the links end first.
    std::vector<Events::TLink> FLinks;
    std::array<CCamera *, 4> FCameras;
    QByteArray FPreview;
    QString FRecoveredFrom;
    int FLayout = 6;
};
