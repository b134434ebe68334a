// The tool pages dock and the information tree behind them: its pages, its progress window, its
// part of the project file and the scaling tool.
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/DockKeeper.h"
#include "mainwindow/ui/SDIAppFormCommon.h"
#include "mainwindow/ui/InfoTreeOverlays.h"
#include "cupboard/Interior/Interior.h"
#include "cupboard/CupboardServices.h"

#include "controls/ui/MessageBox.h"
#include "engine/Camera.h"
#include "engine/Controler.h"
#include "engine/MyD3DApp.h"
#include "engine/ZoneLines.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/PanelAnalysis.h"
#include "infotree/ui/InfoScalingFrame.h"
#include "infotree/ui/InfoTreeFrame.h"
#include "mainwindow/ui/ProgressWindow.h"
#include "mainwindow/ui/ToolPages.h"
#include "scene/FurnitureTree.h"
#include "scene/HierarchyTree.h"
#include "viewtools/Mirror.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {
// The information tree reports its long work through this window.
class TInfoTreeProgress : public InfoFurniture::IInfoProgress {
public:
    explicit TInfoTreeProgress(TInfoProgress *window) : FWindow(window) {}
    // Fills the window before starting it, so it opens with the current captions and counts. When
    // ProgressStart refuses, no step is sent and the caller gets false. The three phases share
    // ProgressStep and differ only in its argument: 1 here, 0 in Step, 2 in End.
    bool Begin(uint32_t flags) override
    {
        Copy();
        if (!FWindow->ProgressStart(flags)) return false;
        FWindow->ProgressStep(1);
        return true;
    }
    // May throw, so work that calls it must be ready to unwind at any step. The cancel test comes
    // after ProgressStep, so the window has taken the new counts before the user's answer is read.
    void Step() override
    {
        Copy();
        FWindow->ProgressStep(0);
        // A stage offering Cancel ends here once the user pressed it (the interface's promise:
        // a folder load keeps what it made, re-dressing keeps the slots done).
        if (FWindow->Cancelled()) throw NkError(TranslateText(QStringLiteral("Отмена действия")));
    }
    void End() override { FWindow->ProgressStep(2); }

private:
    // The tree's side writes its captions and counts into the fields inherited from IInfoProgress,
    // and the window draws from its own. Nothing links the two but this copy, so it has to run
    // before the window is started or stepped, or the window shows the previous object.
    void Copy()
    {
        FWindow->setWindowTitle(Caption);
        FWindow->ObjectLabel = ObjectLabel;
        FWindow->ElementLabel = ElementLabel;
        FWindow->ObjectName = ObjectName;
        FWindow->ElementName = ElementName;
        FWindow->Progress.ObjectCount = ObjectCount;
        FWindow->Progress.ObjectPos = ObjectPos;
        FWindow->Progress.ElementCount = ElementCount;
        FWindow->Progress.ElementPos = ElementPos;
    }
    // Borrowed: this class does not delete the window, which must outlive it.
    TInfoProgress *FWindow;
};
}

