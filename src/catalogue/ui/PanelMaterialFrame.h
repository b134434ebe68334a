#pragma once
// The material of a new panel (a plate and, optionally, an edge band of the plate's thickness),
// and the stay-on-top windows that hold one plate or one edge-band chooser.
#include "catalogue/ui/MaterialChooserFrame.h"

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace Catalogue {

class TFrameDBSelPanelMaterial : public QWidget {
public:
    explicit TFrameDBSelPanelMaterial(QWidget *parent = nullptr, TCatalogueTables *tables = nullptr);

    TFrameDBSelPlateMaterial *FrameDBSelPlateMaterial1;
    QCheckBox *cbIsEdge;
    TFrameDBSelEdgeMaterial *FrameDBSelEdgeMaterial1;
    // Hidden and not used.
    TFrameDBSelPlateMaterial *FrameDBSelPlateMaterial2;

    // The chosen plate and edge band (null: none); the client may set them before Refresh.
    TDBRowPlateMaterial *FPlateRow = nullptr;
    TDBRowEdgeMaterial *FEdgeRow = nullptr;

    // Pushes the chosen rows into the two choosers and fills them from the catalogue.
    void Refresh();
    void cbIsEdgeClick();

private:
    TCatalogueTables *Tables() const;
    TCatalogueTables *FTables;
};

// A chooser frame alone in a stay-on-top window against the right edge of the screen, sharing
// the choosers' saved placement.
class TFormDBSelMaterialWindow : public QWidget {
public:
    QWidget *Panel1;
    QPushButton *bClose;

protected:
    TFormDBSelMaterialWindow(QWidget *parent, const char *name, const char *caption);
    void Hold(QWidget *frame);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

// "Замена материала".
class TFormDBSelPlateMaterial : public TFormDBSelMaterialWindow {
public:
    explicit TFormDBSelPlateMaterial(QWidget *parent = nullptr, TCatalogueTables *tables = nullptr);
    TFrameDBSelPlateMaterial *Frame;
};

// "Смена материала".
class TFormDBSelEdgeMaterial : public TFormDBSelMaterialWindow {
public:
    explicit TFormDBSelEdgeMaterial(QWidget *parent = nullptr, TCatalogueTables *tables = nullptr);
    TFrameDBSelEdgeMaterial *Frame;
};

} // namespace Catalogue
