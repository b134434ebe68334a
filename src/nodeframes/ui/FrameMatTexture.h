#pragma once
// The page "Текстуры": the decor textures below the shown node grouped by name, their placement
// and display values edited for the chosen entry (only the values its slots agree on), halved or
// doubled, or the material replaced by a decor from the catalogue's chooser; every edit but the
// halving is one undo step. The chosen entry's faces are drawn green over the views.
#include "nodeframes/TextureEdits.h"
#include "nodeframes/TextureLists.h"
#include "nodeframes/ui/NodeFrame.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QToolButton;
class TFloatEdit;
namespace Catalogue {
class TDBRowWallMaterial;
}

class TFrameMatTexture : public TNodeFrame {
public:
    explicit TFrameMatTexture(QWidget *parent = nullptr);
    ~TFrameMatTexture() override;
    // The first texture page made and still alive (the panel's), or none.
    static TFrameMatTexture *FrameMatTexture();
    bool SetNode(TInfoFurnitureNode *node) override;
    void Paint(TInfoCanvas &canvas) override;
    const std::vector<NodeFrames::TTextureEntry> &Rows() const { return FRows; }
    const NodeFrames::TTextureEntry *CurrentEntry() const;

    // The chooser's callback: the current entry's slots take the row's decor.
    void ReplaceMaterial(Catalogue::TDBRowWallMaterial *row);
    void ReplaceMaterialNamed(const QString &name);
    // "Заменить на    ...": the decor chooser opens on the entry's material.
    void btnChangeClick();
    // The form's handlers.
    void cbIsGroupClick() { FillGrid(); }
    // The chosen entry's values and preview; an open chooser follows the entry.
    void sgTexturesClick();
    // The placement or the display values written to the entry's slots, one undo step.
    void feSizeUExit();
    void cbViewIsNotBaseClick();
    // Every control enabled first: the shown values go to every slot of the entry.
    void sbStateOneClick();
    void sbViewOneClick();
    // ":2" and "х2": the sizes halved or doubled, no undo step.
    void Div2BtnClick() { ScaleState(1, 0.5, 0.5, 1, 1); }
    void Mul2BtnClick() { ScaleState(1, 2, 2, 1, 1); }
    void ScaleState(double angle, double sizeU, double sizeV, double moveU, double moveV);
    // A swatch pressed: its colour from the dialog, then written.
    void shDiffuseMouseDown(int swatch);
    // The colour of a swatch chosen by the user (an injected dialog; none: cancelled).
    std::function<std::optional<QColor>(const QColor &)> ChooseColour;

    QCheckBox *cbIsGroup = nullptr, *cbStateIsNotBase = nullptr, *cbIsStretch = nullptr, *cbViewIsNotBase = nullptr;
    QTableWidget *sgTextures = nullptr;
    QLabel *ImagePreview = nullptr;
    QPushButton *btnChange = nullptr;
    QWidget *PanelPreview = nullptr;
    QTabWidget *Pages = nullptr;
    TFloatEdit *feSizeU = nullptr, *feSizeV = nullptr, *feMoveU = nullptr, *feMoveV = nullptr, *feAngle = nullptr;
    TFloatEdit *feTransparence = nullptr, *feMirror = nullptr, *feIOR_base = nullptr, *feGlossiness = nullptr,
               *feSpec_level = nullptr;
    QToolButton *Div2Btn = nullptr, *Mul2Btn = nullptr, *sbStateOne = nullptr, *sbViewOne = nullptr;
    QComboBox *cbbMapping = nullptr;
    // Absorption, diffuse, specular, emissive.
    std::array<QToolButton *, 4> Swatches{};

private:
    void FillGrid();
    // The placement page and the display page from the entry's slots.
    void ShowState(const NodeFrames::TTextureEntry &entry);
    void ShowView(const NodeFrames::TTextureEntry &entry);
    NodeFrames::TStateControls StateFromControls() const;
    NodeFrames::TViewControls ViewFromControls() const;
    void AfterUndoRedo();

    NodeFrames::TTextureLists FLists;
    std::vector<NodeFrames::TTextureEntry> FRows;
    std::array<uint32_t, 4> FColours{};
    int FLock = 0;
};
