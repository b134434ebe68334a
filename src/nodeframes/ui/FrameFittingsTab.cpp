/*
 * Hosts the fittings page inside the node panel's page protocol by forwarding node, activation,
 * paint and mouse calls to one child page, with painting and mouse events passed on only while
 * IsShown() holds.
 */
#include "nodeframes/ui/FrameFittingsTab.h"

#include "fittings/ui/NodeFittingsFrame.h"

#include <QVBoxLayout>

TFrameFittingsTab::TFrameFittingsTab(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatFurniture1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Page = new Fittings::TFrameMatFurniture(this);
    layout->addWidget(Page);
    // A deletion on the page changes what the node offers.
    Page->OnOwnerChanged = [this] {
        // Calling an empty std::function throws, so a panel that set no handler has to be allowed
        // for.
        if (OnChange) OnChange();
    };
}

bool TFrameFittingsTab::SetNode(TInfoFurnitureNode *node)
{
    FNode = node;
    // The child page's answer becomes this page's own.
    return Page->ShowNode(node);
}

void TFrameFittingsTab::SetActive(bool active)
{
    Page->SetShown(active);
    TNodeFrame::SetActive(active);
}

void TFrameFittingsTab::PaintOverlay(QPainter &painter)
{
    if (IsShown()) Page->PaintOverlay(painter);
}

bool TFrameFittingsTab::MouseDown(int button, int shift, int x, int y) { return IsShown() && Page->MouseDown(button, shift, x, y); }

bool TFrameFittingsTab::MouseMove(int shift, int x, int y) { return IsShown() && Page->MouseMove(shift, x, y); }

bool TFrameFittingsTab::MouseUp(int button, int, int x, int y) { return IsShown() && Page->MouseUp(button, x, y); }
