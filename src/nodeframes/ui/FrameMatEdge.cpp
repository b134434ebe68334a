/*
 * Lists the edge bands on the panels of a node and marks the chosen ones in the views. SetNode
 * collects the panels and builds the lists, FillGrid puts one of the two groupings into the grid,
 * and sgEdgesClick updates the picture and has the views rendered. FShownRows runs parallel to the
 * grid, so the current row number is also the index of its entry; the two must change together.
 */
#include "nodeframes/ui/FrameMatEdge.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FolderBase.h"
#include "catalogue/Tables.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A missing database or table, an empty name, an unknown material and a row without a picture all
// end in the same substitute bitmap.
QImage EdgePreview(const QString &name)
{
    QImage picture;
    auto *db = Catalogue::CatalogueDatabases();
    Catalogue::TAFolderBase *row = db && db->TableEdgeMaterials && !name.isEmpty() ? db->TableEdgeMaterials->FindByNameBase(name) : nullptr;
    if (row) row->GetPreview(picture);
    if (picture.isNull()) Catalogue::LoadUnknownBitmap(picture);
    return picture;
}
}

TFrameMatEdge::TFrameMatEdge(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatEdge1"));
    auto *layout = new QHBoxLayout(this);
    auto *list = new QVBoxLayout;
    cbIsGrouping = new QCheckBox(TranslateText(QStringLiteral("Группировать по наименованию")), this);
    cbIsGrouping->setObjectName(QStringLiteral("cbIsGrouping"));
    list->addWidget(cbIsGrouping);
    sgEdges = MakeListGrid(this, "sgEdges", {"Наименование", "Ширина", "Толщина", "Кол.сегментов"}, {222, 91, 76, 82});
    list->addWidget(sgEdges, 1);
    layout->addLayout(list, 1);
    ImagePreview = MakePreview(this);
    PanelPreview = MakePreviewPanel(this, ImagePreview, [] { return 23; });
    layout->addWidget(PanelPreview);
    // The form's replacement button and its panel of the joints' band removal are never offered.
    btnChange = new QPushButton(TranslateText(QStringLiteral("Заменить на    ...")), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnChange->hide();
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    SpeedButton1 = new QToolButton(Panel3);
    SpeedButton1->setObjectName(QStringLiteral("btnDeleteJointEdges"));
    SpeedButton1->setToolTip(TranslateText(QStringLiteral("Удалить кромку на стыках")));
    Panel3->hide();
    connect(cbIsGrouping, &QCheckBox::toggled, this, [this] { cbIsGroupingClick(); });
    // The current cell also moves by keyboard, so the picture and marks follow the arrow keys as
    // well as the mouse.
    connect(sgEdges, &QTableWidget::currentCellChanged, this, [this] { sgEdgesClick(); });
}

bool TFrameMatEdge::SetNode(TInfoFurnitureNode *node)
{
    FNode = node;
    // The lists point into the tree: none are kept past their node.
    FPanels.clear();
    FLists = {};
    // The entries go before the grid's rows, because removing the current row can fire
    // sgEdgesClick, which then finds no entry and stops.
    FShownRows.clear();
    sgEdges->setRowCount(0);
    if (!node) return false;
    FPanels = NodeFrames::EdgePanels(node);
    if (FPanels.empty()) return false;
    // A page that is not shown still answers true for a node with panels, but skips building the
    // lists and leaves the grid empty.
    if (!FShown) return true;
    FLists = NodeFrames::BuildEdgeLists(FPanels);
    FillGrid();
    update();
    return true;
}

void TFrameMatEdge::FillGrid()
{
    FShownRows = cbIsGrouping->isChecked() ? FLists.ByName : FLists.BySegment;
    // A node without edge slots shows an empty grid, not the previous node's rows.
    const QSignalBlocker quiet(sgEdges);
    sgEdges->setRowCount(int(FShownRows.size()));
    for (int r = 0; r < int(FShownRows.size()); ++r) {
        const NodeFrames::TEdgeRowTexts t = NodeFrames::EdgeRowTexts(FShownRows[std::size_t(r)]);
        const QString cells[] = {t.Name, t.Width, t.Thickness, t.Count};
        for (int c = 0; c < 4; ++c) sgEdges->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!FShownRows.empty()) sgEdges->setCurrentCell(0, 1);
    sgEdgesClick();
}

// Qt gives -1 when no row is current, which yields null here. The pointer leads into FShownRows
// and must not be kept past the next fill.
const NodeFrames::TEdgeEntry *TFrameMatEdge::CurrentEntry() const
{
    const int r = sgEdges->currentRow();
    return r >= 0 && r < int(FShownRows.size()) ? &FShownRows[std::size_t(r)] : nullptr;
}

void TFrameMatEdge::sgEdgesClick()
{
    const NodeFrames::TEdgeEntry *entry = CurrentEntry();
    if (!entry || entry->Segments.empty()) return;
    const NodeFrames::TEdgeSegment &s = entry->Segments.front();
    // The first segment alone supplies the picture, even when the row stands for several; a row
    // without segments leaves the earlier picture in place.
    ImagePreview->setPixmap(QPixmap::fromImage(EdgePreview(s.Panel->GetMaterialName(s.Slot))));
    RenderNodeViews();
}

void TFrameMatEdge::Paint(TInfoCanvas &canvas) { PaintSelection(canvas); }

// Nothing is marked while the page is hidden or has no node. Each segment of the current entry is
// painted, so a row grouping three segments marks all three, each on its own panel and slot.
void TFrameMatEdge::PaintSelection(TInfoCanvas &canvas)
{
    const NodeFrames::TEdgeEntry *entry = FShown && FNode ? CurrentEntry() : nullptr;
    if (!entry) return;
    for (const NodeFrames::TEdgeSegment &s : entry->Segments) s.Panel->PaintSlotEdges(canvas, s.Slot);
}
