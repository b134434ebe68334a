#pragma once
// The pages of a cabinet's carcass parts (cover, back, bottom, sides, plinth, side bar, slats,
// legs): each routes its edits to the one change closure its host gives it and changes nothing
// in the cabinet itself. Their own behaviour: the bevel height of the sides, the legs controls
// of the bottom.
#include "nodeframes/ui/CarcassPartPictures.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class TFloatEdit;

class TFrameMatCupboardPart : public QWidget {
public:
    using TChange = std::function<void(QObject *sender)>;
    // Stores the closure the routed controls call (empty: they call nothing).
    void SetOnChange(TChange change) { FOnChange = std::move(change); }
    bool HasOnChange() const { return bool(FOnChange); }
    // A key in a routed edit: Enter tells the change (with a closure); other keys stay the edit's.
    void EnterKeyPress(QObject *sender, int key);
    // The picture of what the page's parameters measure, above its groups.
    TPartPicture *imParams = nullptr;

protected:
    TFrameMatCupboardPart(QWidget *parent, const char *name, TPartPicture::TKind picture);
    // How a control reaches the closure.
    enum TRoute { None = 0, OnExit = 1, OnEnter = 2, OnClick = 4 };
    QGroupBox *Group(const char *name, const char *caption, bool hidden = false);
    TFloatEdit *Edit(QGroupBox *group, const char *name, const char *caption, int routes, const char *unit = "мм",
                     double min = 0);
    QRadioButton *Radio(QGroupBox *group, const char *name, const char *caption, bool checked = false);
    QCheckBox *Check(QGroupBox *group, const char *name, const char *caption, bool routed = true);
    void Notify(QObject *sender);

private:
    TChange FOnChange;
};

class TFrameMatCupboardCover : public TFrameMatCupboardPart {
public:
    explicit TFrameMatCupboardCover(QWidget *parent = nullptr);
    TFloatEdit *edRightCover, *edLeftCover, *edFrontCover, *edBackCover;
    QRadioButton *rbInclude, *rbExclude;
    TFloatEdit *feRubFront;
    QGroupBox *plCoversCorniceA;
    TFloatEdit *feFrontA, *feBackA, *feRightA, *feLeftA, *feBackRightA, *feBackLeftA;
    void edLeftCoverKeyPress(QObject *sender, int key) { EnterKeyPress(sender, key); }
};

class TFrameMatCupboardBack : public TFrameMatCupboardPart {
public:
    explicit TFrameMatCupboardBack(QWidget *parent = nullptr);
    TFloatEdit *edRight, *edLeft, *edTop, *edBottom;
    QCheckBox *IsCutter;
    TFloatEdit *feDepth, *feWidth;
    QCheckBox *cbQuarter;
    TFloatEdit *edRubric;
    QRadioButton *rbInclude, *rbExclude;
    void edRightKeyPress(QObject *sender, int key) { EnterKeyPress(sender, key); }
};

class TFrameMatCupboardBottom : public TFrameMatCupboardPart {
public:
    explicit TFrameMatCupboardBottom(QWidget *parent = nullptr);
    TFloatEdit *feRubFront;
    QCheckBox *cbIsLegs;
    QComboBox *cbLegs;
    TFloatEdit *feRubricX, *feRubricZ;
    QRadioButton *rbInclude, *rbExclude;
    // Ticked: the legs controls are enabled; unticked: the change is told, they stay as they are.
    void cbIsLegsClick();
    void feRubFrontKeyPress(QObject *sender, int key) { EnterKeyPress(sender, key); }
    // A leg chosen: the change is told.
    void cbLegsSelect();
    // The list drops down 300 pixels wide.
    void cbLegsDropDown();
};

// Both sides: a bevel ("Спил") of a length and a height, the height also from an angle.
class TFrameMatCupboardSide : public TFrameMatCupboardPart {
public:
    TFloatEdit *edDiluteZ, *edDiluteY, *edAngle;
    QCheckBox *chIsDilute;
    // Enter in the angle: the height from the angle and the length (whole millimetres, a half
    // to the even neighbour), then the change is told; nothing without a closure.
    void edAngleEnter();
    void edAngleKeyPress(QObject *, int key);
    void edDiluteZKeyPress(QObject *sender, int key) { EnterKeyPress(sender, key); }

protected:
    TFrameMatCupboardSide(QWidget *parent, const char *name);
};
class TFrameMatCupboardSideRight : public TFrameMatCupboardSide {
public:
    explicit TFrameMatCupboardSideRight(QWidget *parent = nullptr);
};
class TFrameMatCupboardSideLeft : public TFrameMatCupboardSide {
public:
    explicit TFrameMatCupboardSideLeft(QWidget *parent = nullptr);
};

class TFrameMatCupboardSocle : public TFrameMatCupboardPart {
public:
    explicit TFrameMatCupboardSocle(QWidget *parent = nullptr);
    TFloatEdit *edSocleMZ, *edSocleSY;
    void edSocleMZKeyPress(QObject *sender, int key) { EnterKeyPress(sender, key); }
};

class TFrameMatCupboardSidebar : public TFrameMatCupboardPart {
public:
    explicit TFrameMatCupboardSidebar(QWidget *parent = nullptr);
    TFloatEdit *edSideBarMY, *edSideBarSY;
    QRadioButton *rbInclude, *rbExclude;
    void edSideBarMYKeyPress(QObject *sender, int key) { EnterKeyPress(sender, key); }
};

// Both slats: front-facing or lying, a size and a shift.
class TFrameMatCupboardSlat : public TFrameMatCupboardPart {
public:
    QRadioButton *rbFront, *rbGoriz;
    TFloatEdit *feSize, *feShift;

protected:
    TFrameMatCupboardSlat(QWidget *parent, const char *name, const char *sizeName, const char *shiftName,
                          TPartPicture::TKind picture);
};
class TFrameMatCupboardSlatBack : public TFrameMatCupboardSlat {
public:
    explicit TFrameMatCupboardSlatBack(QWidget *parent = nullptr);
    void feSlatBackSizeKeyPress(QObject *sender, int key) { EnterKeyPress(sender, key); }
};
class TFrameMatCupboardSlatFront : public TFrameMatCupboardSlat {
public:
    explicit TFrameMatCupboardSlatFront(QWidget *parent = nullptr);
    void feSlatFrontMZKeyPress(QObject *sender, int key) { EnterKeyPress(sender, key); }
};

class TFrameMatCupboardLegs : public TFrameMatCupboardPart {
public:
    explicit TFrameMatCupboardLegs(QWidget *parent = nullptr);
    TFloatEdit *feLegsMoveX, *feLegsMoveZ;
    QComboBox *ComboBox1;
};
