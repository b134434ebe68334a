#pragma once
// The pattern chooser of the joints page: with "Нет шаблона" chosen, "+" puts one fastening
// fitting, named and placed by the fastening frame below the list, on the chooser's joint.
#include <QFrame>
#include <functional>

class QComboBox;
class QGroupBox;
class QObject;
class QToolButton;
class TInfoJoint;

namespace Fittings {

class TFrameMatFurnitureBuckle;

class TFrameMatFurniturePatterns : public QFrame {
    Q_OBJECT
public:
    explicit TFrameMatFurniturePatterns(QWidget *parent = nullptr);

    // The joint the chooser works on (none: "+" does nothing); the list offers "Нет шаблона"
    // and the patterns meant for the joint's two panel kinds.
    void SetJoint(TInfoJoint *joint);
    TInfoJoint *Joint() const { return FJoint; }
    void sbAddFurnitureClick(QObject *sender);
    void cbPatternsSelect() {}

    // Told the name of the fitting the fastening frame offers, whenever it changes.
    std::function<void(const QString &)> Listener;
    // Called after "+" with the control that was pressed.
    std::function<void(int, QObject *)> OnChange;

    QGroupBox *GroupBox1 = nullptr;
    QComboBox *cbPatterns = nullptr;
    TFrameMatFurnitureBuckle *FrameMatFurnitureBuckle1 = nullptr;
    QToolButton *sbAddFurniture = nullptr;

private:
    void BuckleChanged();
    void RenderJointViews() const;
    TInfoJoint *FJoint = nullptr;
};

}
