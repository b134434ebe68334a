/*
 * Lists the planar figures under a node in a table and keeps one of them chosen, so that Paint can
 * draw it in the views. SetNode collects the figures into FFigures in table-row order, and
 * CurrentFigure turns the table's current row back into a figure. A row chosen by the user or by
 * SetNode ends in sgSegmentsSelectCell, which updates the joint check box and asks for a redraw.
 * The handlers of the two hidden pages work on the same chosen figure: one stores its joint flag,
 * the other creates a fitting on it inside an undo step.
 */
#include "nodeframes/ui/FrameMatFigures.h"

#include "catalogue/Tables.h"
#include "controls/ui/MessageBox.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/ui/FacialFittingFrame.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFrameMatFigures::TFrameMatFigures(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatFigures"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    sgSegments = MakeListGrid(this, "sgSegments", {"Объект", "Сегмент"}, {140, 70});
    layout->addWidget(sgSegments, 1);
    // Built although they stay hidden: SetNode and sgSegmentsSelectCell use
    // FrameMatFurnitureFacial1 and cbIsGenericJoint without a test for null.
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    tsFurniture = new QWidget(pcPages);
    tsFurniture->setObjectName(QStringLiteral("tsFurniture"));
    auto *furniture = new QVBoxLayout(tsFurniture);
    gbFurnitures = new QGroupBox(TranslateText(QStringLiteral("Добавить лицевую фурнитуру")), tsFurniture);
    gbFurnitures->setObjectName(QStringLiteral("gbFurnitures"));
    auto *add = new QVBoxLayout(gbFurnitures);
    btnAddFurniture = new QToolButton(gbFurnitures);
    btnAddFurniture->setObjectName(QStringLiteral("btnAddFurniture"));
    btnAddFurniture->setText(QStringLiteral("+"));
    btnAddFurniture->setToolTip(TranslateText(QStringLiteral("Добавить фурнитуру")));
    add->addWidget(btnAddFurniture);
    FrameMatFurnitureFacial1 = new Fittings::TFrameMatFurnitureFacial(gbFurnitures);
    FrameMatFurnitureFacial1->sbChangeCourse->hide();
    add->addWidget(FrameMatFurnitureFacial1);
    furniture->addWidget(gbFurnitures);
    pcPages->addTab(tsFurniture, TranslateText(QStringLiteral("Фурнитура")));
    tsSettings = new QWidget(pcPages);
    tsSettings->setObjectName(QStringLiteral("tsSettings"));
    auto *settings = new QVBoxLayout(tsSettings);
    cbIsGenericJoint = new QCheckBox(TranslateText(QStringLiteral("Генерировать стык")), tsSettings);
    cbIsGenericJoint->setObjectName(QStringLiteral("cbIsGenericJoint"));
    settings->addWidget(cbIsGenericJoint);
    settings->addStretch(1);
    pcPages->addTab(tsSettings, TranslateText(QStringLiteral("Настройки")));
    // Not offered to the user: the pages with both their tabs stay hidden.
    pcPages->setTabVisible(0, false);
    pcPages->setTabVisible(1, false);
    pcPages->setCurrentIndex(0);
    pcPages->hide();
    layout->addWidget(pcPages);
    sgSegments->setRowCount(1);
    // The table counts rows from 0 and sgSegmentsSelectCell from 1: the top row passes 1, and a
    // lost current cell (-1) passes 0, which the method rejects.
    connect(sgSegments, &QTableWidget::currentCellChanged, this, [this](int row, int column) { sgSegmentsSelectCell(column, row + 1); });
    connect(cbIsGenericJoint, &QCheckBox::clicked, this, [this] { cbIsGenericJointClick(); });
    connect(btnAddFurniture, &QToolButton::clicked, this, [this] { btnAddFurnitureClick(); });
    // The leading colons reach the free function; the bare name would find this member, which
    // takes a single string. The member is public and may be replaced or emptied, so
    // btnAddFurnitureClick tests it before the call.
    ShowMessage = [this](const QString &text) { ::ShowMessage(this, QMessageBox::Information, QString(), text); };
}

bool TFrameMatFigures::SetNode(TInfoFurnitureNode *node)
{
    FNode = node;
    FrameMatFurnitureFacial1->SetTree(node ? node->GetTree() : nullptr);
    // Emptied before either early return, so that no figure of the previous node is kept. On a
    // hidden page the old table rows remain, but CurrentFigure finds nothing behind them.
    FFigures.clear();
    if (!node) return false;
    if (!FShown) return true;
    node->CollectFigures(FFigures, 0, false);
    // Held to the end of the method: refilling the table and setting its current cell would
    // otherwise fire currentCellChanged halfway. The direct call of sgSegmentsSelectCell below
    // handles the selection once.
    const QSignalBlocker quiet(sgSegments);
    sgSegments->clearContents();
    // One row stays even without figures. CurrentFigure still gives null for that blank row, since
    // row 1 is past a size of 0.
    sgSegments->setRowCount(std::max<int>(int(FFigures.size()), 1));
    // A figure's number counts within the object it belongs to.
    TInfoFurnitureNode *owner = nullptr;
    std::vector<TInfoFigure *> ownFigures;
    for (std::size_t i = 0; i < FFigures.size(); ++i) {
        TInfoFurnitureNode *n = FFigures[i]->Node();
        // The owner's list is collected again when the owner changes, not for each figure. With
        // figures A1, A2, B1 it is built for A and then for B, and the column reads 1, 2, 1. A
        // figure without an owner gets an empty name and the number 1.
        if (n != owner) {
            owner = n;
            ownFigures.clear();
            if (n) n->CollectFigures(ownFigures, 0, false);
        }
        const auto at = std::find(ownFigures.begin(), ownFigures.end(), FFigures[i]);
        sgSegments->setItem(int(i), 0, new QTableWidgetItem(n ? n->GetName() : QString()));
        sgSegments->setItem(int(i), 1, new QTableWidgetItem(QString::number(at - ownFigures.begin() + 1)));
    }
    if (!FFigures.empty() && sgSegments->currentRow() < 0) sgSegments->setCurrentCell(0, 0);
    sgSegmentsSelectCell(sgSegments->currentColumn(), sgSegments->currentRow() + 1);
    FrameMatFurnitureFacial1->EnsureFurnitureSelected();
    return true;
}

