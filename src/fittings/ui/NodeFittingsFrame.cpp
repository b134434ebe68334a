/*
 * Lists the fittings on one scene node and lets the user choose one, or a group of alike ones, in
 * a table or by a click in the 3D view. ShowNode collects and groups them and fills the table; the
 * current row then decides which editing page is in front and what both editing frames receive.
 * Those frames report changes and deletions through callbacks, which collect the list again and
 * choose a row anew. The lists hold plain pointers that this code never deletes.
 */
#include "fittings/ui/NodeFittingsFrame.h"
#include "fittings/ui/PainterCanvas.h"

#include "fittings/MasterFurniture.h"
#include "fittings/ui/BuckleFittingFrame.h"
#include "fittings/ui/FacialFittingFrame.h"
#include "engine/MyD3DApp.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "regimes/ViewRegime.h"
#include "scene/EngineLink.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Fittings {

namespace {

// Wraps the content in a captioned group on a new tab and hands the sheet back both as the result
// and through `frame`, which fills the caller's member. The tab itself carries the object name;
// the translated caption stands on the group. Content made without a parent gets its owner here.
QWidget *Sheet(QTabWidget *pages, const char *name, const char *caption, QWidget *&frame, QWidget *content)
{
    auto *sheet = new QWidget(pages);
    sheet->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(sheet);
    auto *group = new QGroupBox(Tr(caption), sheet);
    auto *inner = new QVBoxLayout(group);
    content->setParent(group);
    inner->addWidget(content);
    layout->addWidget(group);
    pages->addTab(sheet, QString::fromLatin1(name));
    frame = sheet;
    return sheet;
}
}

TFrameMatFurniture::TFrameMatFurniture(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatFurniture"));
    auto *layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    FrameMatFurnitureBuckle1 = new TFrameMatFurnitureBuckle;
    FrameMatFurnitureFacial1 = new TFrameMatFurnitureFacial;
    Sheet(Pages, "tcBuckle", "Крепежная фурнитура", tcBuckle, FrameMatFurnitureBuckle1);
    Sheet(Pages, "tcFacial", "Лицевая фурнитура", tcFacial, FrameMatFurnitureFacial1);
    Pages->setCurrentWidget(tcFacial);
    layout->addWidget(Pages);
    chIsGroup = new QCheckBox(Tr("Группировать"), this);
    chIsGroup->setObjectName(QStringLiteral("chIsGroup"));
    layout->addWidget(chIsGroup);
    sgFurnitures = new QTableWidget(1, 3, this);
    sgFurnitures->setObjectName(QStringLiteral("sgFurnitures"));
    sgFurnitures->setHorizontalHeaderLabels({Tr("Наименование"), Tr("Тип"), Tr("Кол-во")});
    sgFurnitures->setRowCount(0);
    sgFurnitures->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgFurnitures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgFurnitures->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(sgFurnitures, 1);
    // clicked comes from the user's action only, so a setChecked from code would not refill the
    // table.
    connect(chIsGroup, &QCheckBox::clicked, this, &TFrameMatFurniture::chIsGroupClick);
    // setCurrentCell does not emit cellClicked, which is why the methods that move the row call
    // sgFurnituresClick themselves.
    connect(sgFurnitures, &QTableWidget::cellClicked, this, &TFrameMatFurniture::sgFurnituresClick);
    FrameMatFurnitureBuckle1->OnChanged = FrameMatFurnitureFacial1->OnChanged = [this] { OnFittingChanged(); };
    FrameMatFurnitureBuckle1->OnDeleted = FrameMatFurnitureFacial1->OnDeleted = [this] { OnFittingDeleted(); };
}

void TFrameMatFurniture::Collect(TInfoFurnitureNode *node, std::vector<TMasterFurniture *> &out)
{
    // Only what a user sees: fastening fittings belong to their joints' patterns.
    TMasterFurniture::CollectOnNode(node, out, 0, false, -1);
}

// Makes the same tests as ShowNode but collects into a list of its own, so asking does not disturb
// what the frame shows.
bool TFrameMatFurniture::AppliesTo(TInfoFurnitureNode *node)
{
    if (!node || Regime::IsPlannerRegime(static_cast<uint32_t>(node->GetRegime()))) return false;
    std::vector<TMasterFurniture *> on;
    Collect(node, on);
    return !on.empty();
}

void TFrameMatFurniture::SetShown(bool shown)
{
    if (shown == FShown) return;
    // Has to be set before ShowNode, which stops before filling the table while FShown is false. A
    // node given to the hidden frame is remembered and filled in here.
    FShown = shown;
    setVisible(shown);
    if (shown) ShowNode(FNode);
    Render();
}

