#pragma once
// TSDIAppForm: the main window and the owner of the open document. On its first show it builds
// the scene (the 3D application with four views bound to the drawing panel, the four cameras,
// the scene tree and the document's project-file parts), then opens the project named on the
// command line or starts a new one. It saves and opens projects (".3di", with a ".bak" safety
// copy and a preview picture) and reads the furniture of legacy text projects, inserting each
// object from its 3DS model. The mouse input of the views goes to the scene tree's editing
// (pick, drag, turn, scale, rubber band); the edit commands delete, cut, copy, paste, group,
// ungroup, undo and redo work on the selection through the undo stack.
#include "framework/Events/TDPEvent.h"
#include "mainwindow/ProjectDocument.h"
#include "mainwindow/ViewInput.h"
#include "mainwindow/ViewMaximize.h"
#include "mainwindow/ViewPanes.h"
#include "pricing/PriceUnit.h"
#include "pricing/NumberedPrint.h"
#include "raytracer/ui/RenderServices.h"
#include "scene/SceneHost.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class C3DViewHost;
class CCamera;
class CControler;
class SceneClipboard;
class TSceneTreeInput;
class CFurnitureTree;
class CMyD3DApp;
class QAction;
class QToolBar;
class QFrame;
class QProgressBar;
class TAddressInfoForm;
class TFormPreviewOpenProject;
class TInfoProgress;
namespace InfoFurniture { class IInfoProgress; }
namespace ViewTools { class TRulers; }
namespace Settings { class TSettings; }
namespace Objects { class TFrameObjectsFolderTree; class TFormSelectVariant; class TAnchorsInfo; class TLongItemPicker; class TFormInsertVarLength; class TDBRowObjectProduct; }
class TLogoDlg;
namespace Pricing { class TSimplePriceMakingDlg; class TPriceUEForm; struct TOrderTexts; }
namespace Pricing { struct TRoomPrintInputs; struct TFittingLine; }
class TInfoFurnitureNode;
class QPainter;
class TObjectParamDlg;
class TSalonInfoDlg;
class QKeyEvent;
enum class TKeyCommand;

// Before the application object exists: the views' OpenGL format, and shared contexts so the
// views show the pictures the engine's own context renders.
void PrepareOpenGLViews();

namespace Dimensions { class TFrameMechanic; }
namespace Drafts { class TDraftWindowDlg; }

class TSDIAppForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TSDIAppForm(QWidget *parent = nullptr);
    ~TSDIAppForm() override;

    // The save prompt: Yes, No or Cancel (QMessageBox::StandardButton).
    enum TSafeAnswer { SafeYes, SafeNo, SafeCancel };

    // Test seams: the file dialogs (return the chosen name, empty for cancel) and the save prompt.
    std::function<QString(bool save)> ChooseFileHook;
    std::function<TSafeAnswer()> SafePromptHook;
    // Opens a lesson or a link (a test seam; the desktop's handler otherwise).
    std::function<void(const class QUrl &)> OpenUrlHook;
    // Answers the model folder chooser of old text projects in tests (empty: cancelled).
    std::function<QString(const QString &start)> ChooseModelFolderHook;
    void LessonMenuClick(const QString &path);

    CMyD3DApp *D3DApp() const { return FD3DApp.get(); }
    CFurnitureTree *FurnitureTree() const { return FFurnitureTree; }
    Objects::TAnchorsInfo *Anchors() const { return FAnchors; }
    Objects::TLongItemPicker *LongItems() const { return FLongItems.get(); }
    TProjectDocument *Document() const { return FDocument.get(); }
    C3DViewHost *DrawPanel() const { return FDrawPanel; }
    TViewPaneBars &Bars() { return FBars; }
    TViewInputRouter &Input() { return FInput; }
    const QString &ProjectFileName() const { return FProjectFileName; }
    QString DefaultProjectName() const;
    // The old text project the document was imported from (it has no file name of its own).
    const QString &ImportedFrom() const { return FImportedFrom; }
    // The name the last save dialog proposed.
    const QString &DialogProposal() const { return FDialogProposal; }
    bool TipsEnabled() const { return FTipsEnabled; }
    int SceneExtent() const { return FSceneExtent; }
    class TViewCommands *ViewCommands() const { return FViewCommands; }
    class TGridBindCommands *GridBind() const { return FGridBind; }
    class TObjectParamsFrame *ObjectParamsFrame() const { return ObjectParamsFrame1; }
    class TFrameNodeMaterials *NodeMaterials() const { return FNodeMaterials; }
    class TFrameCupboard *CupboardFrame() const { return FFrameCupboard; }
    class TObjectMaterialFrm *ObjectMaterialFrame() const { return ObjectMaterialFrm1; }
    // The icon tool bar under the menu bar: other commands join it with AddCommand/AddButton.
    class TMainToolBar *MainToolBar() const { return FMainToolBar; }
    // Shows the usage tip of `key` when one is due (see TTipList).
    void ShowTip(const QString &key);
    class TBackgroundForm *TipWindow() const { return FTipWindow; }
    // The new-project dialog at New and a first room at start; the program turns it on (the
    // tests build their own scenes).
    bool ShowNewProjectDialog = false;
    // The window's size and place of the last run (settings.ini [MainForm]), before the first
    // showing; with none the window fills the screen. The program calls it, the tests keep their
    // own sizes.
    void RestoreWindowPlace();
    class TNewProjectDlg *NewProjectDlg() const { return FNewProjectDlg; }
    class TFormNewProject *StartDialog() const { return FStartDialog; }
    class TfrmObjectName *ObjectNameFrame() const { return frmObjectName1; }
    void RefreshObjectList();
    bool ViewMaximized() const { return FMaximize.Maximized(); }
    // Maximises the active view or restores the layout.
    void BtnZoomWindowClick();
    CCamera *ViewCamera(int view) const { return FViewCameras[size_t(view)]; }
    QFrame *BarWidget(bool horizontal, int index) const;

    // A camera tool taken (or the rotation): the objects, rooms and lights modes raised (the
    // animation too unless kept), the lamps hidden, no planner page.
    void RaiseModesForCameraTool(bool keepAnimation);

    // Commands of the File menu.
    void NewItemClick();
    void OpenPrjClick();
    void mmaSaveClick();
    void SaveItemClick();
    void ReserveCopyMenuClick();
    // The open command after the name is chosen; false when the file could not be read (the
    // previous document and name are then kept) or was read only in part.
    bool OpenProject(const QString &fileName);
    // Saves under the project's name, asking for one when it has none; false when nothing was
    // saved.
    bool SaveChanges();
    // Whether the document holds edits the user made since it was last saved or opened.
    bool HasUnsavedChanges() const;
    bool SaveProjectAs();
    bool SaveProjectFile(const QString &fileName);
    // The folder of a project opened or saved, where the next file dialogs start.
    void NoteProjectFolder(const QString &fileName);
    // Where a file dialog about the project starts: the folder of `shownName` (the project's file
    // or the name a save proposes), else of the last project, else the data folder.
    QString ProjectDialogFolder(const QString &shownName) const;

    // Edit commands.
    void DeleteMenuClick();
    void CutMenuClick();
    void CopyClick();
    void PasteClick();
    void BtnGroupClick();
    void BtnUngroupClick();
    void UndoMenuClick();
    void RedoMenuClick();
    // The objects mode (mouse mode 5 while its button is down) and the object tools turn
    // (mode 7) and scale (mode 8).
    void BtnObjectsClick();
    void BtnObjRotateClick();
    void BtnObjZoomClick();
    void BtnObjMatClick();
    // The header links from settings.ini, laid out at the tool bar's right end.
    void LoadHeaderLinks();
    void BtnWallsClick();
    void mmaRefreshEnvironmentClick();
    // The switches of settings.ini [GUI], [INTERFACE], [STARTWIN] on the window, and back.
    void ApplyWindowSwitches();
    struct TWindowSwitches CurrentWindowSwitches() const;
    // "&Справка": the help page of the program folder, or a message when it is missing.
    void mmaHelpClick();
    // A help page of the program folder (a relative path); a missing one is reported.
    void OpenHelpPage(const QString &file);
    // Moving objects (mouse mode 5 while down); releasing it deselects everything.
    void BtnObjOffsetClick();
    // "Вставка" > "Объект": the objects mode, the catalogue browser back at its series.
    void mmaObjectInsertClick();
    // Raises the object tools (and in the camera mode the camera tools) before the tool page
    // changes to `sheet` (empty: none).
    void ReleaseObjectToolButtons(const QString &sheet);
    // Fits the selection (or everything, with a margin) in every view; the active view stays.
    void FitAllViews(bool selectedOnly);
    // The edit commands follow the selection; undo and redo follow the undo stack.
    void UpdateEditCommands();
    void UpdateUndoRedoCommands();
    QAction *Command(const char *name) const;

    void ClearProject();
    // Lays the views out at the drawing panel's size and renders them (or only lays them out).
    void DrawPanelResize(bool render = true);
    // The render lock over one change of the user's: what it asks to render, the layouts it
    // causes included, is drawn once when it ends.
    class TRenderOnce {
    public:
        explicit TRenderOnce(CMyD3DApp *app);
        ~TRenderOnce();
        TRenderOnce(const TRenderOnce &) = delete;
        TRenderOnce &operator=(const TRenderOnce &) = delete;

    private:
        CMyD3DApp *FApp;
    };
    void ApplyLayout(int layout);
    // A layout chosen by the user: the bars, then each view's render mode and projection.
    void ApplyLayoutWithViews(int layout);
    // The active view at 1.5 times its size as a picture file; a failure is shown.
    void SaveViewPicture(const QString &fileName);
    // The right-click swap of the two views beside a splitter.
    void SwapViews(int first, int second);
    void SplitterReleased(bool horizontal, int index, int button, int x, int y);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One render of the views once the resizes of this turn of the event loop are over (none
    // when the views were rendered after the last of them).
    void RenderWhenSettled();
    bool FSettleRenderAsked = false;
    uint64_t FRendersAtResize = 0;
    void WireInfoTree();
    void WireCupboardQuestions();
    void WireToolPages();
    void WireWorkModes();  // SDIAppFormWorkModes.cpp
    void UnwireWorkModes();
    void WireMaterialPage();
    void WireShowCommands();  // SDIAppFormShowCommands.cpp
    bool MaterialPageSelectionChanged(class CFurnitureTree *tree, class CFurnitureNode *node);
    // Delete while an edit of the window has the focus: the edit's key; false otherwise.
    bool SendDeleteToEdit();
    void WireObjectsCatalogue();  // ObjectsCatalogueWiring.cpp
    // The node property panel ("Панель объекта"): its dock, command, view hooks (SDIAppFormNodeFrames.cpp).
    void WireNodeFrames();
    void UnwireNodeFrames();
    void SetNodePanelOn(bool on);
    // A key typed or released in the drawing panel, handed to the node panel's key hooks.
    bool NodePanelKey(QObject *watched, QEvent *event);
    void DisarmObjectsCatalogue();
    void WireAnchors();
    void WireLongItems();
    // Placed fittings follow their panels and hide while a view is pressed (SDIAppFormFittings.cpp).
    void WireFittings();
    void UnwireFittings();
    void WireRooms();  // RoomCommands.cpp
    // Windows, doors and plain openings of the objects catalogue (OpeningCatalogue.cpp).
    void WireOpeningCatalogue();
    bool InsertOpeningProduct(Objects::TDBRowObjectProduct *product);
    void InsertOpeningFromButton(int kind);
    void WireDecorMaterials(class TMake3DParam *dialog);  // SDIAppFormSketcher.cpp
    void WireViewTools();  // ViewToolsWiring.cpp
    void WireLampTools(class QMenu *menu);
    void WireRotator(class QMenu *menu);
    // The modelling tools: smoothing (ModellingWiring.cpp).
    void WireModelling(class QMenu *menu);
    void WireText3D(class QMenu *menu);
    void WireBoolean();
    class TfSmooth *fSmooth1 = nullptr;
    // The window's side of the tool sheet rules: its buttons and the release of the object tools.
    void WireToolTabRules();
    void BuildDrawPanel();
    void BuildStatusBar();
    void BuildMenus();
    void BuildFileMenu();
    void BuildEditMenu();
    void BuildOrderMenu();
    void BuildLanguageMenu();
    void BuildHelpMenu();  // SDIAppFormHelp.cpp
    void BuildToolBar();
    void BuildEditButtons();
    void AdoptToolBarCommands();
    void WireTips();
    void WireNewProject();
    // The new-project dialog for File > New (see TNewProjectDlg::OpenToReplace); false when the
    // program starts projects without it.
    bool ShowNewProjectDlg(std::function<void()> replace);
    // File > New's steps before the build: the current project emptied, view 0 alone.
    void ClearForNewProject();
    void StartNewProject();
    void WireStartDialog();
    bool ShowStartDialog();
    void WireObjectList();
    void RefreshObjectListFrom(class TInfoFurnitureTree *tree);
    void BuildScene();
    void WireInput();
    void WireInputHost();
    void WireInputTools();
    void ConnectViewMouse();
    void SetCaption();
    void SetCameraPreset(int view, int preset);
    TSafeAnswer AskSave();
    // The save question before a command drops the document (`always`, or only with changes):
    // false when the command must stop.
    bool SaveChangesFirst(bool always);
    void ShowLoadedProject();
    QString ChooseFile(bool save);
    Project::TProjectFile::TLoadResult LoadProjectFile(const QByteArray &image);
    bool OpenLegacyProject(const QByteArray &file, const QString &projectFolder);
    void InsertLegacyObject(struct TLegacyObject &object, const QString &projectFolder);
    QByteArray RenderPreview();
    void ShowFileMessage(const QString &text);
    void ObjectToolClick(QAction *button, int mode);
    void RunSceneCommand(const std::function<void()> &command);
    bool DrawPanelKey(int key);
    // Esc and Delete, wherever the keys are: the insertions waiting for a view disarm and an
    // object inserted but not yet placed is dropped, so the views select again.
    void DropPlacing();
    // The key table over every widget of the window; true when the key ran a command.
    void InstallKeyFilter();
    bool FormKeyDown(QObject *receiver, QKeyEvent *event);
    void RunKeyCommand(TKeyCommand command);
    void TriggerIfShown(const char *name);
    void ShowOrderDialog();

    // What the scene tree asks of this window: its message boxes, the texture index, the mesh
    // editor's page, the progress bar.
    class TSceneHost final : public ISceneHost {
    public:
        explicit TSceneHost(TSDIAppForm &form) : FForm(form) {}
        void ShowSceneMessage(const QString &text) override;
        QString FindSceneTexture(const QString &name) override;
        bool MeshEditingActive() override;
        void ReadProgress(std::size_t bytesRead) override;

    private:
        TSDIAppForm &FForm;
    };
    TSceneHost FSceneHost{*this};

    // Destroyed in reverse: the document and the tree before the cameras and the application.
    std::unique_ptr<CMyD3DApp> FD3DApp;
    std::array<std::unique_ptr<CCamera>, 4> FCameraStore;
    std::array<CCamera *, 4> FViewCameras{};
    std::unique_ptr<CControler> FControler;
    CFurnitureTree *FFurnitureTree = nullptr;  // the document's
    std::unique_ptr<TProjectDocument> FDocument;
    std::unique_ptr<SceneClipboard> FSceneClipboard;
    std::unique_ptr<TSceneTreeInput> FSceneInput;
    // The window's subscriptions to the scene tree (rulers, fittings, cabinets).
    std::vector<Events::TLink> FSceneLinks;

    C3DViewHost *FDrawPanel = nullptr;
    std::array<QFrame *, 4> FHorzBars{}, FVertBars{};
    TViewPaneBars FBars;
    TViewInputRouter FInput;
    // Ctrl + left press on the one selected object: the press waits until the mouse has moved
    // 5 pixels, then reaches the tools as a plain left press at the cursor; until the release
    // the moves only let an object being inserted follow the mouse.
    struct TViewDrag {
        bool Pending = false, Started = false;
        int View = 0, X = 0, Y = 0; // the press, panel pixels
    } FViewDrag;
    int FPressedView = 0;
    bool ViewDragMove(int x, int y);
    bool ViewDragRelease(int x, int y);
    // The objects button and the mouse mode kept together at every move over the views: a
    // placement shows the button down, and one ended (mouse mode 0) with the button down
    // leaves the views selecting and moving again.
    void FollowObjectsButton();
    QProgressBar *MainProgressBar = nullptr;

    TSalonInfoDlg *FSalonInfoDlg = nullptr;
    TAddressInfoForm *FAddressInfoForm = nullptr;
    TLogoDlg *FLogoDlg = nullptr;
    TObjectParamDlg *FObjectParamDlg = nullptr;
    Drafts::TDraftWindowDlg *FDraftWindow = nullptr;
    TFormPreviewOpenProject *FPreviewWindow = nullptr;
    TInfoProgress *FInfoProgress = nullptr;
    std::unique_ptr<InfoFurniture::IInfoProgress> FInfoTreeProgress;
    // The window's own listeners on the document's information tree (its messages).
    std::vector<Events::TLink> FInfoTreeLinks;
    class TToolPages *FToolPages = nullptr;          // the tool pages dock
    class TDockKeeper *FToolPagesPlace = nullptr;    // its place, kept (owned by the dock)
    void WireInfoTreeCommand();
    std::vector<std::function<void()>> FToolEnds;    // end the edit of the sheet being left
    std::unique_ptr<ViewTools::TRulers> FRulers;      // the rulers of the four views
    class TfrmRotator *frmRotator1 = nullptr;          // the bodies of revolution, page "tcRotator"
    class TLightCreate *FLightCreate = nullptr;       // the lamps and light schemes, page "tcLightCreate"
    class TLightProp *FLightProp = nullptr;           // the selected lamps' page "tcLightProperties"
    class TFrameInfoTree *FrameInfoTree1 = nullptr;  // its page "tcInfoTree"
    class TFrameInfoScaling *FrameInfoScaling1 = nullptr;  // its page "tcInfoScaling"
    class TObjectParamsFrame *ObjectParamsFrame1 = nullptr;  // its page "tcCatalogObjectProperties"
    class TObjectMaterialFrm *ObjectMaterialFrm1 = nullptr;  // its page "tcObjectMaterial"
    class TFrameNodeMaterials *FNodeMaterials = nullptr;     // the node property panel
    class QDockWidget *FNodeMaterialsDock = nullptr;         // its dock below the views
    class TDockKeeper *FNodePanelPlace = nullptr;            // its place, kept (owned by the dock)
    int FNodePanelFirstHeight = 160;                         // its height without one kept
    class TFrameCupboard *FFrameCupboard = nullptr;          // the cabinet tool, page "tcCupboard"
    bool FMaterialRebindPending = false;
    class QAction *transformBtn = nullptr;
    class QDockWidget *FObjectsDock = nullptr;                 // the objects catalogue browser's dock
    Objects::TFrameObjectsFolderTree *FObjectsBrowser = nullptr;
    QAction *BtnRoomCatalogue = nullptr;
    Objects::TFormSelectVariant *FormSelectVariant = nullptr;
    Objects::TAnchorsInfo *FAnchors = nullptr;  // the document's anchorings
    std::unique_ptr<Objects::TLongItemPicker> FLongItems;  // the ends of a worktop's or plinth's run
    Objects::TFormInsertVarLength *FormInsertVarLength = nullptr;
    void mmaInfoScalingClick();
    bool ScalingMoveGuard(int x, int y);
    // After an undo or a redo the transform page shows its object's sizes as they are; an object
    // the step took away closes the page.
    void FollowScalingPage();

    QString FProjectFileName;
    bool FAskFileName = false;
    // The undo stack's mark of the state last saved or opened.
    uint64_t FSavedMark = 0;
    void MarkSaved();
    int FSceneExtent = 15;
    int FCurveEditorState = 14;
    bool FInsideSplitterDrag = false;
    QString FLegacyModelFolder;
    QString FImportedFrom;
    QString FDialogProposal;
    bool FTipsEnabled = true;
    TViewMaximize FMaximize;
    class TCameraWalkKeys *FCameraWalk = nullptr; // the arrow keys of the drawing panel
    class TViewCommands *FViewCommands = nullptr;
    class TGridBindCommands *FGridBind = nullptr;
    class TMainToolBar *FMainToolBar = nullptr;
    class TBackgroundForm *FTipWindow = nullptr;
    class TNewProjectDlg *FNewProjectDlg = nullptr;
    class TFormNewProject *FStartDialog = nullptr;
    class TfrmObjectName *frmObjectName1 = nullptr;
    // Reset first by the destructor: the rooms mode goes before the scene it builds into.
    std::unique_ptr<class TRoomsMode> FRooms;
    // The sketches over the views and the curve editor's page (SDIAppFormSketcher.cpp).
    std::unique_ptr<class TSketcher> FSketcher;
    // Cabinet data kept between runs (SDIAppFormCupboards.cpp): the pattern dialog, made at the
    // first show (it reads the pattern list) and destroyed at exit (it writes the list back).
    std::unique_ptr<class TFormPatternCupboard> FFormPatternCupboard;
    void LoadCupboardData();
    void StoreCupboardData();
    void InstallSketcher(QToolBar *bar);
    void AngleClick();
    // A room floor drawn as a rectangle in the top view ("Пол" of the wall creation page):
    // the sketcher's releases counted from 1, the floor made at the rectangle's second click.
    int FFloorSketchClicks = 0;
    bool BtnMaterialsClick();
    void EndFloorSketch(bool makeFloor);

    // The dimensions of the views and their page "tcLocalDraft" (SDIAppFormDimensions.cpp).
    class Dimensions::TFrameMechanic *FrameMechanic1 = nullptr;
    void InstallDimensions();
    // Whether the dimension page took the key (Windows key codes go on to the dimensions).
    bool DimensionsKey(int qtKey, Qt::KeyboardModifiers modifiers);
    // While a dimension text is typed, the views' keys and characters are its own.
    bool DimensionsTyped(QKeyEvent *event);
    // On the dimension page Copy and Paste take the selected callout.
    bool DimensionsClipboard(bool copy);
    // "Настройки" > "Настройка размеров...".
    void AddSizeOptionsCommand(class QMenu *options);

    // The view buttons over the drawing panel (SDIAppFormViewButtons.cpp): the swap button that
    // a hovered splitter shows after 500 ms for 2 s, the strip at the panel's top left that
    // shows the panel of view buttons, the box display of objects.
    void BuildViewButtons();

public:
    // A move over splitter `index` (panel pixels, `leftHeld` while it is dragged) and the
    // pointer leaving it.
    void SplitterHover(bool horizontal, int index, int x, int y, bool leftHeld);
    void SplitterLeave();
    // Swaps the two views found beside the hovered splitter; nothing when either is missing.
    void ChangeViewbuttonClick();
    void TimerShowChangeButtonTimer();
    void TimerChangeFrameTimer();
    int SwapViewFirst() const { return FSwapViewFirst; }
    int SwapViewSecond() const { return FSwapViewSecond; }
    class QToolButton *ChangeViewbutton = nullptr;
    class QTimer *TimerShowChangeButton = nullptr, *TimerChangeFrame = nullptr;
    class QWidget *ChangeViewsPanel = nullptr;
    bool FOverViewsStrip = false;     // the pointer was over the strip at the last view move
    void HoverViewsStrip(int x, int y);
    class QFrame *ViewsPanel = nullptr;
    // "Режим каркаса": objects drawn as their boxes while down; the click renders nothing.
    void CubeModeBtnClick();

    // The mode pages (SDIAppFormModePages.cpp): the planner, constructor and editor pages of
    // the mode column and the planner's pages of the work mode that is down (rooms, visual,
    // objects). The names of the current pages; empty when none is shown.
    void BtnPlanerModeClick();
    void BtnConstructorModeClick();
    void BtnEditorModeClick();
    // The visual mode: the other work modes off, the lamps hidden.
    void BtnVisualClick();
    // "Каталоги" > "&Объекты" (and "Каталог объектов" of the order menu): the objects
    // catalogue's editor.
    void mmaObjectCatalogueClick();
    // "Вставка" > "Стену", "Окно", "Дверь", "Проем": the rooms mode, then the room tool's button
    // `tool` pressed.
    void RoomToolInsert(const char *tool);
    QString ModePage() const;
    QString PlanerPage() const;
    class QStackedWidget *ModePages = nullptr, *PlanerPages = nullptr;

private:
    int FSwapViewFirst = -1, FSwapViewSecond = -1;
    void BuildModePages();
    void SetModePage(const QString &name);
    void SetPlanerPage(const QString &name);
    void CloseToolPage();
    // Raises the named work-mode buttons that are down, each through its command.
    void ReleaseWorkModes(std::initializer_list<const char *> names);
    // The pop-up order menu of "Заказ" on the tool bar.
    class QMenu *BuildOrderPopup();
    // Raises the named buttons that are down without running their commands.
    void RaiseButtons(std::initializer_list<const char *> names);
    // File > New: the tools put away before the save question, the modes raised after the
    // document is reset.
    void NewProjectPutToolsAway();
    void NewProjectRaiseModes();
    // A mode switch: down, its tools up and its page shown; up, no mode page; no tool page.
    void ModeSwitchClick(const char *button, const char *page, std::initializer_list<const char *> tools);

public:
    // The small dialogs and option commands (SDIAppFormDialogs.cpp): the virtual light, the
    // material catalogue, the product description dialog and the passive properties page.
    void mmaGlobalLightClick();
    void mmaFurnMaterialsClick();
    void mmaProductPropertiesClick();
    class TDlgObjectProperties *DlgObjectProperties() const { return FDlgObjectProperties; }
    class TDBCatalogPlatesMaterialForm *PlatesMaterialForm() const { return FPlatesMaterialForm; }
    class TLoadForm *LoadForm() const { return FLoadForm; }

private:
    void BuildDialogCommands();
    void WireDialogs();
    void UpdateVirtualLightCommand(Settings::TSettings *settings);
    class TDlgObjectProperties *FDlgObjectProperties = nullptr;
    class TFrmObjectProperties *FrmObjectProperties1 = nullptr;  // its page "tcObjectProperties"
    class TDBCatalogPlatesMaterialForm *FPlatesMaterialForm = nullptr;
    class TLoadForm *FLoadForm = nullptr;

public:
    // The render commands (RenderWiring.cpp): "Рендеринг" (F9), its dialog and "Окружение".
    void mmaRayTraceClick();
    void BtnRayTracingClick();
    // The render with the fastening fittings hidden: the dialog closed, its start run.
    void Render1Click();
    void btnRenderOptionClick();
    void mmaBackgroundClick();
    class TRayDlg *RayDlg() const { return FRayDlg; }
    class TRenderDlg *RenderWindow() const { return FRenderDlg; }
    class TBackPropForm *BackPropForm() const { return FBackPropForm; }

private:
    void WireRender();
    TRenderServices FRenderServices;
    class TBackPropForm *FBackPropForm = nullptr;
    class TRenderDlg *FRenderDlg = nullptr;
    class TRayDlg *FRayDlg = nullptr;

public:
    // The render-material editor with its traced preview (MaterialEditorWiring.cpp): the material
    // page's and the room coverings' "edit the render material".
    bool EditRenderMaterial(struct ElemMat &element);
    class TMaterialPreview *MaterialPreviewDlg();

private:
    class TMaterialPreview *FMaterialPreview = nullptr;

public:
    TRoomsMode *Rooms() const { return FRooms.get(); }
    TSketcher *Sketcher() const { return FSketcher.get(); }
    ViewTools::TRulers *Rulers() const { return FRulers.get(); }

    // Pricing (SDIAppFormPricing.cpp): the price dialog, made on first use and kept for the
    // run; every use collects the project anew.
public:
    Pricing::TSimplePriceMakingDlg *PriceDialog();
    void mmaPrintReportsClick();  // "Спецификация": the price dialog
    void mmaItemsListClick();     // "Список объектов": the order's item list at once
    void mmaAdditionsClick();     // "Надбавки"
    // "Титульный лист": the order's title sheet with the picture of view 0 and the total.
    void mmaOrderTitleClick();
    // View 0 without grid, frames, lamp markers or selection, 1.5 times its size, as
    // "PrintFile/title.jpg" of the data root; the file's path.
    QString RenderTitlePicture();
    Pricing::TOrderTexts OrderTexts() const;
    void mmaUEClick();            // "Валюта..."
    // "Цены" > "Экспорт" and "Импорт": the execution variants' prices in a ".cvp" file.
    void mmaPriceExportClick();
    void mmaPriceImportClick();
    // Tests answer the price file's dialog (empty: cancelled) and "Загружать вместе с ценами?".
    std::function<QString(bool save)> PriceFileHook;
    std::function<bool()> PriceImportWithPricesHook;
    Pricing::TPriceUnit &PriceUnit() { return *FPriceUnit; }
    Pricing::TPriceUEForm *PriceUEForm() const { return FPriceUEForm; }

    // The numbered objects (SDIAppFormNumbers.cpp): "Нумерация" draws each one's number over the
    // views; "Активное окно(с нумерацией)" prints the active view with them and their list.
    void mmaShowNumbersClick(QObject *sender);
    // The hidden "Виртуальный источник света" of the numbering: renders the views.
    void sbIsNumbersArticlesClick();
    void mmaWindowNumbersClick();
    void PaintObjectNumbers(QPainter &canvas);
    bool ShowsObjectNumbers() const;
    QPointer<QAction> FShowNumbers; // (asked at every paint: no lookup by name)
    std::vector<Pricing::TNumberedObject> NumberedObjects() const;
    // Set by tests: the numbered print is written as this PDF instead of shown.
    QString NumberedPrintPdf;

    // The room prints (SDIAppFormRoomPrints.cpp): "Экспликация", "Активное окно" (the plan of
    // the active view) and "Все окна" (the sheet of every visible view).
    void mmaRoomsClick();
    void mmaWindowClick();
    void mmaPrintAllWindowClick();
    // Set by tests: the room prints are written as this PDF instead of shown.
    QString RoomPrintPdf;

    // The objects' animation (SDIAppFormAnimation.cpp): "Анимация объектов" (the mouse mode in
    // which a click plays one object) and the play of every animated object.
    void AnimationSBClick();
    void AnimationAllSBClick();
    // One frame (from 1) of the node's run, or of its children's when it has none of its own;
    // whether anything under it moved.
    bool AnimateObjectStep(TInfoFurnitureNode *node, int frame);

    // The order's road (SDIAppFormOrderCommands.cpp): "Нанесение размеров" presses the
    // dimensions button; the catalogue opened at "Серии" or "Аксессуары".
    void mmaMorvaSizingClick();
    void MorvaSizingClick() { mmaMorvaSizingClick(); }
    void OpenCatalogueAt(const QString &section);
    // The order menus' items, each running the command it repeats.
    void menuAddSizesClick() { mmaMorvaSizingClick(); }
    void mmaMorvaAddShkafClick();
    void menuAddObjectClick() { mmaMorvaAddShkafClick(); }
    void mmaMorvaAddAccesClick();
    void menuReportSpecClick() { mmaPrintReportsClick(); }
    void menuReportNadbavkiClick() { mmaAdditionsClick(); }
    void menuReportTitleClick() { btnPrintClick(); }
    void btnPrintClick() { mmaWindowClick(); }
    void menuPrintActiveWindClick() { mmaWindowClick(); }
    void menuPrintAllClick() { mmaPrintAllWindowClick(); }
    void R1Click() { mmaObjectCatalogueClick(); }
    // "Привязки": the anchors' chooser.
    void btnAnchorsClick();

    // The work regime of the views (SDIAppFormRegimes.cpp): "2D Планировщик", "3D Планировщик"
    // and "3D Конструктор" of "Режим работы", the 2D planner's button over the views, and the
    // regime a loaded project ends in.
    void mi2DPlaneClick();
    void mi3DPlaneClick();
    void mi3DProdClick();
    void ConturRegimeSBClick();
    // "Показать все": the active view fitted around every object.
    void BtnAlignAllClick();

private:
    void WireRegimeCommands();
    // The main view takes `regime`, the products follow, and the views render.
    void SwitchMainRegime(uint32_t regime);
    // A dropped pending insertion, as a regime command starts.
    void CancelPendingInsertion();
    // After a load: a project not in the 3D planner ends in the 2D planner, the products in the
    // view's regime, the 2D planner fitted around them, the object list anew.
    void ApplyLoadedRegime();

private:
    void WirePricing();
    void WireNumbers();
    void WireRoomPrints();
    void WireAnimation();
    void WireOrderCommands();
    Pricing::TRoomPrintInputs RoomPrintInputs() const;
    void CollectPrices();
    // The price dialog's fitting list of the scene as it stands, at the rate.
    std::vector<Pricing::TFittingLine> SceneFittingLines() const;
    std::unique_ptr<Pricing::TPriceUnit> FPriceUnit;
    Pricing::TSimplePriceMakingDlg *FPriceDlg = nullptr;
    Pricing::TPriceUEForm *FPriceUEForm = nullptr;
};
