/*
 * Keeps one open project together: the scene tree, the lamps, the view cameras and options, the
 * order data and the drafts. WireOwners ties the tags of the project file to functions that write
 * and read those parts, so File drives a save or a load and this class supplies the content. The
 * constructor wires this up, the Connect methods add the optional services and keep their event
 * links, and the destructor takes everything down in a fixed order. Save also prepares the preview
 * picture that the file writer then picks up.
 */
#include "mainwindow/ProjectDocument.h"

#include "cupboard/Interior/Interior.h"
#include "cupboard/TCupboard.h"
#include "editing/LightShkaf.h"
#include "fittings/MasterFurniture.h"
#include "fittings/PatternFurniture.h"
#include "infotree/InfoNode.h"
#include "objects/Anchors.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/NodeMaterials.h"
#include "engine/ProjectMaterials.h"
#include "framework/Error.h"
#include "framework/Settings.h"
#include "framework/Translate.h"
#include "infotree/InfoRegistry.h"
#include "infotree/PanelAnalysis.h"
#include "mainwindow/DocumentInfoTree.h"
#include "mainwindow/VisibilityFlags.h"
#include "regimes/NodeRegime.h"
#include "regimes/ViewRegime.h"
#include "viewtools/Layouts.h"
#include "scene/FurnitureTree.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDocument, "nk3d.document")

using InfoFurniture::TMemoryCursor;
using namespace Project;