// The result tells whether the node has fittings to show, also while the frame is hidden.
bool TFrameMatFurniture::ShowNode(TInfoFurnitureNode *node)
{
    // The editing frames are emptied before the new node is examined, so an early return leaves
    // them with no fittings of the former one.
    FFittings.clear();
    FrameMatFurnitureFacial1->SetFittings(nullptr, {});
    FrameMatFurnitureBuckle1->SetFittings({});
    FNode = node;
    if (!node || Regime::IsPlannerRegime(static_cast<uint32_t>(node->GetRegime()))) return false;
    Collect(node, FFittings);
    if (FFittings.empty()) return false;
    if (!FShown) return true;
    FGroups.clear();
    // Groups keep the order in which their first member appears. Fittings A, B, A with equal
    // placements give {A, A} and {B}; an A with another placement starts a group of its own.
    for (TMasterFurniture *m : FFittings) {
        auto group = std::find_if(FGroups.begin(), FGroups.end(), [m](const std::vector<TMasterFurniture *> &g) {
            return g.front()->FName == m->FName && g.front()->FPlacement == m->FPlacement;
        });
        if (group == FGroups.end()) FGroups.push_back({m});
        else group->push_back(m);
    }
    FrameMatFurnitureFacial1->EnsureFurnitureSelected();
    FrameMatFurnitureBuckle1->FillCatalogue();
    FillGrid();
    return true;
}

void TFrameMatFurniture::chIsGroupClick() { FillGrid(); }

void TFrameMatFurniture::FillGrid()
{
    const bool grouped = chIsGroup->isChecked();
    const std::size_t rows = grouped ? FGroups.size() : FFittings.size();
    if (rows > 0) {
        sgFurnitures->setRowCount(static_cast<int>(rows));
        for (std::size_t r = 0; r < rows; ++r) {
            TMasterFurniture *first = grouped ? FGroups[r].front() : FFittings[r];
            // A group's row shows the sum of its members: parameters 1 and 2.5 give 3.5.
            double quantity = 0;
            if (grouped)
                for (TMasterFurniture *m : FGroups[r]) quantity += m->GetParameter();
            else quantity = first->GetParameter();
            const int row = static_cast<int>(r);
            sgFurnitures->setItem(row, 0, new QTableWidgetItem(first->FName));
            sgFurnitures->setItem(row, 1, new QTableWidgetItem(first->IsFastening() ? Tr("Креп.") : Tr("Лиц.")));
            // Fifteen significant digits hide the rounding of the sum: 0.1 + 0.2 is shown as 0.3,
            // not 0.30000000000000004.
            sgFurnitures->setItem(row, 2, new QTableWidgetItem(QString::number(quantity, 'g', 15)));
        }
    }
    sgFurnituresClick();
}

// A group is represented by its first member. Row -1, which the table gives when nothing is
// current, and rows past the list give null.
TMasterFurniture *TFrameMatFurniture::RowFitting(int row) const
{
    if (row < 0) return nullptr;
    const auto r = static_cast<std::size_t>(row);
    if (chIsGroup->isChecked()) return r < FGroups.size() ? FGroups[r].front() : nullptr;
    return r < FFittings.size() ? FFittings[r] : nullptr;
}

void TFrameMatFurniture::sgFurnituresClick()
{
    if (!FNode || !FShown || sgFurnitures->rowCount() == 0) return;
    // With no current row the first one is taken, so a freshly filled table has a fitting in the
    // editing frames.
    if (sgFurnitures->currentRow() < 0) sgFurnitures->setCurrentCell(0, 0);
    const int r = sgFurnitures->currentRow();
    TMasterFurniture *first = RowFitting(r);
    if (!first) return;
    Pages->setCurrentWidget(first->IsFacial() ? tcFacial : tcBuckle);
    if (chIsGroup->isChecked()) {
        // RowFitting returned a fitting for this row, so the index is within FGroups.
        const auto &group = FGroups[static_cast<std::size_t>(r)];
        FrameMatFurnitureFacial1->SetFittings(FNode, group);
        FrameMatFurnitureBuckle1->SetFittings(group);
    } else {
        FrameMatFurnitureBuckle1->SetFitting(first);
        FrameMatFurnitureFacial1->SetFitting(FNode, first);
    }
    Render();
}

void TFrameMatFurniture::OnFittingChanged()
{
    // The choice is noted before ShowNode rebuilds the lists, and the name is copied. Afterwards
    // the pointer is only compared, never followed. Grouped rows are matched by name, because a
    // group may have another first member after the change.
    TMasterFurniture *remembered = RowFitting(sgFurnitures->currentRow());
    const QString name = remembered ? remembered->FName : QString();
    ShowNode(FNode);
    const bool grouped = chIsGroup->isChecked();
    for (int r = 0; remembered && r < sgFurnitures->rowCount(); ++r)
        if (grouped ? RowFitting(r)->FName == name : RowFitting(r) == remembered) {
            sgFurnitures->setCurrentCell(r, 0);
            break;
        }
    sgFurnituresClick();
}

