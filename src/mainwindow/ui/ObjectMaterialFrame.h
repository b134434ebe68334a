#pragma once
// The material page "tcObjectMaterial": the materials of the selected objects as a whole, of
// one element (a leaf of the selection) or of one segment (a material group of an element's
// mesh); a decor of the catalogue in place of a material, its texture placement, and a click in
// a view choosing the element under the cursor. The elements are kept by key (see
// ObjectMaterials.h): a removed object is dropped, never reached.
#include "mainwindow/ObjectMaterials.h"

#include <QWidget>

#include <functional>

class CControler;
class CFurnitureNode;
class CFurnitureTree;
class CMyD3DApp;
class QLabel;
class QListWidget;
class QPainter;
class QPushButton;
class QRadioButton;
class TTexStateFrame;
namespace Catalogue {
class TDBRowWallMaterial;
struct TCatalogueTables;
}

class TObjectMaterialFrm : public QWidget {
    Q_OBJECT
public:
    struct TContext {
        CFurnitureTree *Tree = nullptr;
        CMyD3DApp *App = nullptr;
        CControler *Controler = nullptr;
        // The page is the current tool page.
        std::function<bool()> IsPageActive;
        // The catalogue; null: the program's.
        Catalogue::TCatalogueTables *Tables = nullptr;
    };
    explicit TObjectMaterialFrm(TContext context, QWidget *parent = nullptr);
    ~TObjectMaterialFrm() override;

    // The texture frame on the scene, then the lists afresh from the selection.
    void BindToScene();
    void Reset();
    // A click at panel coordinates while the page is shown chooses the element there.
    void PickElement(int x, int y);
    // The current segment's box in blue over the views.
    void PaintSegmentBox(QPainter &canvas);
    bool PaintsSegmentBox() const;

    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void Button8Click();
    void Button9Click();
    void ListBox1Click();
    // Opens the decor chooser on the selected item's material (also a double click on the item).
    void Button1Click();
    void ListBox1DblClick();
    // The chooser's answer: the decor's render material and placement on the scope's groups.
    void MaterialChosen(Catalogue::TDBRowWallMaterial *row);
    void BtnTexMappingClick();
    // The texture dialog's values on the scope's groups.
    void ApplyTextureParams(const TEXTURESTATE &placement);
    void Image1Click();

    // Opens the placement dialog on a placement; it calls `apply` with every change. Modal
    // by default.
    std::function<void(const TEXTURESTATE &, std::function<void(const TEXTURESTATE &)> apply)> EditPlacement;
    // The render material editor on a material: true on OK with the edited values. Empty while
    // the program has none: clicking the picture then does nothing.
    std::function<bool(ElemMat &)> EditMaterial;

    ObjectMaterials::TMaterialElements &Elements() { return FElements; }
    ObjectMaterials::TScope Scope() const;

    QLabel *Label2, *NameElement, *Label1, *Image1;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QPushButton *Button8, *Button9, *Button1, *BtnTexMapping;
    QWidget *plTexturing;
    TTexStateFrame *TexStateFrame1;
    QListWidget *ListBox1;

private:
    bool OnNodeDeleted(CFurnitureTree *tree, CFurnitureNode *node);
    // Drops the objects the scene no longer holds and lists afresh; true when one went.
    bool Prune();
    void Refill();
    void CollectElements();
    void FillMaterialList(const QStringList &names);
    void CollectElementMaterials();
    void ShowSelectionName();
    void HighlightCurrent();
    void SetTexturePairs(bool all);
    void Render();
    QString SelectedItem() const;
    // The material name of the selected item (the list shows names through ItemText).
    QString SelectedName() const;
    Catalogue::TCatalogueTables *Tables() const;
    TContext FContext;
    ObjectMaterials::TMaterialElements FElements;
    QStringList FNames;
};
