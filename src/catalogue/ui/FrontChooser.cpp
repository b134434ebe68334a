/*
 * Runs a modal dialog for choosing the material of a facade and hands the choice back as a
 * TFrontSelection. The order of use is SetSelection to preset the rows, Execute to show the
 * dialog, then GetSelection to read the result. The form keeps no copy of the chosen rows: they
 * stay in the panel frame, where SetSelection writes them and GetSelection reads them. OK passes
 * through a check that can keep the dialog open, while Cancel closes it at once.
 */
#include "catalogue/ui/FrontChooser.h"

#include "catalogue/ui/FrameMoldFrames.h"
#include "catalogue/ui/PanelMaterialFrame.h"
#include "catalogue/ui/SystemCoupeChooser.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Catalogue {


TFormDBSelFront::TFormDBSelFront(QWidget *parent, TCatalogueTables *tables) : TNkForm(parent)
{
    setObjectName(QStringLiteral("FormDBSelFront"));
    setWindowTitle(Tr("Выбор фасада"));
    resize(340, 640);
    auto *layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    tsPanel = new QWidget(Pages);
    tsPanel->setObjectName(QStringLiteral("tsPanel"));
    auto *panelLayout = new QVBoxLayout(tsPanel);
    FrameDBSelPanelMaterial1 = new TFrameDBSelPanelMaterial(tsPanel, tables);
    panelLayout->addWidget(FrameDBSelPanelMaterial1);
    tsFrameMold = new QWidget(Pages);
    tsFrameMold->setObjectName(QStringLiteral("tsFrameMold"));
    auto *mouldLayout = new QVBoxLayout(tsFrameMold);
    FrameDBSelFrameMold1 = new TFrameDBSelFrameMold(tsFrameMold);
    mouldLayout->addWidget(FrameDBSelFrameMold1);
    tsSystemCoupe = new QWidget(Pages);
    tsSystemCoupe->setObjectName(QStringLiteral("tsSystemCoupe"));
    auto *coupeLayout = new QVBoxLayout(tsSystemCoupe);
    FrameDBSelSystemCoupe1 = new TFrameDBSelSystemCoupe(tsSystemCoupe);
    coupeLayout->addWidget(FrameDBSelSystemCoupe1);
    Pages->addTab(tsPanel, Tr("Панель"));
    Pages->addTab(tsFrameMold, Tr("Рамочный фасад"));
    Pages->addTab(tsSystemCoupe, Tr("Купе"));
    // Only the panel page is ever shown, without its tab.
    Pages->tabBar()->hide();
    Pages->setCurrentWidget(tsPanel);
    layout->addWidget(Pages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SpeedButton1 = new QPushButton(Tr("Отмена"), this);
    SpeedButton1->setObjectName(QStringLiteral("btnCancel"));
    SpeedButton2 = new QPushButton(Tr("ОК"), this);
    SpeedButton2->setObjectName(QStringLiteral("btnOk"));
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter pressed in a field
    // could click one of these, Cancel being the first.
    for (QPushButton *b : {SpeedButton1, SpeedButton2}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    FinishCreate();
}

// The edge is taken only together with a plate: a plate without an edge clears the previous edge,
// while a selection without a plate leaves both rows as they were.
void TFormDBSelFront::SetSelection(const TFrontSelection &selection)
{
    if (selection.Plate) {
        FrameDBSelPanelMaterial1->FPlateRow = selection.Plate;
        FrameDBSelPanelMaterial1->FEdgeRow = selection.Edge;
    }
    // The profile and sliding-door pages are never shown: their frames choose nothing yet.
    if (selection.FrameMold) FrameDBSelFrameMold1->SelectFrameMold(selection.FrameMold);
    if (selection.SystemCoupe) FrameDBSelSystemCoupe1->SelectSystem(selection.SystemCoupe);
}

// Refresh comes after the rows have been written straight into the frame's fields, so SetSelection
// has to be called before this.
bool TFormDBSelFront::Execute()
{
    FrameDBSelPanelMaterial1->Refresh();
    // Centres the dialog on the parent's top-level window, whose geometry is in screen
    // coordinates. A 1000 by 800 window at (100, 100) has its centre at (599, 499); a 340 by 640
    // dialog has its own at (169, 319), so it moves to (430, 180).
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    return exec() == QDialog::Accepted;
}

// Reads the frame as it stands, so after Cancel it still returns the rows last picked; only the
// result of Execute tells whether they were confirmed.
TFrontSelection TFormDBSelFront::GetSelection() const
{
    TFrontSelection s;
    if (Pages->currentWidget() == tsPanel) {
        s.Plate = FrameDBSelPanelMaterial1->FPlateRow;
        s.Edge = FrameDBSelPanelMaterial1->FEdgeRow;
    }
    return s;
}

// Each page requires its own main row; on the panel page that is the plate, and an edge may be
// absent. If the row is null, the user gets a message and the dialog stays open with its state
// kept.
void TFormDBSelFront::SpeedButton2Click()
{
    const TFrontSelection s = GetSelection();
    const char *missing = nullptr;
    if (Pages->currentWidget() == tsPanel && !s.Plate) missing = "Выберите материал";
    else if (Pages->currentWidget() == tsFrameMold && !s.FrameMold) missing = "Выберите профиль";
    else if (Pages->currentWidget() == tsSystemCoupe && !s.SystemCoupe) missing = "Выберите систему купе";
    if (missing) {
        ShowMessage(this, QMessageBox::Information, windowTitle(), Tr(missing));
        return;
    }
    accept();
}

} // namespace Catalogue
