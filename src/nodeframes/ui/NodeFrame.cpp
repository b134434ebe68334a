/*
 * Holds what the node pages have in common: being shown or hidden, asking for a redraw of the
 * node's views, and making the list grid and the material preview. The preview panel's width
 * follows its height through an event filter, which also resizes the picture inside it.
 */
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
// Keeps the preview panel as wide as it is high less the strip below the picture, and the
// picture square. A tall floating panel would give the picture all its width: it stops at
// MaxWidth, so the list beside it keeps its columns.
class TPanelPreviewResize : public QObject {
public:
    static constexpr int MaxWidth = 240;
    TPanelPreviewResize(QWidget *panel, QLabel *picture, std::function<int()> less)
        : QObject(panel), FPicture(picture), FLess(std::move(less))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *panel = static_cast<QWidget *>(watched);
            // For example, a height of 200 with a strip of 40 gives 160; a height of 400 gives
            // 360, cut to 240. A strip taller than the panel gives 0, not a negative size.
            const int width = std::clamp(panel->height() - (FLess ? FLess() : 0), 0, MaxWidth);
            // Setting the width raises another resize event from within this one. The second pass
            // finds the same height, hence the same width, and the comparison ends the chain.
            if (panel->width() != width) panel->setFixedWidth(width);
            if (FPicture->width() != width || FPicture->height() != width) FPicture->setFixedSize(width, width);
        }
        return false;
    }

private:
    QLabel *FPicture;
    std::function<int()> FLess;
};
}

void TNodeFrame::SetActive(bool active)
{
    // Repeated calls stop here, so a page already shown does not reload its node.
    if (active == FShown) return;
    FShown = active;
    setVisible(active);
    // FShown is already set, so a page's SetNode can tell that it is on show. The answer is
    // dropped, as whether the page applies is not being asked; a null node clears the page.
    if (active) SetNode(FNode);
}

void TNodeFrame::RenderNodeViews() const
{
    if (!FNode || !FNode->GetTree()) return;
    // A page without a node, a node outside a tree and a tree without an engine are all accepted
    // and draw nothing.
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
    // Columns beyond the end of `widths` keep the default width.
    for (std::size_t c = 0; c < widths.size(); ++c) grid->setColumnWidth(int(c), widths[c]);
    return grid;
}

QLabel *MakePreview(QWidget *parent)
{
    auto *preview = new QLabel(parent);
    preview->setObjectName(QStringLiteral("ImagePreview"));
    preview->setFixedSize(96, 96);
    // The pixmap is stretched to the label, so it follows when the preview panel resizes the
    // picture.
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
    // The picture grows with its panel; what sits below it goes to the bottom.
    layout->addWidget(picture);
    layout->addStretch(1);
    panel->setMinimumHeight(119);
    // The filter belongs to the panel and calls `less` on each of its resizes, so whatever `less`
    // captures must live as long as the panel.
    panel->installEventFilter(new NodeFramePreview::TPanelPreviewResize(panel, picture, std::move(less)));
    return panel;
}
