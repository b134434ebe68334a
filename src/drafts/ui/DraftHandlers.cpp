// The draft window's handlers by the names of its controls: the objects tree's click, the pane
// menu's view and mode commands, the camera tools, the layout dialog and the panes' mouse.
#include "drafts/ui/DraftWindowForm.h"

#include "dimensions/ui/FrameMechanic.h"
#include "drafts/DraftMilling.h"
#include "dimensions/DimensionBase.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "viewtools/ui/CameraSetups.h"

#include "drafts/PaneLayout.h"

#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

namespace Drafts {

// Turns the tree's current item into its index in FItems, which is the entry number ChooseEntry
// takes. Without a current item nothing happens.
void TDraftWindowDlg::ObjectsTreeViewClick()
{
    const QTreeWidgetItem *chosen = ObjectsTreeView->currentItem();
    for (size_t i = 0; chosen && i < FItems.size(); ++i)
        if (FItems[i] == chosen) {
            ChooseEntry(int(i));
            return;
        }
}

void TDraftWindowDlg::pmUpViewBtnClick() { SetViewKind(ViewTop); }
void TDraftWindowDlg::pmDownViewBtnClick() { SetViewKind(ViewBottom); }
void TDraftWindowDlg::pbFrontViewBtnClick() { SetViewKind(ViewFront); }
void TDraftWindowDlg::pmBackViewBtnClick() { SetViewKind(ViewBack); }
void TDraftWindowDlg::pmLeftViewBtnClick() { SetViewKind(ViewRight); }
void TDraftWindowDlg::pmRightViewBtnClick() { SetViewKind(ViewLeft); }
void TDraftWindowDlg::pmPerspectiveViewBtnClick() { SetViewKind(ViewAxonometric); }
// These mode numbers are the ones the three render buttons use.
void TDraftWindowDlg::pmOutlineBtnClick() { SetRenderMode(5); }
void TDraftWindowDlg::pmPlotBtnClick() { SetRenderMode(3); }
void TDraftWindowDlg::pmFullplotBtnClick() { SetRenderMode(4); }

namespace {
// The camera tool buttons in the column's order, their names and tools.
struct TDraftCameraTool {
    // The button's object name, the only link between a button in FCameraButtons and its tool.
    const char *Name;
    // The value FCameraTool takes while the button is down; 0 is kept for no tool.
    int Tool;
};
constexpr TDraftCameraTool DraftCameraTools[] = {{"BtnZoomArea", 3}, {"BtnRotate", 5}, {"BtnZoom", 6}, {"BtnSlide", 4}, {"BtnUnknown", 16}};

// Gives 0 for an unknown name. As no button's tool is 0, CameraToolClick lets such a button up
// whenever any tool is put down.
int DraftCameraToolOf(const char *name)
{
    for (const TDraftCameraTool &t : DraftCameraTools)
        if (qstrcmp(t.Name, name) == 0) return t.Tool;
    return 0;
}
}

void TDraftWindowDlg::CameraToolClick(int tool, bool down)
{
    // One tool at a time: a button put down lets the others up.
    if (down)
        for (QToolButton *b : FCameraButtons)
            if (DraftCameraToolOf(b->objectName().toLatin1().constData()) != tool) b->setChecked(false);
    // A camera tool ends whatever the dimension toolbar was doing.
    if (down) FrameMechanic1->LeaveMode();
    // A button going up clears the tool only if the tool is its own. While 3 is active, a late
    // release of the button for 5 keeps 3, whereas the release of the button for 3 gives 0.
    SetCameraTool(down ? tool : (FCameraTool == tool ? 0 : FCameraTool));
}

void TDraftWindowDlg::BtnZoomAreaClick(bool down) { CameraToolClick(3, down); }
void TDraftWindowDlg::BtnSlideClick(bool down) { CameraToolClick(4, down); }
void TDraftWindowDlg::BtnRotateClick(bool down) { CameraToolClick(5, down); }
void TDraftWindowDlg::BtnZoomClick(bool down) { CameraToolClick(6, down); }
void TDraftWindowDlg::BtnUnknownClick(bool down) { CameraToolClick(16, down); }
void TDraftWindowDlg::CanselOpClick() { ReleaseCameraButtons(); }

// Chooses the current document's entry again, so that the new button state is taken up. A document
// without an entry (-1) is left alone.
void TDraftWindowDlg::btnIsFurnitureClick()
{
    if (const TViewPanel *d = Current(); d && d->FTreeItem >= 0) ChooseEntry(d->FTreeItem);
}

void TDraftWindowDlg::pmPropertiesBtnClick()
{
    TformCameraSetups dialog(this);
    dialog.ChooseOnly = true;
    // The document's first down button, else the layout shown.
    int shown = FLayoutType;
    // Layouts are numbered from 1 in the dialog and from 0 in the document: the first button down
    // at index 4 gives layout 5.
    if (const TViewPanel *d = Current()) {
        std::array<bool, LayoutCount> down{};
        d->ShowLayoutButtons(down);
        for (int l = 0; l < LayoutCount; ++l)
            if (down[size_t(l)]) {
                shown = l + 1;
                break;
            }
    }
    dialog.SetLayout(shown);
    // A ChooseLayout callback, when set, takes the place of the modal dialog and answers whether
    // the choice is accepted.
    if (ChooseLayout ? ChooseLayout(dialog) : dialog.exec() == QDialog::Accepted) {
        ApplyLayoutDialog(dialog);
        SetCurrentView(0);
    }
    // Runs after a cancelled dialog as well.
    FollowRenderButtons();
    FollowTemplateButtons();
}

void TDraftWindowDlg::ApplyLayoutDialog(const TformCameraSetups &dialog) { SetLayoutType(dialog.Layout()); }

// Coordinates arrive in panel pixels. The pane under the mouse is made current first, since the
// rectangle used for the toolbar below is that of the active pane.
void TDraftWindowDlg::MainPaintBoxMouseDown(int x, int y, int button, int shift)
{
    // A press outside the panes gives a negative result and keeps the current view.
    if (FApp) SetCurrentView(FApp->SelectViewAt(x, y) >= 0 ? FApp->ActiveView : CurrentView());
    // One press starts both uses of the point: the origin of a camera drag and the fixed corner of
    // the zoom frame.
    FDragX = FFrameX = x;
    FDragY = FFrameY = y;
    FFraming = FCameraTool == 3 && button == 0;
    ObjectsTreeView->setFocus();
    // The menu opens only while no dimension is in progress. In any other size state this press
    // goes on to the toolbar, unlike the press that opens the menu.
    if (button == 1 && Dimensions::GetSizeState() == 0) {
        ViewMenu->popup(DrawPanel->mapToGlobal(QPoint(x, y)));
        return;
    }
    // The toolbar hears the press with a camera tool too.
    if (!FExplodedEntry && FApp) {
        const RECT r = FApp->ActiveRect();
        FrameMechanic1->MouseDown(button, shift, x - r.left, y - r.top);
    }
}

void TDraftWindowDlg::PaintBox1MouseMove(int x, int y, int shift)
{
    if (!FCameraTool) {
        if (!FExplodedEntry && FApp) {
            const RECT r = FApp->ActiveRect();
            FrameMechanic1->MouseMove(shift, x - r.left, y - r.top);
        }
        // Key strokes reach the window while the mouse is over the panes.
        EditOnKey->setFocus();
        return;
    }
    // With a camera tool, moves without the left button do nothing.
    if (!(shift & SS_LEFT)) return;
    if (FCameraTool == 3) {
        // The frame follows the mouse; the drawing stays until the button is let go.
        FFrameX = x;
        FFrameY = y;
        if (FApp) {
            // Cleared before rendering because the frame lies in the active pane alone.
            FApp->RenderAllViews = false;
            FApp->Render();
        }
        return;
    }
    // CameraDrag gets the step since the last move, so the drag point must advance each time: x
    // going 100, 110, 125 gives 10, then 15. The frame tool returned above, as its corner has to
    // stay fixed.
    CameraDrag(x - FDragX, y - FDragY);
    FDragX = x;
    FDragY = y;
}

void TDraftWindowDlg::MainPaintBoxMouseUp(int x, int y, int button, int shift)
{
    ObjectsTreeView->setFocus();
    // Keeps the result of a finished camera drag in the document. For the frame tool this is the
    // view before the zoom, and it is stored again afterwards.
    if (FCameraTool && button == 0) StoreCurrentDocument();
    if (FCameraTool == 3 && button == 0) {
        // A release without a frame begun by a press must not zoom.
        if (!FFraming || !FApp) return;
        // Ended before Render, or the frame would be painted over the zoomed view.
        FFraming = false;
        // ZoomArea is given panel coordinates, while the toolbar calls subtract the pane's corner.
        ForViewCamera(CurrentView(), [&](CCamera &c) { c.ZoomArea(float(FDragX), float(FDragY), float(x), float(y)); });
        StoreCurrentDocument();
        Render();
        return;
    }
    if (!FExplodedEntry && FApp) {
        const RECT r = FApp->ActiveRect();
        FrameMechanic1->MouseUp(button, shift, x - r.left, y - r.top);
    }
    FollowRenderButtons();
    FollowTemplateButtons();
}

void TDraftWindowDlg::MainPaintBoxDblClick(int x, int y, int button)
{
    // The toolbar gets a double click only with button 0, outside the exploded view and with no
    // camera tool active.
    if (button != 0 || FExplodedEntry || FCameraTool || !FApp) return;
    const RECT r = FApp->ActiveRect();
    FrameMechanic1->DblClick(x - r.left, y - r.top);
}

// Copies into the draft the source parts whose boxes overlap the given node's box, walking the
// whole source tree and not just the node's neighbours.
void TDraftWindowDlg::AddOverlappingParts(CFurnitureNode *node)
{
    if (!FSourceTree || !node) return;
    const CFurnitureAbout *chosen = node->GetAbout();
    std::function<void(CFurnitureNode *)> visit = [&](CFurnitureNode *n) {
        for (; n; n = n->GetNext()) {
            // A group is only descended into; the name and box tests apply to single parts.
            if (!n->IsChild()) {
                visit(n->GetChild());
                continue;
            }
            // Only parts whose product name begins with a line break qualify. The node itself is
            // excluded, as it would overlap its own box. The address of x stands for the three
            // consecutive coordinates of the vector.
            const CFurnitureAbout *a = n->GetAbout();
            if (n != node && a->m_Product.name.startsWith(QLatin1Char('\n')) &&
                BoxesOverlap(&chosen->m_vMin.x, &chosen->m_vMax.x, &a->m_vMin.x, &a->m_vMax.x))
                CopyIntoDraft(n);
        }
    };
    visit(FSourceTree->GetFirst());
}

void TDraftWindowDlg::DrawMillings(CFurnitureNode *node, const D3DMATRIX &placement)
{
    if (!FDraftTree || !node) return;
    // Placed when the choice applies the draft tree's matrices, after the service parts.
    AddMillingObjects(*FDraftTree, FMillings.PlacedOf(node, placement));
}

// The engine's view widgets are the panes; the drawing panel holds them.
void TDraftWindowDlg::TakePaneBoxes()
{
    // Indexed by the widget's own view number, so the order of the panel's children does not
    // matter: view 2 becomes "PaintBox3" and FPaneBoxes[2].
    static const char *const names[4] = {"PaintBox1", "PaintBox2", "PaintBox3", "PaintBox4"};
    MainPaintBox = DrawPanel;
    for (C3DViewWidget *pane : DrawPanel->findChildren<C3DViewWidget *>(Qt::FindDirectChildrenOnly))
        if (pane->View() >= 0 && pane->View() < 4) {
            pane->setObjectName(QString::fromLatin1(names[pane->View()]));
            FPaneBoxes[size_t(pane->View())] = pane;
        }
}

}
