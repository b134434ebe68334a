#pragma once
// Stretching an object of panels to a typed size: the controller applies the size typed in its
// edit to the distance between two surfaces and works out in which screen direction each side
// moved; the transform frame edits the stretch settings and applies the size again whenever a
// choice changes while the edit is shown.
#include "modelling/PanelStretch.h"

#include <QWidget>
#include <functional>

class CMyD3DApp;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class TFloatEdit;
class TInfoFurnitureNode;
class TInfoFurnitureTree;
class TInfoPlane;

class TFurnitTransform {
public:
    // The settings (not owned) are the program's one record; the tree is refreshed after a
    // stretch; app, edit and timer belong to the owner.
    TFurnitTransform(TransformSurface::TSettings &settings, TInfoFurnitureTree *tree, CMyD3DApp *app, TFloatEdit *sizeEdit,
                     QTimer *timer);

    void SetSurfaces(TransformSurface *a, TransformSurface *b);
    // The object stretched and its two picked planes: the surfaces are made again from the
    // object as it stands before every apply, so that a typed size is measured from the
    // object's present shape.
    void SetObject(TInfoFurnitureNode *root, const D3DVECTOR &axis, const TInfoPlane *a, const TInfoPlane *b);
    // Shows the size edit with its whole text chosen, then starts.
    void Edit();
    // Applies the size anew; a stretch this run applied last (still the last undo step) is
    // taken back first, so that a changed setting shows on the same size.
    void Start();
    // Stretches to the edit's size (millimetres) as one undo step, and sets the side indicators.
    void Apply();

    TFloatEdit *SizeEdit() const { return FSizeEdit; }
    int32_t SideA() const { return FSideA; }
    int32_t SideB() const { return FSideB; }
    int32_t State() const { return FState; }
    int TimerTag() const { return FTimerTag; }
    // The message of the last refused stretch (empty after one that was applied).
    const QStringList &LastMessage() const { return FMessage; }
    // After every apply: the owner draws the views again.
    std::function<void()> OnApplied;

private:
    // A plane named by its node's key and its place among the node's face and edge planes.
    struct TPlaneRef {
        int32_t Node = -1;
        int Index = -1;
    };
    static TPlaneRef RefOf(const TInfoPlane *plane);
    TInfoPlane *Resolve(const TPlaneRef &ref) const;
    void MakeSurfaces();
    int32_t SideIndicator(TransformSurface *side, TransformSurface *base, bool against, const RECT &view);

    TransformSurface::TSettings &FSettings;
    TransformSurface::TPlan FPlan;
    TInfoFurnitureTree *FTree;
    CMyD3DApp *FApp;
    TransformSurface *FA = nullptr, *FB = nullptr;
    int32_t FRootKey = -1;
    D3DVECTOR FAxis{};
    TPlaneRef FPlaneA, FPlaneB;
    std::unique_ptr<TSurfaceSet> FSurfaces;
    // The undo position after the last applied stretch of this run (none: -1).
    int64_t FLastStepCursor = -1;
    uint32_t FLastStepCount = 0;
    TFloatEdit *FSizeEdit;
    QTimer *FTimer;
    int FTimerTag = 0;
    int32_t FSideA = 0, FSideB = 0, FState = 0;
    QStringList FMessage;
};

class TFrameFurnitTransform : public QWidget {
public:
    TFrameFurnitTransform(TransformSurface::TSettings &settings, QWidget *parent = nullptr);

    // The controller whose size the frame applies again (none: the frame only stores settings).
    void SetController(TFurnitTransform *controller) { FController = controller; }
    // The host's pages and its page-change handling, for "Завершить трансформацию".
    void SetHost(QTabWidget *pages, std::function<void()> pagesChange);
    void SetVisible(bool visible) { setVisible(visible); }
    bool MouseDown(int, int, int, int) { return false; }
    bool MouseMove(int, int, int) { return false; }
    bool MouseUp(int, int, int, int) { return false; }

    void rbTransformToBaseClick();
    void feMinPanelChange();
    void feMinDistanceChange();
    void feGapChange();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void Button1Click();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QRadioButton *rbTransformToBase, *rbTransformUniform, *rbTransformFromBase;
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
    QRadioButton *rbToBaseMinimum, *rbToBaseProportion, *rbToBaseAll;
    QRadioButton *rbUniformMinimum, *rbUniformProportion, *rbUniformAll;
    QRadioButton *rbFromBaseMinimum, *rbFromBaseProportion, *rbFromBaseAll;
    QPushButton *Button1;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QLabel *Label6, *Label7, *Label11, *Label8, *Label9, *Label10;
    TFloatEdit *feMinPanel, *feMinDistance, *feGap;

private:
    void Reapply();
    void EnableRow(bool on, QLabel *caption, TFloatEdit *edit, QLabel *unit);

    TransformSurface::TSettings &FSettings;
    TFurnitTransform *FController = nullptr;
    QTabWidget *FPages = nullptr;
    std::function<void()> FPagesChange;
};
