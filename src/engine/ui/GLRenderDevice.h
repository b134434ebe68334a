#pragma once
// The OpenGL device of a multi-view application: one context of its own (in the process's
// share group, so the view widgets can show its pictures), one back buffer (framebuffer
// with depth and stencil) per view, and a few shaders that draw what the engine asks with
// Direct3D's conventions: row-vector matrices uploaded unchanged, depth 0..1, clockwise
// front faces, eight lights with Direct3D's attenuation, range and spot cones, material
// colours, textures modulated by the lit colour with alpha from the material.
#include "engine/RenderDevice.h"

#include <QImage>
#include <QOpenGLFunctions_3_3_Core>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;

class GLRenderDevice : public IRenderDevice {
public:
    GLRenderDevice();
    ~GLRenderDevice() override;

    // Lit meshes drawn by the variant of their state's program (off: by the full program, which
    // must draw the same).
    bool MeshProgramVariants = true;
    // Opening an open device again keeps its context with the programs and the buffers made in
    // it, and starts over as a new device (off: a new context). The software rasteriser compiles
    // each program for each drawing state at its first draw in a context: a standard render in
    // a new context spent a third of its time there.
    bool KeepContext = false;
    // The shadows' softening goes only over the pixels near an edge of the marks, the others
    // darkened by their own marks (off: softened wholly, which must draw the same).
    bool SoftenEdgesApart = true;
    // The shadows' identification picture is drawn by the scene's own draws, beside the view's
    // picture (off: by a pass of its own over the finished scene, which must draw the same).
    bool IdsWithScene = true;

    HRESULT Open(const std::vector<RECT> &rects) override;
    HRESULT OpenView(int view, const RECT &rect) override;
    void Release() override;
    bool IsOpen() const override { return context_ != nullptr; }
    TDeviceCaps Caps() const override { return caps_; }
    void SelectView(int view) override;
    HRESULT Present(int view) override;
    bool BeginScene(uint32_t clearColour) override;
    void EndScene() override;
    void SetViewProjection(const D3DMATRIX &view, const D3DMATRIX &projection) override;
    void SetWorld(const D3DMATRIX &world) override { world_ = world; }
    void SetLight(int slot, const D3DLIGHT7 *light) override;
    void SetAmbient(const D3DCOLORVALUE &colour) override;
    void SetLighting(bool on) override { lighting_ = on; }
    void SetLocalViewer(bool on) override { localViewer_ = on; }
    void SetDepthTest(bool on) override { depthTest_ = on; }
    bool DepthTest() const override { return depthTest_; }
    void SetDepthWrite(bool on) override { depthWrite_ = on; }
    void SetBlend(bool on) override { blend_ = on; }
    void DrawTriangles(CD3DMesh &mesh, uint32_t first, uint32_t count, const TDrawMaterial &material) override;
    void DrawLines(const std::vector<D3DVECTOR> &points, uint32_t colour) override;
    bool DrawMeshEdges(_SIMPLEMESH &edges, uint32_t colour) override;
    std::unique_ptr<TDeviceResource> MakeTexture(const TextureContainer &texture) override;
    bool SnapshotView(int view) override;
    bool RestoreSnapshot(int view) override;
    void ReleaseSnapshot(int view) override;
    bool BeginPartialScene(uint32_t clearColour) override;
    bool EndPartialScene() override;
    void PreparePartialScenes(const std::vector<int> &views) override;
    // Views drawn from their saved pictures are redrawn only where they changed (off: wholly).
    bool PartialScenes = true;
    // Where the view's last scene drew (view pixels, top row 0): the whole view for a scene
    // drawn wholly.
    QRect LastDrawnArea(int view) const;
    void Paint(const std::function<void(QPainter &)> &paint, const QRegion &area) override;
    void BeginViewRender(int view) override { renderedView_ = view; }
    void EndViewRender(int view, uint64_t stamp) override;
    uint64_t PictureStamp(int view) const override;
    bool BeginIdPass() override;
    void DrawIdMesh(CD3DMesh &mesh, uint32_t colour) override;
    bool EndIdPass(std::vector<uint32_t> &pixels, int &width, int &height) override;
    bool BeginSceneIds(std::unordered_map<const CD3DMesh *, uint32_t> ids) override;
    bool IdsFromScene() const override { return idsFromScene_; }
    void ClearStencil() override;
    void DrawStencilVolume(const std::vector<D3DVECTOR> &triangles) override;
    bool ReadShadowMark(uint32_t colour, std::vector<uint32_t> &pixels, int &width, int &height) override;
    void DrawShadowMask(const std::vector<uint32_t> &pixels, uint8_t alpha) override;
    // Shadows softened on the device (GLSoftShadows.cpp).
    void DrawKeptStencilVolume(const std::vector<D3DVECTOR> &triangles, std::unique_ptr<TDeviceResource> &kept) override;
    void SetShadowBounds(const D3DVECTOR &minimum, const D3DVECTOR &maximum) override;
    bool EndIdPassOnDevice() override;
    bool KeepShadowMark(int channel) override;
    bool DrawSoftShadows(int channels, int r, uint8_t alpha) override;
    std::unique_ptr<TDeviceResource> MakeCubeMap(int size) override;
    bool BeginCubeFace(TDeviceResource &cube, int face) override;
    void EndCubeFaces() override;
    void DrawCubeReflection(CD3DMesh &mesh, uint32_t first, uint32_t count, const TDeviceResource &cube,
                            const std::vector<TCubeVertex> &vertices, float strength) override;
    void SetMirrorStage(TMirrorStage stage, const float *plane) override;
    void ClearStencilMark() override;
    void ResetMirrorArea() override;