namespace {
// The objects image is written with the options word 1 (with content).
constexpr uint32_t ObjectsWriteOptions = 1;

D3DVECTOR Vec(const float (&v)[3]) { return {v[0], v[1], v[2]}; }
void Store(float (&out)[3], const D3DVECTOR &v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// Runs the after-hook also when the objects reader throws.
class TObjectsBracket {
public:
    // The flag is taken once and handed to both hooks, so they agree even if the read changes
    // whether there is an information tree. If BeforeObjects throws, the bracket was never built
    // and AfterObjects does not run.
    TObjectsBracket(const TProjectDocument &doc, bool hadInfoTree) : FDoc(doc), FHad(hadInfoTree)
    {
        if (FDoc.BeforeObjects) FDoc.BeforeObjects(FHad);
    }
    // This may run while an exception is passing through, and a destructor is noexcept by default,
    // so AfterObjects must not throw.
    ~TObjectsBracket()
    {
        if (FDoc.AfterObjects) FDoc.AfterObjects(FHad);
    }
    TObjectsBracket(const TObjectsBracket &) = delete;
    TObjectsBracket &operator=(const TObjectsBracket &) = delete;

private:
    const TProjectDocument &FDoc;
    bool FHad;
};
}

// FTree refers to the tree FOwnedTree owns. Members are initialised in the order the class
// declares them, so FOwnedTree has to be declared before FTree.
TProjectDocument::TProjectDocument(CMyD3DApp &app, const std::array<CCamera *, 4> &cameras)
    : FApp(app), FOwnedTree(std::make_unique<CFurnitureTree>(&app)), FTree(*FOwnedTree), FCameras(cameras)
{
    Order.Clear();
    CabinetServices.Defaults = &CabinetPartDefaults;
    WireOwners();
    // Lamps travel with their markers' node images (undo, the planner's buffers) and light first.
    for (Events::TLink &link : InstallLampHooks(Lamps, &app, &FTree)) KeepLink(std::move(link));
}

// The order matters: whatever refers to the scene or the information tree goes first, and the
// scene tree itself goes last.
TProjectDocument::~TProjectDocument()
{
    Lamps.Clear();
    FAnchors.reset();
    // The fittings and patterns of this document go before its scene.
    if (TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(&FTree)) {
        // The loop walks a copy of the list, so it stays valid if a delete takes the pattern out
        // of the original. Only patterns of this document's information tree go; those of another
        // open document stay. The masters below are handled the same way.
        for (TAPatternFurniture *p : std::vector(TAPatternFurniture::Patterns()))
            if (p->FTree == info) delete p;
        for (TMasterFurniture *m : std::vector(TMasterFurniture::Masters()))
            if (m->FTree == info) {
                m->ForgetNode();
                delete m;
            }
    }
    FLinks.clear();
    // A living cabinet holds nodes of the information tree: it goes before them.
    TCupboard::DeleteCupboardsOfTree(&FTree);
    // The information tree is found by the scene tree's address, so it is deleted while that tree
    // still exists.
    InfoFurniture::DeleteInfoTree(&FTree);
    FOwnedTree.reset();
}

// Returns null, with nothing joined, when no information tree could be had.
TInfoFurnitureTree *TProjectDocument::ConnectInformation()
{
    TInfoFurnitureTree *info = InfoFurniture::CreateInfoTree(&FTree);
    if (info)
        for (Events::TLink &link : JoinDocumentInfoTree(*info)) KeepLink(std::move(link));
    return info;
}

void TProjectDocument::ConnectCabinets()
{
    for (Events::TLink &link : Cupboard::ConnectCupboards(&FTree, CabinetServices)) KeepLink(std::move(link));
}

void TProjectDocument::ConnectFittings()
{
    TMasterFurniture::RegisterBlocks();
    KeepLink(Fittings::ProvideFittingNotices(FTree, FittingNotices));
    for (Events::TLink &link : TMasterFurniture::ListenTo(FTree)) KeepLink(std::move(link));
    // A node the tree placed itself (an opened door shown closed for a write) takes its fittings.
    KeepLink(FTree.Notices().NodePlaced.Subscribe([](CFurnitureTree &, CFurnitureNode &node) {
        if (TInfoFurnitureNode *info = node.GetInfoNode()) TMasterFurniture::UpdateOnNode(info, true);
    }));
}

// The first call creates and connects the anchors; later calls return the same object, so they are
// not connected twice. The destructor frees it, so the reference must not outlive the document.
Objects::TAnchorsInfo &TProjectDocument::ConnectAnchors()
{
    if (!FAnchors) {
        FAnchors = std::make_unique<Objects::TAnchorsInfo>(&FTree);
        FAnchors->Connect();
    }
    return *FAnchors;
}

// Each SetOwner call gives a tag its writer first and its reader second. The functions capturing
// `this` use the members in place, so the document must stay at one address while File can call
// them.
void TProjectDocument::WireOwners()
{
    File.OnBeforeRead = [this](bool, bool hadRegime) {
        // The regime is reset before NoRegime is called, so the hook already finds it at none.
        if (!hadRegime) Regime::SetRegime(&FApp, Regime::RegimeNone);
        if (!hadRegime && NoRegime) NoRegime();
    };
    SetOwner(TAG_REGIMS, {[this](TMemoryCursor &c) { Regime::MemoryRegime(&FApp, &c, InfoFurniture::MEMORY_WRITE, 0); },
                          [this](TMemoryCursor &c, uint32_t, int16_t) { Regime::MemoryRegime(&FApp, &c, InfoFurniture::MEMORY_READ, 0); }});
    // The bytes are the ones Save has just put into FPreview. There is no reader: a load does not
    // bring the picture back into the document.
    SetOwner(TAG_PREVIEW, {[this](TMemoryCursor &c) { c.Put(FPreview.constData(), size_t(FPreview.size())); },
                           {}});
    SetOwner(TAG_SALONIN, {[this](TMemoryCursor &c) { Order.Write(c); },
                           [this](TMemoryCursor &c, uint32_t, int16_t) { Order.Read(c); }});
    SetOwner(TAG_PRIINFO, {[this](TMemoryCursor &c) { PriceInfoLines.SavePriceInfo(c); },
                           [this](TMemoryCursor &c, uint32_t, int16_t) { PriceInfoLines.LoadPriceInfo(c); }});
    SetOwner(TAG_DRAFTS, {[this](TMemoryCursor &c) { Drafts.Write(c); },
                          [this](TMemoryCursor &c, uint32_t length, int16_t) { Drafts.Read(c, length, nullptr); }});
    SetOwner(TAG_SETTING, {[](TMemoryCursor &c) { Settings::MemorySettings(&c, InfoFurniture::MEMORY_WRITE, 0); },
                           [](TMemoryCursor &c, uint32_t, int16_t) { Settings::MemorySettings(&c, InfoFurniture::MEMORY_READ, 0); }});
    SetOwner(TAG_OBJECTS, {[this](TMemoryCursor &c) { FTree.WriteObjects(c, ObjectsWriteOptions); },
                           [this](TMemoryCursor &c, uint32_t, int16_t version) {
                               // The bracket has to be a named local: it then lasts until
                               // ReadObjects returns or throws, and the hooks enclose the whole
                               // read.
                               TObjectsBracket bracket(*this, File.HadInfoTree());
                               FTree.ReadObjects(c, 0, uint16_t(version), File.ReadingDamaged());
                           }});
    // The lamps, read after the objects whose marker nodes they bind to.
    SetOwner(TAG_LGHTSRC, {[this](TMemoryCursor &c) { WriteLights(c, &Lamps, false); },
                           [this](TMemoryCursor &c, uint32_t, int16_t) { ReadLights(c, &Lamps, &FApp, &FTree); }});
    SetOwner(TAG_GLOCAME, {[this](TMemoryCursor &c) { WriteViewCameras(c); },
                           [this](TMemoryCursor &c, uint32_t, int16_t) { ReadViewCameras(c); }});
    SetOwner(TAG_AMBIENT, {[this](TMemoryCursor &c) { Environment.Write(c); },
                           [this](TMemoryCursor &c, uint32_t length, int16_t) {
                               // The hook comes after the read, so it sees the new values.
                               Environment.Read(c, length);
                               if (EnvironmentRead) EnvironmentRead();
                           }});
    // The project's render materials follow the objects, which were read with the list as it
    // stood: every object takes the list read.
    SetOwner(TAG_MATERLS, {[](TMemoryCursor &c) { WriteProjectMaterials(c); },
                           [this](TMemoryCursor &c, uint32_t, int16_t) {
                               ReadProjectMaterials(c);
                               for (CFurnitureNode *n = FTree.GetFirst(); n; n = n->GetNext()) RefreshNodeFromSceneMaterials(FApp, n);
                           }});
    SetOwner(TAG_VISIBLE, {[this](TMemoryCursor &c) { VisibilityFlags::Write(FApp, FTree, c); },
                           [this](TMemoryCursor &c, uint32_t, int16_t) { VisibilityFlags::Read(FApp, FTree, c); }});
    SetOwner(TAG_PROJOPT, {[this](TMemoryCursor &c) { WriteProjectOptions(c); },
                           [this](TMemoryCursor &c, uint32_t length, int16_t) { ReadProjectOptions(c, length); }});
}

// The records are read into a local first and applied afterwards, so a read that throws leaves the
// cameras as they were. ReadProjectOptions works the same way.
void TProjectDocument::ReadViewCameras(TMemoryCursor &cursor)
{
    TViewCameras cameras;
    cameras.Read(cursor);
    ApplyCameras(cameras);
}

void TProjectDocument::ReadProjectOptions(TMemoryCursor &cursor, uint32_t length)
{
    TProjectOptions options;
    options.Read(cursor, length);
    ApplyOptions(options);
}

TViewCameras TProjectDocument::CaptureCameras() const
{
    TViewCameras out;
    for (size_t i = 0; i < 4; ++i) {
        // The view's present camera comes first, then the one given to the constructor. With
        // neither, the record keeps its initial values, and its place among the four is still
        // held.
        const CCamera *camera = FApp.GetViewCamera(uint32_t(i));
        if (!camera) camera = FCameras[i];
        if (!camera) continue;
        TViewCameraRecord &r = out.Views[i];
        Store(r.Eye, camera->m_vEye);
        Store(r.Target, camera->m_vTarget);
        Store(r.Up, camera->m_vUp);
        r.FieldOfView = camera->m_fFOV;
        r.Kind = camera->m_iProjection;
    }
    return out;
}

void TProjectDocument::ApplyCameras(const TViewCameras &cameras)
{
    // Views are selected one after another below, so the active one is remembered here and
    // selected again at the end.
    const int32_t active = FApp.ActiveView;
    for (uint32_t i = 0; i < 4; ++i) {
        CCamera *camera = FApp.GetViewCamera(i);
        if (!camera) continue;
        FApp.SelectView(i);
        const RECT r = FApp.Views[i].Rect;
        const TViewCameraRecord &rec = cameras.Views[i];
        camera->SetLookAt(Vec(rec.Eye), Vec(rec.Target), Vec(rec.Up));
        // The aspect is height over width: a view of 800 by 600 gives 0.75. A view without width
        // gives 1, which avoids a division by zero.
        const float aspect = r.Width() > 0 ? float(r.Height()) / float(r.Width()) : 1.0f;
        // The last two arguments are fixed here and not part of the record, so a project file
        // cannot change them.
        camera->BuildProjection(rec.Kind, rec.FieldOfView, aspect, 0.1f, 1000.0f);
    }
    FApp.SelectView(uint32_t(active));
}

// The counterpart of ApplyOptions: a field added to one has to be handled in the other, or it is
// lost between saving and loading.
TProjectOptions TProjectDocument::CaptureOptions() const
{
    TProjectOptions out;
    out.Layout = Layout();
    for (uint32_t i = 0; i < 4; ++i) {
        out.Captions[i] = FApp.GetViewName(i);
        out.RenderModes[i] = FApp.GetViewRenderMode(i);
    }
    out.RoomSize = RoomSize;
    return out;
}

void TProjectDocument::ApplyOptions(const TProjectOptions &options)
{
    // A stored number outside the twelve layouts gives the single view.
    FLayout = ViewTools::StoredLayout(options.Layout);
    // The hook gets the checked layout, not the number from the file.
    if (ApplyLayout) ApplyLayout(FLayout);
    for (uint32_t i = 0; i < 4; ++i) {
        const QString &caption = options.Captions[i];
        // Captions recognised as the Russian ones are translated for display; others are set
        // exactly as stored.
        FApp.SetViewName(i, TProjectOptions::IsRussianCaption(caption) ? TranslateText(caption) : caption);
        // Options read without render modes leave the views' present modes alone; RoomSize below
        // follows the same rule.
        if (options.HasRenderModes) FApp.SetViewRenderMode(i, options.RenderModes[i]);
    }
    if (options.HasRoomSize) RoomSize = options.RoomSize;
}

// The picture must be ready before File.Save, because the preview's writer takes it from FPreview
// during that call.
bool TProjectDocument::Save(const QString &fileName)
{
    FTree.DeselectAll();
    FPreview.clear();
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(&FTree);
    if (info) info->HideSharedEdges();
    if (RenderPreview) {
        try {
            FPreview = RenderPreview();
        } catch (const std::exception &e) {
            // A missing preview never stops a save: the chunk is written empty.
            qCWarning(lcDocument) << "no preview picture:" << e.what();
            FPreview.clear();
        }
    }
    // Placed after the catch, so the edges are shown again even when the picture failed with a
    // caught exception.
    if (info) info->ShowOutlineEdges();
    bool saved = false;
    {
        // The file keeps the products, not the 2D planner's outlines drawn in their place.
        const Regime::TWholeProducts whole(info);
        // `whole` lasts just for this call; its scope ends before the rest of the method runs.
        saved = File.Save(fileName);
    }
    FPreview.clear();
    // Saved elsewhere, the document no longer stands for the damaged file.
    if (saved && !FRecoveredFrom.isEmpty() && QFileInfo(fileName) != QFileInfo(FRecoveredFrom)) FRecoveredFrom.clear();
    return saved;
}

// Save does not call this itself, so a caller about to write over `fileName` asks here first.
// Proceed means the name may be written; AskNewName means the damaged original would be lost.
TProjectDocument::TSaveOver TProjectDocument::KeepDamagedOriginal(const QString &fileName)
{
    if (FRecoveredFrom.isEmpty() || QFileInfo(fileName) != QFileInfo(FRecoveredFrom)) return TSaveOver::Proceed;
    // The damaged file is gone from the disk, so there is nothing left to keep.
    if (!QFileInfo::exists(fileName)) {
        FRecoveredFrom.clear();
        return TSaveOver::Proceed;
    }
    const QString kept = DamagedOriginalName(fileName);
    QString error;
    // An existing file under the kept name is not replaced: the test stops there without copying,
    // and `error` stays empty in the log.
    if (QFileInfo::exists(kept) || !File.Writer.KeepCopy(fileName, kept, &error)) {
        qCWarning(lcDocument) << "damaged original not kept as" << kept << error;
        return TSaveOver::AskNewName;
    }
    // Cleared only once the copy exists, so later saves to this name proceed without another copy.
    // After a failure the mark stays and the next attempt is checked again.
    FRecoveredFrom.clear();
    return TSaveOver::Proceed;
}

TProjectFile::TLoadResult TProjectDocument::LoadImage(const QByteArray &image)
{
    const TProjectFile::TLoadResult result = File.LoadImage(image);
    // The products read take the main view's regime.
    Regime::SwitchRegime(InfoFurniture::FindInfoTree(&FTree));
    return result;
}

// Does not empty the tree: the caller has to do that first. The layout, the room size and the
// environment are not reset here either.
void TProjectDocument::Clear()
{
    Order.Clear();
    PriceInfoLines.ClearPriceInfo();
    // The project materials are the run's, not the project's: every project opened or pasted
    // merges into them by name, and they stay when a project is closed or a new one started.
    Drafts.Clear();
    // The tree's nodes, lamp markers among them, are gone by now: the lamps follow.
    Lamps.Clear();
    // Without this, a save of the next project under the same name would still be treated as
    // writing over the damaged file.
    FRecoveredFrom.clear();
    File.ClearKeptPayloads();
}
