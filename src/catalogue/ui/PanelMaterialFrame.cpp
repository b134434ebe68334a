/*
 * Builds the panel-material frame from a plate chooser and an edge-band chooser, and the small
 * windows that hold one chooser each. The choosers report through callbacks, which store or drop
 * FPlateRow and FEdgeRow; Refresh goes the other way, pushing those rows into the choosers and
 * refilling both lists. The band's thickness is tied to the plate's, so a new plate thickness runs
 * Refresh at once. The windows restore their placement when shown and save it when hidden.
 */
#include "catalogue/ui/PanelMaterialFrame.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/ui/ChooserPlacement.h"
#include "framework/Translate.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace Catalogue {

namespace {
// Largest difference at which the chosen band still counts as having the plate's thickness: for a
// plate of 16, a band of 16.0005 fits and one of 16.002 does not.
constexpr double kBandFitTolerance = 0.001;
} // namespace

TFrameDBSelPanelMaterial::TFrameDBSelPanelMaterial(QWidget *parent, TCatalogueTables *tables) : QWidget(parent), FTables(tables)
{
    setObjectName(QStringLiteral("FrameDBSelPanelMaterial"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *plates = new QGroupBox(Tr("Материал"), this);
    auto *platesLayout = new QVBoxLayout(plates);
    FrameDBSelPlateMaterial1 = new TFrameDBSelPlateMaterial(plates, tables);
    FrameDBSelPlateMaterial1->setObjectName(QStringLiteral("FrameDBSelPlateMaterial1"));
    platesLayout->addWidget(FrameDBSelPlateMaterial1);
    auto *edges = new QGroupBox(this);
    auto *edgesLayout = new QVBoxLayout(edges);
    cbIsEdge = new QCheckBox(Tr("Использовать кромку"), edges);
    cbIsEdge->setObjectName(QStringLiteral("cbIsEdge"));
    FrameDBSelEdgeMaterial1 = new TFrameDBSelEdgeMaterial(edges, tables);
    FrameDBSelEdgeMaterial1->setObjectName(QStringLiteral("FrameDBSelEdgeMaterial1"));
    FrameDBSelPlateMaterial2 = new TFrameDBSelPlateMaterial(edges, tables);
    FrameDBSelPlateMaterial2->setObjectName(QStringLiteral("FrameDBSelPlateMaterial2"));
    FrameDBSelPlateMaterial2->hide();
    edgesLayout->addWidget(cbIsEdge);
    edgesLayout->addWidget(FrameDBSelEdgeMaterial1, 1);
    edgesLayout->addWidget(FrameDBSelPlateMaterial2);
    layout->addWidget(plates, 3);
    layout->addWidget(edges, 2);

    FrameDBSelPlateMaterial1->OnMaterialSelect = [this](TDBRowPlateMaterial *row) { FPlateRow = row; };
    // Both rows are dropped before Refresh; a kept plate row would make Refresh push its old
    // thickness back into the chooser.
    FrameDBSelPlateMaterial1->OnThicknessSelect = [this](double thickness) {
        FrameDBSelEdgeMaterial1->SelectedThickness = thickness;
        FPlateRow = nullptr;
        FEdgeRow = nullptr;
        Refresh();
    };
    // A new class drops both rows too, but this handler does not run Refresh.
    FrameDBSelPlateMaterial1->OnClassSelect = [this](int32_t) {
        FPlateRow = nullptr;
        FEdgeRow = nullptr;
    };
    FrameDBSelEdgeMaterial1->OnMaterialSelect = [this](TDBRowEdgeMaterial *row) { FEdgeRow = row; };
    // A chosen row its table deletes is not kept.
    FrameDBSelPlateMaterial1->OnCandidateDeleted = [this](TAFolderBase *row) {
        // A null row clears the choice whatever it was; the deletion of some other row leaves it
        // alone.
        if (!row || row == FPlateRow) FPlateRow = nullptr;
    };
    FrameDBSelEdgeMaterial1->OnCandidateDeleted = [this](TAFolderBase *row) {
        if (!row || row == FEdgeRow) FEdgeRow = nullptr;
    };
    connect(cbIsEdge, &QCheckBox::toggled, this, [this] { cbIsEdgeClick(); });
    // The box starts unchecked and sends no toggled signal for that, so the band chooser is
    // disabled by this direct call.
    cbIsEdgeClick();
}

// Resolved at each call, so a frame made without tables uses whatever CatalogueDatabases() gives
// at that moment; Refresh allows for null.
TCatalogueTables *TFrameDBSelPanelMaterial::Tables() const { return FTables ? FTables : CatalogueDatabases(); }

// Clearing the box only disables the band chooser; FEdgeRow keeps its value.
void TFrameDBSelPanelMaterial::cbIsEdgeClick() { FrameDBSelEdgeMaterial1->setEnabled(cbIsEdge->isChecked()); }

// The thicknesses are settled before the lists are gathered, because the band list is filtered by
// the one set here. With FPlateRow null the plate chooser keeps its own selection.
void TFrameDBSelPanelMaterial::Refresh()
{
    TFrameDBSelPlateMaterial *plate = FrameDBSelPlateMaterial1;
    TFrameDBSelEdgeMaterial *edge = FrameDBSelEdgeMaterial1;
    if (FPlateRow) {
        plate->SelectedClass = FPlateRow->Class;
        plate->SelectedThickness = FPlateRow->SizeZ;
        plate->SelectedName = FPlateRow->GetName();
    }
    const double plateThickness = FPlateRow ? FPlateRow->SizeZ : 0;
    // Without a plate row the comparison is with 0, so a band of 16 takes the other branch.
    if (FEdgeRow && std::fabs(FEdgeRow->SizeZ - plateThickness) <= kBandFitTolerance) {
        edge->SelectedClass = FEdgeRow->Class;
        edge->SelectedThickness = FEdgeRow->SizeZ;
        edge->SelectedName = FEdgeRow->GetName();
    } else {
        // Only the thickness is passed on; the band chooser's class and name, and FEdgeRow, stay
        // as they were.
        edge->SelectedThickness = plate->SelectedThickness;
    }
    cbIsEdgeClick();
    plate->ShowMask = 15;
    edge->ShowMask = 13;  // the band's thickness follows the plate
    std::vector<TDBRowPlateMaterial *> plates;
    std::vector<TDBRowEdgeMaterial *> edges;
    if (TCatalogueTables *t = Tables()) {
        // Rows whose class key is not in the class table are left out; without a class table both
        // lists stay empty.
        const auto hasClass = [t](int32_t key) { return t->TableClasses && t->TableClasses->FindByKey(key); };
        if (t->TablePlateMaterials)
            for (TDBRowPlateMaterial *r : t->TablePlateMaterials->Rows)
                if (hasClass(r->Class)) plates.push_back(r);
        if (t->TableEdgeMaterials)
            for (TDBRowEdgeMaterial *r : t->TableEdgeMaterials->Rows)
                if (hasClass(r->Class) && std::fabs(r->SizeZ - edge->SelectedThickness) <= kChooserThicknessTolerance) edges.push_back(r);
    }
    // Reached without a catalogue too; both choosers then get empty lists.
    plate->SetMaterials(plates);
    edge->SetMaterials(edges);
}

TFormDBSelMaterialWindow::TFormDBSelMaterialWindow(QWidget *parent, const char *name, const char *caption)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(Tr(caption));
    resize(300, 520);
    auto *layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(Panel1);
    // "Закрыть" stays 5 pixels from the panel's right edge.
    buttons->setContentsMargins(0, 0, 5, 0);
    buttons->addStretch(1);
    bClose = new QPushButton(Tr("Закрыть"), Panel1);
    bClose->setObjectName(QStringLiteral("bClose"));
    buttons->addWidget(bClose);
    layout->addWidget(Panel1);
    // Closing hides the window, so hideEvent saves the placement on this way too.
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
}

// Index 0 puts the frame above Panel1, which the constructor has already added, and stretch 1
// gives it the spare height. The cast relies on the constructor's layout being a QVBoxLayout.
void TFormDBSelMaterialWindow::Hold(QWidget *frame)
{
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, frame, 1);
}

void TFormDBSelMaterialWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    RestoreChooserPlacement(this);
}

void TFormDBSelMaterialWindow::hideEvent(QHideEvent *event)
{
    SaveChooserPlacement(this);
    QWidget::hideEvent(event);
}

TFormDBSelPlateMaterial::TFormDBSelPlateMaterial(QWidget *parent, TCatalogueTables *tables)
    : TFormDBSelMaterialWindow(parent, "FormDBSelPlateMaterial", "Замена материала")
{
    Frame = new TFrameDBSelPlateMaterial(this, tables);
    Hold(Frame);
}

TFormDBSelEdgeMaterial::TFormDBSelEdgeMaterial(QWidget *parent, TCatalogueTables *tables)
    : TFormDBSelMaterialWindow(parent, "FormDBSelEdgeMaterial", "Смена материала")
{
    Frame = new TFrameDBSelEdgeMaterial(this, tables);
    Hold(Frame);
}

} // namespace Catalogue
