#pragma once
// "Материал панели": the plate, and optionally the edge band of the plate's thickness, of new
// cabinet panels, asked before partitions or shelves are made. One dialog reused by every call,
// so "Кромка" keeps its state between calls.
#include <QDialog>
#include <cstdint>
#include <vector>

class QPushButton;
class TDependPanel;
class QTabWidget;
class QWidget;

namespace Catalogue {
class TCatalogueTables;
class TDBRowEdgeMaterial;
class TDBRowPlateMaterial;
class TFrameDBSelPanelMaterial;
}

class TFormSelBorderMaterial : public QDialog {
public:
    explicit TFormSelBorderMaterial(QWidget *parent = nullptr, Catalogue::TCatalogueTables *tables = nullptr);

    QTabWidget *pcPages;
    QWidget *tsNewPanel;
    Catalogue::TFrameDBSelPanelMaterial *Materials;
    QPushButton *SpeedButton2, *SpeedButton1;

    // The kinds of the panels asked for (kept, not used).
    std::vector<uint32_t> FPanelKinds;
    // The chosen rows (none: null), preset by the caller, read after a true answer.
    Catalogue::TDBRowPlateMaterial *&FPlate;
    Catalogue::TDBRowEdgeMaterial *&FEdge;

    // Modal; true when closed with OK and a plate chosen. Bit 0 of `flags` shows the page's tab.
    bool Execute(const std::vector<uint32_t> &kinds, uint8_t flags);
    // No existing panel is offered for reuse.
    TDependPanel *GetSelectedPanel() const { return nullptr; }
    void Refresh();
    void SpeedButton2Click();
    void SpeedButton1Click();
    // "Кромка": the edge picker is enabled with the tick.
    void cbIsEdgeClick();
};

// The drawer materials' confirmation: asks nothing, always goes on.
struct TFormSelBoxsMaterial {
    static bool Execute() { return true; }
};