TInfoFigure *TFrameMatFigures::CurrentFigure() const
{
    // With no current cell this is -1 + 1 = 0, which the range check turns into null.
    const int r = sgSegments->currentRow() + 1;
    return r >= 1 && r <= int(FFigures.size()) ? FFigures[std::size_t(r - 1)] : nullptr;
}

void TFrameMatFigures::sgSegmentsSelectCell(int, int row)
{
    // FSelecting stops a nested call while the row is set and the views are redrawn. A row without
    // a figure changes nothing.
    if (FSelecting || row < 1 || row > int(FFigures.size())) return;
    FSelecting = true;
    {
        const QSignalBlocker quiet(sgSegments);
        // Brings the table along when the method is called from code with a row that is not the
        // current one.
        if (sgSegments->currentRow() != row - 1) sgSegments->setCurrentCell(row - 1, 0);
    }
    TInfoFigure *figure = FFigures[std::size_t(row - 1)];
    cbIsGenericJoint->setEnabled(true);
    // setChecked does not emit clicked, so showing the flag does not write it back through
    // cbIsGenericJointClick.
    cbIsGenericJoint->setChecked(TInfoFigure::IsGenericJoint(figure));
    RenderNodeViews();
    FSelecting = false;
}

void TFrameMatFigures::cbIsGenericJointClick()
{
    if (TInfoFigure *figure = CurrentFigure(); figure && cbIsGenericJoint->isEnabled())
        TInfoFigure::SetGenericJoint(figure, cbIsGenericJoint->isChecked());
}

void TFrameMatFigures::SetActive(bool active)
{
    // A repeated state ends here without a redraw. On a change the base call goes before the
    // redraw, because Paint decides by FShown whether to draw.
    if (active == FShown) return;
    TNodeFrame::SetActive(active);
    RenderNodeViews();
}

void TFrameMatFigures::Paint(TInfoCanvas &canvas)
{
    if (!FShown || !FNode) return;
    if (TInfoFigure *figure = CurrentFigure()) figure->Paint(canvas);
}

void TFrameMatFigures::btnAddFurnitureClick()
{
    TInfoFigure *figure = CurrentFigure();
    if (!figure || !FNode) return;
    const QString name = FrameMatFurnitureFacial1->GetFurnitureName();
    Catalogue::TCatalogueTables *tables = Fittings::FittingTables(FNode->GetTree());
    Catalogue::TDBRowFurniture *row = tables && tables->TableFurnitures ? tables->TableFurnitures->FindByName(name) : nullptr;
    if (!row) {
        if (ShowMessage) ShowMessage(TranslateText(QStringLiteral("Фурнитура ")) + name + TranslateText(QStringLiteral(" не найдена в базе ")));
        return;
    }
    // The undo hook may run long after this click, when the frame is already gone. QPointer turns
    // null once the frame is destroyed, and the hook then does nothing; a captured this would
    // dangle.
    QPointer<TFrameMatFigures> alive(this);
    const auto render = [alive](UndoRedo::TCAUndoRedo *) {
        if (alive) alive->RenderNodeViews();
    };
    UndoRedo::BeginAdd(TMasterFurniture::UndoCreate, TranslateText(QStringLiteral("Создание лицевой фурнитуры")));
    TMasterFurniture *fitting = nullptr;
    try {
        fitting = new TMasterFurniture(FNode->GetTree(), row, figure);
        fitting->SetPlacement(FrameMatFurnitureFacial1->GetTypePlace());
        fitting->SetOffsetX(FrameMatFurnitureFacial1->GetOffsetX());
        fitting->SetOffsetY(FrameMatFurnitureFacial1->GetOffsetY());
        fitting->SetRotation(FrameMatFurnitureFacial1->GetRotation());
        fitting->FBaseIsCenter = FrameMatFurnitureFacial1->sbBaseIsCenter->isChecked();
    } catch (...) {
        // A failure must close the step too, or BeginAdd would be left without its end. The
        // exception then goes on to the caller.
        UndoRedo::EndAddWithHooks({}, render);
        throw;
    }
    UndoRedo::EndAddWithHooks({}, render);
    fitting->Rebind(false);
    RenderNodeViews();
    if (OnChange) OnChange();
}
