#pragma once
// "Выбор фасада": the plate and edge band of a new cabinet front, chosen in a modal dialog. The
// frame-mould and sliding-door pages are kept but never shown.
#include "startup/ui/NkForm.h"

class QPushButton;
class QTabWidget;

namespace Catalogue {

class TAFolderBase;
class TDBRowEdgeMaterial;
class TDBRowPlateMaterial;
class TFrameDBSelFrameMold;
class TFrameDBSelPanelMaterial;
class TFrameDBSelSystemCoupe;
struct TCatalogueTables;

// What a front is made of; null for none.
struct TFrontSelection {
    TDBRowPlateMaterial *Plate = nullptr;
    TDBRowEdgeMaterial *Edge = nullptr;
    TAFolderBase *FrameMold = nullptr;
    TAFolderBase *SystemCoupe = nullptr;
};

class TFormDBSelFront : public TNkForm {
public:
    explicit TFormDBSelFront(QWidget *parent = nullptr, TCatalogueTables *tables = nullptr);

    QTabWidget *Pages;
    QWidget *tsPanel, *tsFrameMold, *tsSystemCoupe;
    TFrameDBSelPanelMaterial *FrameDBSelPanelMaterial1;
    TFrameDBSelFrameMold *FrameDBSelFrameMold1;
    TFrameDBSelSystemCoupe *FrameDBSelSystemCoupe1;
    QPushButton *SpeedButton1, *SpeedButton2;

    // A record without a plate keeps the choice of the last run.
    void SetSelection(const TFrontSelection &selection);
    // Refills the choosers and shows the dialog modally; true for OK.
    bool Execute();
    TFrontSelection GetSelection() const;
    void SpeedButton2Click();
};

} // namespace Catalogue