    // The last picture of a view's back buffer (tests, screenshots).
    QImage ViewImage(int view);
    // The same picture as RGB32, as ViewImage's converted to it, read into `picture`: its own
    // storage when it holds it alone at that size (a render after the last keeps it). False
    // without the view.
    bool ReadViewPicture(int view, QImage &picture);
    // A part of a view's picture (view pixels, top row 0, inside the view), four bytes a pixel
    // (blue, green, red, alpha), rows from the top; false without the view or with an area
    // outside it.
    bool ReadViewPixels(int view, const QRect &area, std::vector<uint32_t> &pixels);
    // The size of a view's picture (empty without one).
    QSize ViewSize(int view) const;
    // The texture holding a view's picture, for a widget of the same share group; 0 if none.
    unsigned ViewTexture(int view) const;
    // Whether a context can use the device's textures (false for none, or with no device).
    bool SharesWith(QOpenGLContext *other) const;
    // Called by Present: the host shows the view's picture, which changed only inside `changed`
    // (view pixels, top row 0; empty: not at all) since the view was last presented.
    std::function<void(int view, const QRect &changed)> OnPresent;
    // Called before a view's picture is drawn anew: the host shows first a picture of the
    // view that is still waiting for the screen.
    std::function<void(int view)> OnBeginScene;
    // Whether glClipControl gives the depth range 0..1 (else the shader maps it).
    bool HasClipControl() const { return clipControl_; }

    // Waits until the device has drawn everything asked of it (timing).
    void Finish();
    // Draws the given buffers with one shader and no state changes, each with its world
    // matrix: the reference the benchmark compares the engine's frame with.
    void DrawReference(const std::vector<CD3DMesh *> &meshes, const D3DMATRIX &viewProj);

private:
    struct Shared;
    HRESULT OpenViews(const std::vector<RECT> &rects);
    // Back to a new device's views and states, in the same context (KeepContext).
    void StartOver();
    // The views' pictures, histories and paintings go.
    void ReleaseViews();
    void ApplyState();
    void UseMeshProgram(const TDrawMaterial &material);
    void UploadLights(QOpenGLShaderProgram &program);
    void Upload(CD3DMesh &mesh);
    // This device's vertex array and two buffers in an engine record's slot: the buffers of the
    // slot when a device of this one's share group made them (with a vertex array of this
    // device's, made on first use), else new ones (empty) in place of the slot's.
    enum class TBuffers { Kept, NewArray, Made };
    TBuffers BuffersIn(std::unique_ptr<TDeviceResource> &slot, std::array<unsigned, 3> &names);
    // Frees the named objects through the device's context once the record goes.
    std::function<void()> FreeLater(unsigned vao, unsigned vbo, unsigned ibo) const;
    // Counts a volume into the stencil from a vertex array; `uploadTo` (when not 0) is first
    // filled with the triangles with the given buffer usage.
    void DrawVolume(const std::vector<D3DVECTOR> &triangles, unsigned vao, unsigned uploadTo, unsigned usage);
    // Binds the shadow framebuffer with the mask or the id texture as its picture and the selected view's
    // depth and stencil; false without a view or when the driver refuses it.
    bool BindShadowTarget(bool mask);
    // The identification and mask pictures at the size given (made anew when it changed).
    void ShadowPictures(QSize size);
    // The scene ids of a view being drawn (BeginSceneIds): its framebuffer draws into the
    // identification picture too, as its second colour target.
    struct TSceneIds {
        int View = -1;
        std::unordered_map<const CD3DMesh *, uint32_t> Colours;
        bool Faithful = true; // false: the picture differs from the pass's
    };
    std::optional<TSceneIds> sceneIds_;
    bool idsFromScene_ = false;
    // Takes the identification picture off the view's framebuffer: the scene ids end.
    void EndSceneIds();
    // Whether the draw of a mesh that follows writes its id, with the mesh's colour in drawId_.
    bool WritesSceneId(const CD3DMesh &mesh);
    uint32_t drawId_ = 0;
    bool ReadShadowTarget(std::vector<uint32_t> &pixels, int &width, int &height);
    // Takes the view's depth and stencil off the shadow framebuffer and draws into the view again.
    void LeaveShadowTarget();
    // The states of counting volumes into the stencil (on), and back to the scene's (off).
    void StencilVolumeState(bool on);
    void UseFlatProgram(uint32_t colour);
    void DrawScreenQuad(bool textured, const QVector4D &colour, float depth = 0);
    // The projection as drawn: upside down into a cube face, whose rows run the other way.
    D3DMATRIX Projection() const;
    D3DMATRIX WorldViewProjection() const;
    // The matrices drawn with derived from the world's, kept while the matrices stay the same.
    struct TDerived {
        D3DMATRIX World, View, Projection;
        bool CubeFace;
        D3DMATRIX WorldViewProj;
        std::array<float, 9> NormalMatrix;
    };
    const TDerived &Derived();
    std::optional<TDerived> derived_;
    void SetClipPlane(QOpenGLShaderProgram &program) const;
    void SetClipPlane(QOpenGLShaderProgram &program, int location) const;

