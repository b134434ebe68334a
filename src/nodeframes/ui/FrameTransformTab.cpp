/*
 * Puts the stretch settings page among the node pages: this frame keeps the settings record, gives
 * it to the inner page when built, and passes showing and the host on to it.
 */
#include "nodeframes/ui/FrameTransformTab.h"

#include "modelling/ui/FurnitTransform.h"

#include <QVBoxLayout>

TFrameTransformTab::TFrameTransformTab(QWidget *parent) : TNodeFrame(parent)
{
    setObjectName(QStringLiteral("FrameFurnitTransform"));
    Page = new TFrameFurnitTransform(Settings, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Page);
}

void TFrameTransformTab::SetActive(bool active)
{
    // Unlike the base's method, this shows or hides the inner page, not the frame, and never calls
    // SetNode again.
    FShown = active;
    Page->SetVisible(active);
}

void TFrameTransformTab::SetHost(QTabWidget *pages, std::function<void()> pagesChange)
{
    Page->SetHost(pages, std::move(pagesChange));
}
