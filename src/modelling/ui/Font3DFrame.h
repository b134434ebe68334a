#pragma once
// The 3D text frame: a typed text in a TrueType face becomes an extruded object when "Создать"
// is down and the user presses in a 3D view; the object faces the active camera with the corner
// of its box on the scene point under the press.
#include "modelling/TextMesh.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TFloatEdit;
class shkaf;

class TFont3DFrm : public QWidget {
    Q_OBJECT
public:
    explicit TFont3DFrm(QWidget *parent = nullptr);
    ~TFont3DFrm() override;

    // The host's side: the scene point under a press of the drawing panel, the active camera's
    // unit view direction and up vector, the insertion of the object (one undo step) and a render.
    std::function<TextClick(int x, int y)> ScenePoint;
    std::function<std::pair<TextPoint, TextPoint>()> CameraAxes;
    std::function<void(const shkaf &)> Insert;
    std::function<void()> Render;

    // A press in a 3D view; true when a text was processed (the button was down and every
    // character had an outline).
    bool PlaceText(int button, int shift, int x, int y);
    void FillFontList();
    void FontNameComboSelect();
    const std::vector<MyLetter> &Letters() const { return FLetters; }

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    TFloatEdit *WidthEdit = nullptr, *OptimizationEdit = nullptr, *KerningEdit = nullptr, *FontSizeEdit = nullptr;
    QToolButton *CreateButton = nullptr, *InclineBtn = nullptr, *BoldBtn = nullptr;
    QComboBox *FontNameCombo = nullptr;
    QLineEdit *TextPreview = nullptr;

private:
    std::vector<MyLetter> FLetters;
    TextClick FClicked;
    int FSegments = 1;
    float FDesignSize = 48, FScale = 1;
};