    // Partial scenes (GLPartialScenes.cpp): what each view's last one drew over the saved
    // picture, so the next one redraws only where its draws or paintings differ.
    struct TDrawnCall {
        uint64_t Key = 0; // the draw's inputs
        QRect Area;       // the view pixels it can touch (top row 0)
    };
    // A painting of a partial scene with the marks of its tiles (OverlayTile pixels square,
    // row by row) that hold paint: the others are wholly transparent, so clearing and comparing
    // paintings go over the marked tiles only.
    struct TPainting {
        QImage Image;
        std::vector<uint8_t> Ink;
    };
    struct TViewHistory {
        bool Known = false; // the back buffer holds the picture of the last partial scene
        std::vector<TDrawnCall> Calls;
        std::vector<TPainting> Paintings;
        QRect Changed; // where it differed from the one before
        // The area of the saved picture already put back for the next partial scene
        // (PreparePartialScenes), which keeps to it.
        std::optional<QRect> PutBack;
        // The keys of the lines drawn by the whole scene in the saved picture: the first
        // partial scene's lines drawn alike stay, the others move (the next area's guess).
        std::vector<uint64_t> Saved;
    };
    enum class TPartial { Off, BeforeRestore, Drawing };
    // Whether a draw of a partial scene goes ahead (it is recorded); `area` gives its pixels.
    bool PartialDraw(uint64_t key, const std::function<QRect()> &area);
    // Drawing a partial scene cannot follow: the view is drawn wholly.
    void PartialUntracked();
    // The selected view is drawn outside a partial scene: its history no longer holds.
    void ForgetHistory();
    // The view's history starts over; its paintings are kept to paint into.
    void ResetHistory(int view);
    // The paintings go to the view's spares.
    void Spare(int view, std::vector<TPainting> &paintings);
    void ApplyScissor();
    uint64_t StateKey() const;
    // The view pixels covered by points in the world matrix's space; the whole view when one
    // lies at or behind the eye.
    QRect ProjectedArea(const std::vector<D3DVECTOR> &points) const;
    // A partial scene's paint: painted into a picture of its own, compared with the last
    // scene's, kept, and laid over the area.
    void PaintPartially(const std::function<void(QPainter &)> &paint, const QRegion &area);
    void RecordPainting(TPainting &&painted);
    void RestorePartially(int view);
    // The area the view's next partial scene keeps to: the whole view after a scene drawn
    // wholly, else where the last one changed, widened.
    QRect NextPartialArea(int view) const;
    // Copies the view's saved picture (with depth and stencil) over the area of its back buffer.
    void PutBackSaved(int view, const QRect &area);
    TPartial partial_ = TPartial::Off;
    bool partialUntracked_ = false, partialWhole_ = false;
    QRect partialArea_, partialPaintChanged_;
    std::optional<QRect> partialRetry_;
    std::vector<TDrawnCall> partialCalls_;
    std::vector<TPainting> partialPaintings_;
    std::array<TViewHistory, 8> histories_;
    // The keys of the lines and edges the view's last scene drew, when it was drawn wholly.
    std::array<std::vector<uint64_t>, 8> wholeLines_;
    // A line drawing of a whole scene (its key), or of a partial one: false when it is not drawn.
    bool LinesDraw(uint64_t key, const std::function<QRect()> &area);
    // Per view, paintings of its size to paint the next partial scenes into: kept from one drag
    // to the next (a new picture of the view's size costs a partial scene's time again).
    std::array<std::vector<TPainting>, 8> spares_;
    std::array<QRect, 8> drawnAreas_;
    // Where each view's picture changed since it was last presented.
    std::array<QRect, 8> unpresented_;
    void PictureChanged(int view, const QRect &area) { unpresented_[size_t(view)] |= area; }
    QRect WholeView(int view) const;

