// The documents on the draft window: the live views stored into the current document and a
// document's view states, layout, pending scales and title cells brought onto the window; the
// document buttons and the tree marks.
#include "drafts/ui/DraftWindowForm.h"

#include "drafts/ui/DraftButtons.h"

#include "drafts/DraftViews.h"
#include "dimensions/DimensionBase.h"
#include "drafts/PaneLayout.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "scene/FurnitureTree.h"
#include "scene/NodeGeometry.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

namespace Drafts {

void TDraftWindowDlg::StoreCurrentDocument()
{
    if (TViewPanel *d = Current()) StoreViewState(*d);
}

void TDraftWindowDlg::SelectCurrentDocument(bool refresh)
{
    FState.FCurrentDocument = -1;
    QTreeWidgetItem *chosen = ObjectsTreeView->currentItem();
    for (size_t i = 0; chosen && i < FState.FDocuments.size(); ++i) {
        const int item = FState.FDocuments[i].FTreeItem;
        if (item >= 0 && size_t(item) < FItems.size() && FItems[size_t(item)] == chosen) {
            FState.FCurrentDocument = int(i);
            break;
        }
    }
    // The base shows and places the items of the document's object; a document shown next
    // places them again for its own panes.
    const TViewPanel *d = Current();
    FSizeBaze.SetCurrentNode(d ? d->FNode : nullptr);
    if (refresh || !d) FSizeBaze.RefreshView(-1);
}

void TDraftWindowDlg::ShowCurrentDocument(bool matricesApplied)
{
    SelectCurrentDocument(false);
    if (TViewPanel *d = Current()) ApplyViewState(*d, matricesApplied);
}

void TDraftWindowDlg::StoreViewState(TViewPanel &d)
{
    const int l = d.FLayout;
    if (!FApp || l < 0 || l >= LayoutCount || d.FFresh[size_t(l)]) return;
    for (int p = 0; p < PaneCount; ++p) {
        const size_t i = size_t(Cell(p, l));
        d.FViewKind[i] = FViewKinds[size_t(p)];
        d.FRenderMode[i] = FApp->GetViewRenderMode(uint32_t(p));
        const CCamera &c = *FCameras[size_t(p)];
        d.FProjection[i] = c.m_iProjection;
        d.FEye[i] = c.m_vEye;
        d.FUp[i] = c.m_vUp;
        d.FTarget[i] = c.m_vTarget;
    }
    d.FMaximized[size_t(l)] = FMaximizedView;
    d.FName = Cell_2_2->text();
    d.FCount = Cell_3_2->text();
}

void TDraftWindowDlg::SetViewCamera(int view, int kind)
{
    D3DVECTOR max, min;
    GetTreeBounds(FDraftTree.get(), max, min);
    D3DVECTOR centre{};
    if (FDraftTree && FDraftTree->GetFirst()) centre = {(max.x + min.x) / 2, (max.y + min.y) / 2, (max.z + min.z) / 2};
    const TStandardCamera s = StandardCamera(kind, centre, FCameraDistance);
    ForViewCamera(view, [&](CCamera &c) {
        c.SetViewAndProjection(s.Projection, s.Eye, s.Target, s.Up, s.Near, s.Far);
        if (FDraftTree && FDraftTree->GetFirst()) FApp->ZoomToExtents(0);
    });
}

void TDraftWindowDlg::ApplyViewState(TViewPanel &d, bool matricesApplied)
{
    IsPrint->setChecked(d.FIsPrint);
    IsInclude->setChecked(d.FIsInclude);
    for (int l = 0; l < LayoutCount; ++l)
        if (d.FLayoutButtons[size_t(l)]) {
            d.FLayout = l;
            FLayoutType = l + 1;
            break;
        }
    const int l = d.FLayout;
    FMaximizedView = d.FMaximized[size_t(l)];
    // The cameras are set from the document below and its drawing scales kept after the fit.
    DrawPanelResize(false);
    if (FDraftTree && d.FNode && l == 0 && d.FFresh[0] && FDraftTree->Count() == 1 && FDraftTree->GetFirst()->IsChild())
        d.FViewKind[0] = GetLargestFaceView(FDraftTree->GetFirst());
    for (int p = 0; p < PaneCount; ++p) {
        const size_t i = size_t(Cell(p, l));
        FApp->SetViewRenderMode(uint32_t(p), d.FRenderMode[i]);
        FViewKinds[size_t(p)] = d.FViewKind[i];
        if (d.FFresh[size_t(l)]) {
            SetViewCamera(p, d.FViewKind[i]);
        } else {
            ForViewCamera(p, [&](CCamera &c) { c.SetViewAndProjection(d.FProjection[i], d.FEye[i], d.FTarget[i], d.FUp[i], 0.1f, 1000.0f); });
        }
    }
    const bool fresh = d.FFresh[size_t(l)] != 0;
    for (int p = 0; p < PaneCount; ++p) {
        double &pending = d.FPendingScale[size_t(Cell(p, l))];
        if (pending == 0) continue;
        ForViewCamera(p, [&](CCamera &c) {
            const double s = FApp->GetScreenScale(nullptr);
            // A zero screen scale changes no zoom (it would divide by zero).
            if (s > 0) c.Zoom(float(pending / (s * MillimetreScale)));
        });
        d.FScale[size_t(p)] = pending;
        pending = 0;
    }
    if (BtnZoomWindow) {
        const QSignalBlocker still(BtnZoomWindow);
        BtnZoomWindow->setChecked(d.FMaximized[size_t(l)] != 0);
    }
    Dimensions::TSizeBaze &base = FSizeBaze;
    base.View = 0;
    SetCurrentView(0);
    if (FDraftTree && !matricesApplied) FDraftTree->ApplyAllMatrices();
    // Every showing fits the panes with one common scale; a pane given a drawing scale keeps it.
    // The items were updated when the document was chosen (`SelectCurrentDocument`, just
    // before), and nothing here changes them: their update is repeated.
    FitPanesToOneScale();
    KeepDrawingScales(true, true);
    // A layout shown the first time gets its overall sizes, pane by pane, with the setting on.
    // The panes are the same views in every layout: one that has them from another layout
    // keeps those, or they would lie twice.
    if (fresh && !FExplodedEntry && base.AutoSize)
        for (int k = 0; k < PaneCount; ++k) {
            SetCurrentView(k);
            if (!HoldsOverallSizes(k)) AutoSizeClick();
            base.View = k;
        }
    // A shown document starts on view 0, for the window and its dimensions alike.
    SetCurrentView(0);
    base.View = 0;
    d.FFresh[size_t(l)] = 0;
    if (d.FName.isEmpty()) d.FName = FEntryCaption;
    if (d.FCount.isEmpty()) d.FCount = QStringLiteral("1");
    Cell_2_2->setText(d.FName);
    Cell_3_2->setText(d.FCount);
}

void TDraftWindowDlg::UpdateDocumentButtons()
{
    const TDocumentButtons b = DocumentButtons(FState.FDocuments, FState.FCurrentDocument, false, [this](int i) {
        const int item = FState.FDocuments[size_t(i)].FTreeItem;
        return item >= 0 && size_t(item) < FListing.Entries.size() && FListing.Entries[size_t(item)].Root;
    });
    if (BtnZoomWindow) BtnZoomWindow->setEnabled(FSizeBaze.CurrentItem == nullptr);
    IsAllPrint->setChecked(b.AllPrint);
    IsAllInclude->setChecked(b.AllInclude);
    IsInclude->setEnabled(b.IncludeEnabled);
    if (const TViewPanel *d = Current()) {
        IsPrint->setChecked(d->FIsPrint);
        IsInclude->setChecked(d->FIsInclude);
    }
    for (size_t i = 0; i < FState.FDocuments.size(); ++i) {
        const int item = FState.FDocuments[i].FTreeItem;
        if (item >= 0 && size_t(item) < FItems.size()) UpdateDocumentIcon(FItems[size_t(item)], b.Icons[i]);
    }
}

void TDraftWindowDlg::CellsToTexts()
{
    FState.TitleTexts[TitleOrder] = Cell_1_2->text();
    FState.TitleTexts[TitleAccepted] = Cell_4_2->text();
    FState.TitleTexts[TitleDelivery] = Cell_5_2->text();
    FState.TitleTexts[TitleCustomer] = Cell_6_2->text();
    FState.TitleTexts[TitleAuthor] = Cell_s_2->text();
}

void TDraftWindowDlg::TextsToCells()
{
    Cell_1_2->setText(FState.TitleTexts[TitleOrder]);
    Cell_4_2->setText(FState.TitleTexts[TitleAccepted]);
    Cell_5_2->setText(FState.TitleTexts[TitleDelivery]);
    Cell_6_2->setText(FState.TitleTexts[TitleCustomer]);
    Cell_s_2->setText(FState.TitleTexts[TitleAuthor]);
}

}
