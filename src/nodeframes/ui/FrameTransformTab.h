#pragma once
// "Трансформация" of the node panel: the stretch settings page. No node makes it apply; the
// panel holds the program's one record of the settings.
#include "modelling/PanelStretch.h"
#include "nodeframes/ui/NodeFrame.h"

class QTabWidget;
class TFrameFurnitTransform;

class TFrameTransformTab : public TNodeFrame {
public:
    explicit TFrameTransformTab(QWidget *parent = nullptr);
    bool SetNode(TInfoFurnitureNode *) override { return false; }
    void SetActive(bool active) override;
    // "Завершить трансформацию" goes back to the host's first page through its page change.
    void SetHost(QTabWidget *pages, std::function<void()> pagesChange);

    TransformSurface::TSettings Settings;
    TFrameFurnitTransform *Page;
};