    std::shared_ptr<Shared> shared_; // lives while resources made by this device may need it
    QOpenGLContext *context_ = nullptr;
    QOpenGLFunctions_3_3_Core *gl_ = nullptr; // owned by the context
    QOffscreenSurface *surface_ = nullptr;
    std::array<std::unique_ptr<QOpenGLFramebufferObject>, 8> views_, snapshots_;
    // Each view's back buffer of the size before the last: a view resized back to it (a dock
    // shown and hidden again) takes it instead of new storage, which the driver would clear.
    std::array<std::unique_ptr<QOpenGLFramebufferObject>, 8> formerViews_;
    // The stamps of the pictures in views_ and formerViews_ (0: none); the view a render is
    // drawing wholly (-1: none), whose drawing keeps its marks.
    std::array<uint64_t, 8> pictureStamps_{}, formerStamps_{};
    int renderedView_ = -1;
    // The view's picture is drawn or painted over: unless its own render does it, what the
    // view shows changed since its pictures were marked.
    void PictureWritten(int view);
    // The lit mesh programs by key (`MeshProgramKey`): the full program for any state, plain and
    // textured, made with the device, and the variants for one state, made on first use (one
    // that fails stays null and the full program draws).
    struct TMeshProgram {
        std::unique_ptr<QOpenGLShaderProgram> Program;
        uint64_t Lights = 0; // the lights' generation its uniforms hold
        // The uniforms set at every draw, looked up once: a lookup by name parses the name
        // and searches the program's list in the driver, which cost a tenth of a render.
        struct TUniforms {
            int World, WorldViewProj, ClipPlane, NormalMatrix, RemapDepth, Lighting, LocalViewer, Eye, ViewDir,
                Diffuse, Ambient, Specular, Emissive, Power, Texture, Id;
        } At{};
        // The values its uniforms hold, as last sent: a draw sends only those that differ (most
        // draws of a view share all but the world's and the material's).
        struct TValues {
            D3DMATRIX World, WorldViewProj;
            std::array<float, 4> ClipPlane;
            std::array<float, 9> NormalMatrix;
            bool RemapDepth, Lighting, LocalViewer;
            std::array<float, 3> Eye, ViewDir;
            D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
            float Power;
            uint32_t Id; // the shadows' id colour 0x00BBGGRR
        };
        std::optional<TValues> Sent;
        bool TextureUnitSent = false;
    };
    uint32_t MeshProgramKey(bool textured, float power) const;
    TMeshProgram &MeshProgram(uint32_t key);
    std::map<uint32_t, TMeshProgram> meshPrograms_;
    uint64_t lightsGeneration_ = 1; // counts the changes of the lights
    std::unique_ptr<QOpenGLShaderProgram> lineProgram_, referenceProgram_, overlayProgram_;
    // The line program's uniforms, looked up once (see TMeshProgram::TUniforms).
    struct TLineUniforms {
        int World, View, Proj, ClipPlane, RemapDepth, Colour;
    } lineAt_{};
    // What the line program's uniforms hold, as last sent (see TMeshProgram::Sent).
    struct TLineValues {
        D3DMATRIX World, View, Proj;
        std::array<float, 4> ClipPlane;
        bool RemapDepth;
        std::array<float, 4> Colour;
    };
    std::optional<TLineValues> lineSent_;
    // Binds the line program with the current matrices and one colour for all it draws.
    void UseLineProgram(const QVector4D &colour);
    // The 2D painting over the views: one picture, wholly transparent between paints (only
    // the tiles a paint covered are cleared after it), and per view a few textures, one per
    // paint of a render in turn, that get only the painted tiles.
    struct TOverlayTexture {
        unsigned Name = 0;
        QSize Size; // of its storage, at least the view's
    };
    static constexpr int OverlaySlots = 3;
    TOverlayTexture &OverlayTexture(int view);
    void ReleaseOverlays();
    // Lays the overlay texture's rectangles of overlayTiles_ over the selected view.
    void LayOverlay(const TOverlayTexture &texture, QSize size);
    // The 2D painting is drawn in the raster engine's own pixel format: lines and frames in
    // any other take its slow, threaded path (tens of times slower). Its bytes go up as BGRA.
    static constexpr QImage::Format OverlayFormat = QImage::Format_ARGB32_Premultiplied;
    static constexpr int OverlayTile = 16;
    // A painting of the selected view's size into `image` (at least that large), the painter
    // clipped to `area`; then the tiles the area reaches, one mark per tile row by row, in
    // overlayReach_.
    void PaintClipped(QImage &image, const std::function<void(QPainter &)> &paint, const QRegion &area);
    // Marks the tiles of the painting's rows y0 to y1 (one band of tiles) that hold paint: one
    // mark per tile in `marks`. Only the tiles `reach` marks (the band's row of overlayReach_)
    // are read: the others hold none. Leaves in overlayBand_ the fold of the rows (a pixel's
    // word non-zero where a column holds paint).
    void MarkBand(const uchar *bits, qsizetype stride, int width, int y0, int y1, const uint8_t *reach,
                  std::vector<uint8_t> &marks);
    static constexpr unsigned OverlayPixels = GL_BGRA;
    QImage overlay_;
    std::array<std::array<TOverlayTexture, OverlaySlots>, 8> overlayTextures_{};
    std::array<int, 8> overlaySlot_{}; // the next paint's texture of each view
    // The largest view painted so far: every overlay texture made since is made that large,
    // so resizing the views (a dock shown or hidden) makes no new storage.
    QSize overlayCapacity_;
    unsigned overlayVao_ = 0, overlayVbo_ = 0;
    std::vector<float> overlayTiles_;
    std::vector<uint8_t> overlayMarks_, overlayReach_;
    std::vector<uint32_t> overlayBand_;
    std::vector<QRect> overlayRuns_; // of a paint's pixels to lay over the view
    unsigned lineVao_ = 0, lineVbo_ = 0;
    uint64_t edgeUploads_ = 0;
    std::vector<D3DVECTOR> edgePoints_;
    // The state and program of the segments drawn next.
    void BeginLines(uint32_t colour);
    // The quad in one colour has a program of its own: the software rasteriser would read the
    // mask for every pixel of the textured one's untaken branch too.
    std::unique_ptr<QOpenGLShaderProgram> quadProgram_, plainQuadProgram_, softShadowProgram_, volumeProgram_;
    // The softening's two passes (SoftenEdgesApart) by the edges' pass or not, radius and channels.
    std::map<std::tuple<bool, int, int>, std::unique_ptr<QOpenGLShaderProgram>> softPassPrograms_;
    std::optional<std::pair<D3DVECTOR, D3DVECTOR>> shadowBox_; // the volumes' clip box, if any
    unsigned shadowFbo_ = 0, idTexture_ = 0, maskTexture_ = 0, quadVao_ = 0;
    QSize shadowSize_;
    std::unique_ptr<QOpenGLShaderProgram> cubeProgram_;
    unsigned cubeFbo_ = 0, cubeDepth_ = 0, cubeVao_ = 0, cubeVbo_ = 0;
    int cubeDepthSize_ = 0;
    bool cubeFace_ = false; // a cube face is the target
    TMirrorStage mirrorStage_ = TMirrorStage::Off;
    std::array<float, 4> clipPlane_{0, 0, 0, 1};
    int selected_ = -1;
    TDeviceCaps caps_;
    bool clipControl_ = false;
    D3DMATRIX world_ = IdentityMatrix(), view_ = IdentityMatrix(), projection_ = IdentityMatrix();
    D3DVECTOR eye_, viewDir_{0, 0, 1};
    std::array<std::optional<D3DLIGHT7>, 8> lights_;
    D3DCOLORVALUE ambient_{0, 0, 0, 0};
    bool lighting_ = true, localViewer_ = true, depthTest_ = true, depthWrite_ = true, blend_ = false;
};
