#pragma once
// The wall tool pages: creation (linked walls, defaults of new walls, the construction
// console) and the properties of the selected walls.
#include <QWidget>

class CWallList;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TFloatEdit;

// Page "tcWallsCreate".
class TWallsCreateFrame : public QWidget {
public:
    TWallsCreateFrame(CWallList &list, QWidget *parent = nullptr);

    QToolButton *btnManyWalls = nullptr;
    QComboBox *startWallWidth = nullptr;
    QLineEdit *startWallHeight = nullptr;
    QComboBox *CommandsBox = nullptr;
    QCheckBox *changes3D = nullptr;

    // The console's Enter: the typed command, then the rebuild; false for no command.
    bool RunCommand(const QString &text);
    // Drawing ended elsewhere (Esc, a right click, a closed contour): the button comes up.
    void ReleaseButtons();
    void startWallWidthChange();
    void startWallHeightChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnManyWallsClick(bool down);
    void FinishWalls();
    CWallList &FList;
};

// Page "tcWallsProperties".
class TWallPropertiesFrame : public QWidget {
public:
    TWallPropertiesFrame(CWallList &list, QWidget *parent = nullptr);

    TFloatEdit *wallWidth = nullptr;
    TFloatEdit *wallLength = nullptr;
    TFloatEdit *HeightEdit = nullptr;
    TFloatEdit *wallAngle = nullptr;

    void UpdateFromSelection();
    void wallWidthExit();
    void wallLengthExit();
    void HeightEditExit();
    void wallAngleExit();

private:
    void ApplyWalls();
    CWallList &FList;
    bool FUpdating = false;
    int FWall = -1, FEdge = -1, FPart = -1;
};

// Page "tcHoles": the size of the opening being placed or the selected one (millimetres).
class TOpeningFrame : public QWidget {
public:
    TOpeningFrame(CWallList &list, QWidget *parent = nullptr);

    TFloatEdit *WidthEdit = nullptr;
    TFloatEdit *HeightEdit = nullptr;
    TFloatEdit *SillEdit = nullptr;

    // The opening the edits act on: the one being placed, else the selected one; null for none.
    class CHole2D *Current() const;
    void ShowOpening();
    void Apply();

private:
    CWallList &FList;
    bool FUpdating = false;
};

// Page "tcFloorProperties": the selected room's name.
class TRoomFrame : public QWidget {
public:
    TRoomFrame(CWallList &list, QWidget *parent = nullptr);
    QLineEdit *NameEdit = nullptr;
    void ShowRoom();
    void Apply();

private:
    CWallList &FList;
};

// Whole millimetres of a typed field cleaned to at most `digits` digits and `maximum`.
QString FilterNumberText(const QString &text, int digits, int maximum);