// Needs the 3D application, the furniture tree and a connected information tree, hence its place
// in WireInfoTree. The dock is made first because the pages and the lambdas below all go through
// FToolPages.
void TSDIAppForm::WireToolPages()
{
    FToolPages = new TToolPages(this);
    addDockWidget(Qt::RightDockWidgetArea, FToolPages);
    TDockPlace place;
    ReadDockPlace(ProgramFolderFile("settings.ini"), ToolPagesKeys(), place);
    FToolPagesPlace = new TDockKeeper(this, FToolPages, place);
    FrameInfoTree1 = new TFrameInfoTree(FToolPages);
    FToolPages->AddPage(QStringLiteral("tcInfoTree"), FrameInfoTree1);
    WireInfoTreeCommand();
    FrameInfoTree1->IsPageActive = [this] { return FToolPages->IsToolTabActive(QStringLiteral("tcInfoTree")); };
    FrameInfoTree1->ShowPage = [this](bool show) { FToolPages->ShowToolTab(show ? QStringLiteral("tcInfoTree") : QString()); };
    FrameInfoTree1->RequestRender = [this] { FD3DApp->Render(); };
    FrameInfoTree1->SetTree(InfoFurniture::FindInfoTree(FFurnitureTree));
    // The controller is looked up at each call, not captured, so a missing one gives null.
    FrameInfoTree1->ControlledObject = [this]() -> CFurnitureAbout * { return FControler ? FControler->Common() : nullptr; };
    FrameInfoTree1->ScaleSelected = [this](float fx, float fy, float fz) {
        ViewTools::ScaleSelectedObjects(FFurnitureTree, fx, fy, fz, [this] { FD3DApp->Render(); });
    };
    FrameInfoScaling1 = new TFrameInfoScaling(FToolPages);
    FToolPages->AddPage(QStringLiteral("tcInfoScaling"), FrameInfoScaling1);
    FrameInfoScaling1->Bind(FFurnitureTree);
    FrameInfoScaling1->IsPageActive = [this] { return FToolPages->IsToolTabActive(QStringLiteral("tcInfoScaling")); };
    FrameInfoScaling1->ShowPage = [this] { FToolPages->ShowToolTab(QStringLiteral("tcInfoScaling")); };
    FrameInfoScaling1->RequestRender = [this] { FD3DApp->Render(); };
    FrameInfoScaling1->ClearControllerSelection = [this] { if (FControler) FControler->Select(nullptr); };
    FrameInfoScaling1->SetMouseMode = [this](int mode) { FToolPages->SetMouseMode(mode, 0); };
    // The cut lines over every view while the scaling page is up.
    const auto scalingUp = [this] { return FToolPages->IsToolTabActive(QStringLiteral("tcInfoScaling")); };
    // The page and the address of PaintZoneLines serve as the handler's identity; the address is
    // never called through this pointer. The same scalingUp test guards the painting and the
    // whole-view condition, so the two cannot disagree.
    FD3DApp->AddCanvasPaintHandler(FrameInfoScaling1, reinterpret_cast<const void *>(&PaintZoneLines), [this, scalingUp](QPainter &canvas) {
        if (!scalingUp()) return;
        std::vector<TZoneLines> lines;
        // The zones of all three axes go into one list and are drawn in a single call: two zones
        // on the first axis and one on the third give three entries.
        for (int axis = 0; axis < 3; ++axis)
            for (const InfoScaling::TZoneScaling &zone : FrameInfoScaling1->Zones(axis))
                lines.push_back({zone.Direction, zone.Border1, zone.Border2});
        PaintZoneLines(canvas, *FD3DApp, lines);
    }, 1, FD3DApp->WholeViewWhile(scalingUp));
    // The tree and the page test are passed as functions, so the overlays ask for the present
    // state instead of keeping a copy from start-up.
    InstallInfoTreeOverlays(*FD3DApp, [this] { return FFurnitureTree; },
                            [this] { return FToolPages->IsToolTabActive(QStringLiteral("tcInfoTree")); });
    QToolBar *bar = addToolBar(TranslateText(QStringLiteral("Трансформация")));
    bar->setObjectName(QStringLiteral("ScalingBar"));
    transformBtn = bar->addAction(TranslateText(QStringLiteral("Трансформация")), this, &TSDIAppForm::mmaInfoScalingClick);
    transformBtn->setObjectName(QStringLiteral("transformBtn"));
    transformBtn->setEnabled(false);
    // The curve editor puts its command on this same bar and its page into the dock, so both must
    // exist by now.
    InstallSketcher(bar);
    InstallDimensions();
}

void TSDIAppForm::WireInfoTreeCommand()
{
    // "Вид" > "Дерево объектов": the object tree's page, up until the user closes it or takes
    // another page; while up it shows the roots of the views' selection. The mark follows the page.
    QMenu *view = findChild<QMenu *>(QStringLiteral("mmaView"));
    if (!view) return;
    const QString page = QStringLiteral("tcInfoTree");
    QAction *item = view->addAction(TranslateText(QStringLiteral("Дерево объектов")));
    item->setObjectName(QStringLiteral("mmaInfoTree"));
    item->setCheckable(true);
    // Listens to triggered, not toggled: setChecked in the handler below does not emit triggered,
    // so following the page never switches pages in turn.
    connect(item, &QAction::triggered, this, [this, page](bool on) {
        // Unchecking closes the dock's page only if it is this one; another page that has taken
        // its place stays up.
        if (on) FToolPages->ShowToolTab(page);
        else if (FToolPages->IsToolTabActive(page)) FToolPages->ShowToolTab(QString());
    });
    // The item is the connection's context, so the connection ends with it and the captured
    // pointer is not used after its deletion.
    connect(FToolPages, &TToolPages::ToolTabChanged, item, [this, item, page](const QString &name) {
        item->setChecked(name == page);
        if (name == page) FrameInfoTree1->ShowSelection();
    });
}

void TSDIAppForm::mmaInfoScalingClick()
{
    if (FrameInfoScaling1) FrameInfoScaling1->OpenScaling();
}

void TSDIAppForm::FollowScalingPage()
{
    // The order of the tests matters: Refresh runs only with a frame that has a node, and it does
    // the updating as well as answering. True leaves the page as it is; false goes on to close it
    // if it is up.
    if (!FrameInfoScaling1 || !FrameInfoScaling1->Node() || FrameInfoScaling1->Refresh()) return;
    if (FToolPages->IsToolTabActive(QStringLiteral("tcInfoScaling"))) FToolPages->ShowToolTab(QString());
}

