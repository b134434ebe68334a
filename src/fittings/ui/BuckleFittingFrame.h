#pragma once
// The frame of fastening fittings (dowels, hinges on joints): with fittings shown it displays
// their name, offset and rotation and offers only "Заменить на...."; without (the patterns
// frame) it holds the values of a fastening fitting to be added.
#include <QFrame>
#include <functional>
#include <vector>

class TInfoFurnitureTree;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QToolButton;
class TMasterFurniture;

namespace Catalogue {
class TDBRowFurniture;
}

namespace Fittings {

class TFormDBSelFurniture;

class TFrameMatFurnitureBuckle : public QFrame {
    Q_OBJECT
public:
    explicit TFrameMatFurnitureBuckle(QWidget *parent = nullptr);

    void SetFittings(const std::vector<TMasterFurniture *> &fittings);
    void SetFitting(TMasterFurniture *fitting);
    // The tree whose catalogue the frame offers while it shows no fitting (one shown: its tree's).
    void SetTree(const TInfoFurnitureTree *tree) { FTree = tree; }
    void FillCatalogue();
    QString GetChosenName() const;
    double GetOffsetX() const;
    double GetRotation() const;
    // False when a shown fitting vetoes a change.
    bool CanChange(bool flag);
    void ShowFittings();
    // "Заменить на....": the chooser, filtered to fastening fittings.
    void plChangeClick();
    // The chooser's pick: every shown fitting takes it (no fitting shown: the values only).
    void OnFittingChosen(Catalogue::TDBRowFurniture *row);

    std::vector<TMasterFurniture *> FFittings;
    std::function<void()> OnChanged, OnDeleted;
    // The chooser the host shares (none: the frame makes its own).
    TFormDBSelFurniture *Chooser = nullptr;

    QComboBox *cbFurnitures = nullptr, *cbMoveDimX = nullptr;
    QDoubleSpinBox *feMoveX = nullptr, *feRotate = nullptr;
    QToolButton *sbChangeCourseY = nullptr, *btnDelete = nullptr;
    QPushButton *plChange = nullptr;
    QLabel *imPreview = nullptr;
    QWidget *plPreview = nullptr;
    // The picture's panel: a square as high as the frame allows, at most 110 pixels.
    void FrameResize();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    const TInfoFurnitureTree *CatalogueTree() const;
    const TInfoFurnitureTree *FTree = nullptr;
    void ShowPreview(const QString &name);
    QString FName;
};

}
