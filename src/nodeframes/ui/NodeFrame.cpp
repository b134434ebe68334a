#include "nodeframes/ui/NodeFrame.h"

#include "infotree/InfoNode.h"
#include "infotree/InfoTree.h"
#include "framework/Translate.h"
#include "scene/EngineLink.h"

#include <QEvent>
#include <algorithm>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace NodeFramePreview {
// Keeps the preview panel as wide as it is high less the strip below the picture.
class TPanelPreviewResize : public QObject {
public:
    TPanelPreviewResize(QWidget *panel, std::function<int()> less) : QObject(panel), FLess(std::move(less)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *panel = static_cast<QWidget *>(watched);
            const int width = std::max(0, panel->height() - (FLess ? FLess() : 0));
            if (panel->width() != width) panel->setFixedWidth(width);
        }
        return false;
    }

private:
    std::function<int()> FLess;
};
}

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

QWidget *MakePreviewPanel(QWidget *parent, QLabel *picture, std::function<int()> less)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("PanelPreview"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    picture->setParent(panel);
    // The picture stretches with its panel.
    picture->setMinimumSize(0, 0);
    picture->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(picture, 1);
    panel->setMinimumHeight(119);
    panel->installEventFilter(new NodeFramePreview::TPanelPreviewResize(panel, std::move(less)));
    return panel;
}
