#pragma once
// The two lamp frames of the tool pages: creation (`tcLightCreate`: the kind of the next lamp,
// its colour, attenuation, cone and shadows, placed by a press and a drag in a view; the light
// schemes) and properties (`tcLightProperties`: the selected lamp's values, applied at once to
// every selected lamp; picking, dragging and deleting lamps).
#include "viewtools/LightSchemes.h"

#include <QWidget>
#include <functional>

class CFurnitureTree;
class CMyD3DApp;
class LightShkaf;
class TLamps;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QToolButton;
class TFloatEdit;

// The colour, attenuation and cone controls both frames carry.
struct TLampControls {
    QGroupBox *ColorBox = nullptr, *AttenuationBox = nullptr, *AngleBox = nullptr;
    QToolButton *Image1 = nullptr; // the colour swatch
    TFloatEdit *RValue = nullptr, *GValue = nullptr, *BValue = nullptr;
    TFloatEdit *Attenuation0 = nullptr, *Attenuation1 = nullptr, *Attenuation2 = nullptr;
    TFloatEdit *ThetaAngle = nullptr, *PhiAngle = nullptr, *FallOff = nullptr;
    QCheckBox *ThetaPut = nullptr, *PhiPut = nullptr, *isShadowDrop = nullptr;
    void Build(QWidget *owner, class QVBoxLayout *layout, bool property);
    void FillSwatch();
    // The hotspot is never wider than the falloff cone.
    void ClampTheta();
};

class TLightProp;

class TLightCreate : public QWidget {
    Q_OBJECT
public:
    struct TContext {
        std::function<CMyD3DApp *()> App;
        std::function<CFurnitureTree *()> Tree;
        std::function<void(const QString &tab)> ShowToolTab;
        std::function<ViewTools::TRoomSize()> Room;
        std::function<bool(const QString &text, bool warning)> Ask; // a question (Yes) or a warning
        std::function<void(const QString &text)> ShowMessage;
        QString SchemesFile;
    };
    TLightCreate(TContext context, TLightProp *properties, QWidget *parent = nullptr);

    int Type = 0;          // 0 none, 1 point, 2 spot, 3 directional
    int PlacementSteps = 0;
    ViewTools::TLightSchemes Schemes;
    TLampControls Controls;
    QToolButton *PointLight = nullptr, *SpotLight = nullptr, *DirectLight = nullptr;
    QComboBox *LightSchemes = nullptr;

    void ChooseType(int type); // a click of the type's button
    void ApplySettingsToLamp(LightShkaf &lamp) const;
    bool MouseDown(int x, int y, int button, int shift);
    bool MouseUp(int x, int y, int button, int shift);
    void ReleaseTools();
    void ClearLamps();
    void LoadSchemes();
    bool SaveSchemes();
    void LightSchemesSelect();
    // A new project's light: "равномерно освещённая" when the schemes file holds it.
    void SelectDefaultScheme();
    void AddLightSchemeClick();
    void RemoveLightSchemeClick();

private:
    void FillSchemeBox();
    // The lamps of the tree the tools work on.
    TLamps *Lamps() const;
    TContext FContext;
    TLightProp *FProperties;
};

class TLightProp : public QWidget {
    Q_OBJECT
public:
    TLightProp(std::function<CMyD3DApp *()> app, std::function<TLamps *()> lamps, QWidget *parent = nullptr);

    TLampControls Controls;
    QLabel *Label10 = nullptr;
    QComboBox *typeBox = nullptr;
    std::function<void(const QString &tab)> ShowToolTab;

    std::vector<LightShkaf *> SelectedLamps() const;
    void ShowSelectedLamp();
    bool MouseDown(int x, int y, int button, int shift);
    bool MouseUp(int x, int y, int button, int shift);
    void DragLamps(int x, int y, int shift);
    // Key code 46 (Delete) removes the selected lamps with their markers.
    bool DeleteSelectedLamps(int key);

private:
    template <class F> void ForSelected(F change);
    std::function<CMyD3DApp *()> FApp;
    std::function<TLamps *()> FLamps;
    bool FFilling = false;
};
