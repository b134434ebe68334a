#pragma once
// The parameters frame of the tool page "tcCatalogObjectProperties": article, name, price,
// colour and the three sizes of one object, from a node chosen in the information tree or a
// product picked in the objects catalogue; buttons turn the selection by an eighth of a turn
// either way and mirror it. The edits are for reading; leaving one writes its text back into
// the shown object (article, name) or the selected objects (sizes). The shown object is kept by
// its key and forgotten when the scene removes it or the information tree is cleared.
#include <QWidget>

#include <cstdint>
#include <functional>

class CFurnitureNode;
class CFurnitureTree;
class QLineEdit;
class QToolButton;
class TInfoFurnitureNode;
class TInfoFurnitureTree;
namespace Objects { class TDBRowObjectProduct; class TFormSelectVariant; }

class TObjectParamsFrame : public QWidget {
    Q_OBJECT
public:
    struct TContext {
        CFurnitureTree *Tree = nullptr;
        Objects::TFormSelectVariant *Variants = nullptr;
        std::function<void(const QString &tab)> ShowToolTab;
        std::function<void()> Render;
    };
    explicit TObjectParamsFrame(TContext context, QWidget *parent = nullptr);
    ~TObjectParamsFrame() override;

    // Follows the selection of this information tree (none: of no tree).
    void SetInfoTree(TInfoFurnitureTree *tree);
    bool OnInfoNodeSelected(TInfoFurnitureTree *tree, TInfoFurnitureNode *node);
    bool OnCatalogueProductChosen(Objects::TDBRowObjectProduct *row);
    // The scene object the frame shows; null when none or when it is gone.
    CFurnitureNode *ShownObjectNode() const;

    void MatArtikulExit();
    void MatNameExit();
    // 0 width, 1 height, 2 depth: a text that is no number keeps the sizes.
    void SizeExit(int axis);
    void ChangeColorBtnClick();
    void RotateClockClick();
    void RotateBy90BtnClick();
    void mirrorBtnClick();

    QLineEdit *MatArtikul, *MatName, *MatCost, *MatColor, *MatHeight, *MatWidth, *MatWeight;
    QToolButton *ChangeColorBtn, *mirrorBtn, *RotateClock, *RotateBy90Btn;

private:
    bool OnSceneNodeDeleted(CFurnitureTree *tree, CFurnitureNode *node);
    bool OnInfoTreeCleared(TInfoFurnitureTree *tree);
    void ShowDescription(CFurnitureNode *node);
    void Turned(bool done);
    TContext FContext;
    TInfoFurnitureTree *FInfoTree = nullptr;
    int32_t FShownKey = -1;
};
