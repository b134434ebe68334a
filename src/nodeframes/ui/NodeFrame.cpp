#include "nodeframes/ui/NodeFrame.h"

#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "framework/Translate.h"
#include "scene/EngineLink.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

void TNodeFrame::SetActive(bool active)
{
    if (active == FShown) return;
    FShown = active;
    setVisible(active);
    if (active) SetNode(FNode);
}

void TNodeFrame::RenderNodeViews() const
{
    if (!FNode || !FNode->GetTree()) return;
    if (ISceneEngine *app = FNode->GetTree()->GetD3DApp()) app->RequestRender();
}

QTableWidget *MakeListGrid(QWidget *parent, const char *name, const std::vector<const char *> &captions,
                           const std::vector<int> &widths)
{
    auto *grid = new QTableWidget(0, int(captions.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    QStringList headers;
    for (const char *c : captions) headers << TranslateText(QString::fromUtf8(c));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(16);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    for (std::size_t c = 0; c < widths.size(); ++c) grid->setColumnWidth(int(c), widths[c]);
    return grid;
}

QLabel *MakePreview(QWidget *parent)
{
    auto *preview = new QLabel(parent);
    preview->setObjectName(QStringLiteral("ImagePreview"));
    preview->setFixedSize(96, 96);
    preview->setScaledContents(true);
    return preview;
}
