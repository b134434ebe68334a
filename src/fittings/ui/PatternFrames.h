#pragma once
// The pattern catalogue's frames on the fittings editor's "Шаблоны" page (kept hidden): the
// pattern tree beside the row editor. The editor is a shell: its controls map onto a pattern's
// fields, but nothing loads a pattern into it yet; ">>" stores the edited pattern into its row.
#include <QFrame>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QTableWidget;
class QTabWidget;
class QToolButton;
class TAPatternFurniture;

namespace Catalogue {
class TDBRowPatternFurniture;
class TFrameABaseTree;
struct TCatalogueTables;
}

namespace Fittings {

class TFrameDBRowPatternFurniture : public QFrame {
    Q_OBJECT
public:
    explicit TFrameDBRowPatternFurniture(QWidget *parent = nullptr);

    // The grids take the distance (whole millimetres) and the fitting chosen beside them.
    void cbLeftFurnsSelect();
    void feLeftFurnsExit();
    void cbRightFurnsSelect();
    void feRightFurnsExit();
    // ">>": the edited pattern into the edited row, when both are set.
    void sbLeftToRightClick();

    // The row being edited and its pattern (not owned); none at creation.
    Catalogue::TDBRowPatternFurniture *Row = nullptr;
    TAPatternFurniture *Pattern = nullptr;
    bool Loading = false;

    QLabel *Image1 = nullptr;
    QTabWidget *PagesSet = nullptr, *Pages = nullptr;
    QDoubleSpinBox *feRubric = nullptr, *feOneFurn = nullptr, *feOneFurn_1 = nullptr, *feRate = nullptr;
    QDoubleSpinBox *feRubric1 = nullptr, *feRubric2 = nullptr, *feLeftFurns = nullptr, *feRightFurns = nullptr;
    QComboBox *cbFurnitures = nullptr, *cbEdge = nullptr, *cbFace = nullptr, *ComboBox2 = nullptr;
    QComboBox *cbLeftFurns = nullptr, *cbRightFurns = nullptr;
    QCheckBox *CheckBox1 = nullptr, *cbIsSymmetry = nullptr, *cbIsDefault = nullptr;
    QTableWidget *sgLeftFurns = nullptr, *sgRightFurns = nullptr;
    QToolButton *sbLeftToRight = nullptr, *sbRightToLeft = nullptr;
};

class TFrameDBPatternFurniture : public QFrame {
    Q_OBJECT
public:
    explicit TFrameDBPatternFurniture(QWidget *parent = nullptr);
    void SetTables(Catalogue::TCatalogueTables *tables);

    Catalogue::TFrameABaseTree *FrameABaseTree1 = nullptr;
    TFrameDBRowPatternFurniture *FrameDBRowPatternFurniture1 = nullptr;
};

}
