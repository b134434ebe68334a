#pragma once
// The Boolean operation frame: object A and object B are picked in a 3D view (each the whole
// top-level object under the press, world placed), an operation is chosen, and OK inserts their
// union, intersection or difference as a new object; A and B stay in the scene.
#include "modelling/BoolMesh.h"
#include "scene/Shkaf.h"

#include <QWidget>
#include <functional>
#include <optional>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;

class TfBoolOps : public QWidget {
    Q_OBJECT
public:
    explicit TfBoolOps(QWidget *parent = nullptr);

    // The host's side: the top-level object under a press of the drawing panel as one
    // world-placed object (none over empty space), the insertion of a result (one undo step),
    // a render, and the message box.
    std::function<std::optional<shkaf>(int x, int y)> PickTopLevel;
    std::function<void(const shkaf &)> Insert;
    std::function<void()> Render;
    std::function<void(const QString &)> ShowMessage;

    void btnChooseAClick();
    void btnChooseBClick();
    // A press in a 3D view while the page is shown; only the left button (0) picks.
    void PickObject(int button, int x, int y);
    void btnOKClick();

    BoolOpKind Operation = BoolOpKind::BO_OR;
    const std::optional<shkaf> &ObjectA() const { return FObjectA; }
    const std::optional<shkaf> &ObjectB() const { return FObjectB; }

    QToolButton *btnChooseA = nullptr, *btnChooseB = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    QRadioButton *rbBO_OR = nullptr, *rbBO_AND = nullptr, *rbBO_DIFF = nullptr;
    QPushButton *btnOK = nullptr;

private:
    void UpdateOK();
    std::optional<shkaf> FObjectA, FObjectB;
};
