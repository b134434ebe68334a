#pragma once
// The page "Примитивы": the scene's shape masters in a list, optionally grouped by shape type,
// and a parameter frame per shape type. Nothing in the program edits shapes through it: it
// answers no node, so its tab stays hidden, and its controls change nothing.
#include "nodeframes/ui/NodeFrame.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class QTableWidget;
class TFloatEdit;
class TMasterShape;
class TNkSpeedButton;

// What the five parameter frames share: the counts of vertices and faces and the options.
class TFrameShapeParams : public QWidget {
public:
    QGroupBox *grpSize = nullptr, *grpSegment = nullptr, *grpInfo = nullptr, *grpOption = nullptr;
    QLabel *lblVertexCount = nullptr, *lblFaceCount = nullptr;
    QCheckBox *chkSmooth = nullptr, *chkIsPolygon = nullptr;

protected:
    TFrameShapeParams(QWidget *parent, const char *name);
    // "Информация" and "Дополнительно" (with "Сглаживать" when there is a smoothing handler),
    // after the others.
    void AddInfoAndOptions(const std::function<void()> &smoothClick, bool placeGroups = true);
};

class TFrameShapeBox : public TFrameShapeParams {
public:
    explicit TFrameShapeBox(QWidget *parent = nullptr);
    void feSegLengthExit() {}
    void feSegLengthKeyPress(QChar &) {}
    void ud1ChangingEx(bool &) {}
    void chkBoxClick() {}
    TFloatEdit *feLength = nullptr, *feWidth = nullptr, *feHeight = nullptr;
    TFloatEdit *feSegLength = nullptr, *feSegWidth = nullptr, *feSegHeight = nullptr;
    QCheckBox *chkBox = nullptr;
};

class TFrameShapeSphere : public TFrameShapeParams {
public:
    explicit TFrameShapeSphere(QWidget *parent = nullptr);
    void feRadiusExit() {}
    void feCircleSegmentKeyPress(QChar &) {}
    void chkSmoothClick() {}
    TFloatEdit *feRadius = nullptr, *feHeight = nullptr, *feCircleSegment = nullptr, *feHeightSegment = nullptr;
};

class TFrameShapeCylinder : public TFrameShapeParams {
public:
    explicit TFrameShapeCylinder(QWidget *parent = nullptr);
    void feHeightExit() {}
    void feRadiusKeyPress(QChar &) {}
    void chkSmoothClick() {}
    TFloatEdit *feHeight = nullptr, *feRadius = nullptr, *feSegCircle = nullptr, *feSegHeight = nullptr, *feSegRadius = nullptr;
};

class TFrameShapeCone : public TFrameShapeParams {
public:
    explicit TFrameShapeCone(QWidget *parent = nullptr);
    void feHeightExit() {}
    void feRadius1KeyPress(QChar &) {}
    void chkSmoothClick() {}
    TFloatEdit *feHeight = nullptr, *feRadius1 = nullptr, *feRadius2 = nullptr;
    TFloatEdit *feSegCircle = nullptr, *feSegHeight = nullptr, *feSegRadius = nullptr;
};

class TFrameShapeTorus : public TFrameShapeParams {
public:
    explicit TFrameShapeTorus(QWidget *parent = nullptr);
    void feRadiusOuterExit() {}
    void feRadiusOuterKeyPress(QChar &) {}
    void chkSmoothClick() {}
    TFloatEdit *feRadiusOuter = nullptr, *feRadiusInner = nullptr, *feRadius = nullptr;
    TFloatEdit *feSegCircle = nullptr, *feSegSection = nullptr;
};

class TFrameMatShape : public TNodeFrame {
public:
    // Shape masters not owned, and the group's caption.
    using TShapeGroup = std::pair<std::vector<TMasterShape *>, QString>;

    explicit TFrameMatShape(QWidget *parent = nullptr);
    bool SetNode(TInfoFurnitureNode *node) override;
    void SetActive(bool) override {}
    void chkFilterClick() {}
    void sgListClick() {}
    void sbApplyGroupClick() {}

    QWidget *pnl1 = nullptr, *pnl2 = nullptr, *pnl3 = nullptr;
    TNkSpeedButton *sbApplyGroup = nullptr;
    QCheckBox *chkFilter = nullptr;
    QTableWidget *sgList = nullptr;
    QTabWidget *pgcFrames = nullptr;
    QWidget *tsBox = nullptr, *tsCylinder = nullptr, *tsCone = nullptr, *tsSphere = nullptr, *tsTorus = nullptr;
    TFrameShapeBox *FrameShapeBox1 = nullptr;
    TFrameShapeCylinder *FrameShapeCylinder1 = nullptr;
    TFrameShapeCone *FrameShapeCone1 = nullptr;
    TFrameShapeSphere *FrameShapeSphere1 = nullptr;
    TFrameShapeTorus *FrameShapeTorus1 = nullptr;
    std::vector<TShapeGroup> FGroups, FTypeGroups;
};