bool TSDIAppForm::ScalingMoveGuard(int x, int y)
{
    CCamera *camera = FD3DApp ? FD3DApp->GetViewCamera(uint32_t(FD3DApp->ActiveView)) : nullptr;
    if (!FrameInfoScaling1 || !camera) return false;
    // The view vector runs from eye to target and is not normalised: an eye at (0, 5, 0) looking
    // at the origin gives (0, -5, 0).
    D3DVECTOR origin, direction, view{camera->m_vTarget.x - camera->m_vEye.x, camera->m_vTarget.y - camera->m_vEye.y,
                                      camera->m_vTarget.z - camera->m_vEye.z};
    // Turns the pixel into a ray in the active view; the scaling frame decides from that ray and
    // the view vector.
    FD3DApp->Unproject(float(x), float(y), origin, direction, false);
    return FrameInfoScaling1->MouseMoveGuard(view, origin, direction);
}

// The questions and messages of cabinet parts about their fittings (a runner is not edited, a
// handle belongs to a front or a drawer group) are the window's boxes.
void TSDIAppForm::WireCupboardQuestions()
{
    const QString caption = TranslateText(QStringLiteral("Предупреждение"));
    TCupboardServices &services = FDocument->CabinetServices;
    services.Tell = [this, caption](const QString &text) { ShowMessage(this, QMessageBox::Warning, caption, text); };
    services.AskYesCancel = [this, caption](const QString &text) {
        return QMessageBox::warning(this, caption, text, QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
    };
    // Yes gives 1, No gives 0 and Cancel gives -1. Closing the box with Escape counts as Cancel,
    // so -1 must not be read as a plain true.
    services.AskYesNoCancel = [this, caption](const QString &text) {
        const int answer = QMessageBox::warning(this, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return answer == QMessageBox::Yes ? 1 : answer == QMessageBox::No ? 0 : -1;
    };
}

void TSDIAppForm::WireInfoTree()
{
    using namespace InfoFurniture;
    EnableInfoTrees();
    FDocument->ConnectCabinets();
    WireCupboardQuestions();
    TInfoFurnitureTree *info = FDocument->ConnectInformation();
    // The lines below use the tree without testing it again.
    NK_CHECK_TEXT(info != nullptr, "InfoTree");
    // A mirror panel reflects in its main planes.
    FD3DApp->Mirrors.PanelPlane = [](const _COMPLEXMESH &mesh, int k, D3DPOINTDIR &plane) {
        // A mesh with no node, or a node with no information, has no main plane and yields false;
        // plane is then left untouched.
        TInfoFurnitureNode *info = mesh.Node ? mesh.Node->GetInfoNode() : nullptr;
        return info && info->MainPlane(k, plane.point, plane.direction);
    };
    WireToolPages();
    FInfoTreeProgress = std::make_unique<TInfoTreeProgress>(FInfoProgress);
    // The tree gets a bare pointer while the form owns the object, so the form must keep it as
    // long as the tree may report progress.
    info->Parts.Progress = FInfoTreeProgress.get();
    FInfoTreeLinks.push_back(info->Notices.Telling.Subscribe([this](const QString &text) {
        ShowMessage(this, QMessageBox::Information, QString(), text);
    }));
    CFurnitureTree *tree = FFurnitureTree;
    FDocument->SetOwner(Project::TAG_INFTREE,
                        {[tree](TMemoryCursor &c) { InfoTreeWrite(tree, c, 0); },
                         [tree](TMemoryCursor &c, uint32_t, int16_t) { InfoTreeRead(tree, c, 0); }});
    // With an information tree in the file the trees wait while the objects are read and take
    // their nodes from the file; without one every new node is a decor object, analysed after.
    FDocument->BeforeObjects = [tree](bool hadInfoTree) {
        // The suspension is lifted only in AfterObjects, so the two callbacks must come in pairs
        // and with the same flag.
        if (hadInfoTree) SuspendInfoTrees();
        else if (TInfoFurnitureTree *info = FindInfoTree(tree)) info->ForcedNodeType = TInfoFurnitureNode::TypeDecor;
    };
    FDocument->AfterObjects = [tree](bool hadInfoTree) {
        if (hadInfoTree) {
            ResumeInfoTrees();
            return;
        }
        // Cleared before the analysis; left set, it would go on forcing the decor type on objects
        // added after the load.
        if (TInfoFurnitureTree *info = FindInfoTree(tree)) info->ForcedNodeType = 0;
        // Runs once all objects are read, handing each node of the GetFirst and GetNext chain to
        // the analysis by its key.
        for (CFurnitureNode *node = tree->GetFirst(); node; node = node->GetNext()) AnalyseInfoNode(tree, node->GetKey());
    };
}