void TFrameMatFurniture::OnFittingDeleted()
{
    const int row = sgFurnitures->currentRow();
    if (OnOwnerChanged) OnOwnerChanged();
    ShowNode(FNode);
    // With no fittings left ShowNode returns before it reaches the table, so the old rows are
    // removed here. The return also keeps an empty table away from std::clamp, whose upper bound
    // would be -1, below its lower one.
    if (FFittings.empty()) {
        sgFurnitures->setRowCount(0);
        return;
    }
    // Chooses the row above the deleted one. Deleting row 2 of 4 leaves 3 rows, and clamp(1, 0, 2)
    // gives 1; deleting row 0 gives clamp(-1, 0, 2) = 0.
    sgFurnitures->setCurrentCell(std::clamp(row - 1, 0, sgFurnitures->rowCount() - 1), 0);
    sgFurnituresClick();
}

// Returns false on every path, also when the click has chosen a fitting.
bool TFrameMatFurniture::MouseUp(int button, int x, int y)
{
    if (!FShown || !FNode) return false;
    // After a press turned the fitting its base corner lies under the release: nothing turns again.
    if (Pages->currentWidget() == tcFacial && FrameMatFurnitureFacial1->ClickMarkers(button, x, y)) return false;
    D3DVECTOR origin{}, direction{};
    // Unproject, when set, supplies the line of sight in place of the engine, so picking then
    // works without one.
    if (Unproject) {
        if (!Unproject(x, y, origin, direction)) return false;
    } else {
        auto *app = FNode->GetTree() ? dynamic_cast<CMyD3DApp *>(FNode->GetTree()->GetD3DApp()) : nullptr;
        if (!app) return false;
        app->Unproject(float(x), float(y), origin, direction, false);
    }
    const std::vector<TMasterFurniture *> hits = TMasterFurniture::PickAlongLine(FFittings, origin, direction);
    if (hits.empty() || chIsGroup->isChecked()) return false;
    const auto it = std::find(FFittings.begin(), FFittings.end(), hits.front());
    if (it == FFittings.end()) return false;
    // Ungrouped rows follow FFittings one to one, so the index is the row. Grouped rows do not,
    // which is why a click chooses nothing in that mode.
    sgFurnitures->setCurrentCell(static_cast<int>(it - FFittings.begin()), 0);
    sgFurnituresClick();
    return false;
}

// Presses reach the turning markers only while the facial page is in front, the same condition
// under which PaintOverlay draws them.
bool TFrameMatFurniture::MouseDown(int button, int, int x, int y)
{
    if (!FShown || Pages->currentWidget() != tcFacial) return false;
    return FrameMatFurnitureFacial1->ClickMarkers(button, x, y);
}

bool TFrameMatFurniture::MouseMove(int shift, int x, int y)
{
    if (!FShown || Pages->currentWidget() != tcFacial) return false;
    return FrameMatFurnitureFacial1->MouseMoved(shift, x, y);
}

void TFrameMatFurniture::PaintOverlay(QPainter &canvas)
{
    if (!FShown || !FNode || FFittings.empty()) return;
    auto *app = FNode->GetTree() ? dynamic_cast<CMyD3DApp *>(FNode->GetTree()->GetD3DApp()) : nullptr;
    const int r = sgFurnitures->currentRow();
    if (!app || r < 0) return;
    std::vector<TMasterFurniture *> shown;
    // A grouped row outlines all its members that are visible and have a node, an ungrouped one
    // just its own fitting.
    if (chIsGroup->isChecked()) {
        if (r < int(FGroups.size())) shown = FGroups[std::size_t(r)];
    } else if (TMasterFurniture *m = RowFitting(r)) {
        shown.push_back(m);
    }
    TPainterCanvas boxes(canvas, *app);
    for (TMasterFurniture *m : shown)
        if (m->FVisible)
            if (TInfoFurnitureNode *object = m->GetNode()) object->DrawBounds(boxes, 0x008000);
    // Painted after the boxes, so the markers lie on top of the outlines.
    if (Pages->currentWidget() == tcFacial) FrameMatFurnitureFacial1->PaintMarkers(canvas);
}

// A node outside a tree, or a tree without an engine, is passed over quietly, so callers need not
// check first.
void TFrameMatFurniture::Render()
{
    if (!FNode || !FNode->GetTree()) return;
    if (ISceneEngine *app = FNode->GetTree()->GetD3DApp()) app->RequestRender();
}

}
