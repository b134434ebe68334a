#include "nodeframes/ui/FrameMatFigures.h"

#include "framework/Translate.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoNode.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TFrameMatFigures::TFrameMatFigures(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatFigures"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    sgSegments = MakeListGrid(this, "sgSegments", {"Объект", "Сегмент"}, {140, 70});
    layout->addWidget(sgSegments, 1);
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    tsSettings = new QWidget(pcPages);
    tsSettings->setObjectName(QStringLiteral("tsSettings"));
    auto *settings = new QVBoxLayout(tsSettings);
    cbIsGenericJoint = new QCheckBox(TranslateText(QStringLiteral("Генерировать стык")), tsSettings);
    cbIsGenericJoint->setObjectName(QStringLiteral("cbIsGenericJoint"));
    settings->addWidget(cbIsGenericJoint);
    settings->addStretch(1);
    pcPages->addTab(tsSettings, TranslateText(QStringLiteral("Настройки")));
    // Not offered to the user: the page with its one tab stays hidden.
    pcPages->setTabVisible(0, false);
    pcPages->hide();
    layout->addWidget(pcPages);
    sgSegments->setRowCount(1);
    connect(sgSegments, &QTableWidget::currentCellChanged, this, [this](int row, int column) { sgSegmentsSelectCell(column, row + 1); });
    connect(cbIsGenericJoint, &QCheckBox::clicked, this, [this] { cbIsGenericJointClick(); });
}

bool TFrameMatFigures::SetNode(TInfoFurnitureNode *node)
{
    FNode = node;
    FFigures.clear();
    if (!node) return false;
    if (!FShown) return true;
    node->CollectFigures(FFigures, 0, false);
    const QSignalBlocker quiet(sgSegments);
    sgSegments->clearContents();
    sgSegments->setRowCount(std::max<int>(int(FFigures.size()), 1));
    // A figure's number counts within the object it belongs to.
    TInfoFurnitureNode *owner = nullptr;
    std::vector<TInfoFigure *> ownFigures;
    for (std::size_t i = 0; i < FFigures.size(); ++i) {
        TInfoFurnitureNode *n = FFigures[i]->Node();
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
    return true;
}

TInfoFigure *TFrameMatFigures::CurrentFigure() const
{
    const int r = sgSegments->currentRow() + 1;
    return r >= 1 && r <= int(FFigures.size()) ? FFigures[std::size_t(r - 1)] : nullptr;
}

void TFrameMatFigures::sgSegmentsSelectCell(int, int row)
{
    if (FSelecting || row < 1 || row > int(FFigures.size())) return;
    FSelecting = true;
    {
        const QSignalBlocker quiet(sgSegments);
        if (sgSegments->currentRow() != row - 1) sgSegments->setCurrentCell(row - 1, 0);
    }
    TInfoFigure *figure = FFigures[std::size_t(row - 1)];
    cbIsGenericJoint->setEnabled(true);
    cbIsGenericJoint->setChecked(figure->IsGenerateJoint());
    RenderNodeViews();
    FSelecting = false;
}

void TFrameMatFigures::cbIsGenericJointClick()
{
    if (TInfoFigure *figure = CurrentFigure(); figure && cbIsGenericJoint->isEnabled())
        figure->SetGenerateJoint(cbIsGenericJoint->isChecked());
}

void TFrameMatFigures::Paint(TInfoCanvas &canvas)
{
    if (!FShown || !FNode) return;
    if (TInfoFigure *figure = CurrentFigure()) figure->Paint(canvas);
}
