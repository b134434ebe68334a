/*
 * Runs a modal choice of a plate and an optional edge band around an embedded chooser. FPlate and
 * FEdge are references to the chooser's own row pointers, so the caller's presets, the pickers and
 * the two buttons all work on the same pair. Execute refreshes the chooser and blocks until the
 * dialog closes; OK accepts only a complete choice, Cancel clears the plate.
 */
#include "nodeframes/ui/FormSelBorderMaterial.h"

#include "catalogue/ui/PanelMaterialFrame.h"
#include "controls/ui/MessageBox.h"
#include "framework/Translate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QString BorderTr(const char *text) { return TranslateText(QString::fromUtf8(text)); }
}

// The chosen rows are the panel chooser's own: its pickers write them as the user chooses.
TFormSelBorderMaterial::TFormSelBorderMaterial(QWidget *parent, Catalogue::TCatalogueTables *tables)
    : QDialog(parent), Materials(new Catalogue::TFrameDBSelPanelMaterial(nullptr, tables)), FPlate(Materials->FPlateRow),
      FEdge(Materials->FEdgeRow)
{
    setObjectName(QStringLiteral("FormSelBorderMaterial"));
    setWindowTitle(BorderTr("Материал панели"));
    resize(585, 356);
    auto *layout = new QVBoxLayout(this);
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    tsNewPanel = new QWidget(pcPages);
    tsNewPanel->setObjectName(QStringLiteral("tsNewPanel"));
    auto *page = new QVBoxLayout(tsNewPanel);
    // Created without a parent, the chooser becomes a child of tsNewPanel here and is deleted with
    // it; FPlate and FEdge are valid only while it lives.
    page->addWidget(Materials);
    // This dialog lists the plate thicknesses from the thinnest up.
    Materials->FrameDBSelPlateMaterial1->SortThicknesses = true;
    Materials->cbIsEdge->setText(BorderTr("Кромка"));
    // Off when the program starts.
    Materials->cbIsEdge->setChecked(false);
    pcPages->addTab(tsNewPanel, BorderTr("Новая панель"));
    layout->addWidget(pcPages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SpeedButton2 = new QPushButton(BorderTr("ОК"), this);
    SpeedButton2->setObjectName(QStringLiteral("btnOk"));
    SpeedButton1 = new QPushButton(BorderTr("Отмена"), this);
    SpeedButton1->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton1);
    layout->addLayout(buttons);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

bool TFormSelBorderMaterial::Execute(const std::vector<uint32_t> &kinds, uint8_t flags)
{
    FPanelKinds = kinds;
    // Only bit 0 counts: flags 3 shows the tab strip, flags 2 hides it.
    pcPages->tabBar()->setVisible(flags & 1);
    Refresh();
    return exec() == QDialog::Accepted && FPlate;
}

void TFormSelBorderMaterial::Refresh() { Materials->Refresh(); }

void TFormSelBorderMaterial::SpeedButton2Click()
{
    const bool withEdge = Materials->cbIsEdge->isChecked();
    // Each refusal returns before accept(), so the dialog stays open for another try.
    if (!FPlate) {
        ShowMessage(this, QMessageBox::Information, windowTitle(), BorderTr("Выберите материал"));
        return;
    }
    if (withEdge && !FEdge) {
        ShowMessage(this, QMessageBox::Information, windowTitle(), BorderTr("Выберите кромку"));
        return;
    }
    // An edge row left from a preset or an earlier tick would otherwise reach the caller as if
    // chosen.
    if (!withEdge) FEdge = nullptr;
    accept();
}

void TFormSelBorderMaterial::SpeedButton1Click()
{
    // This clears the caller's preset as well; FEdge keeps its value.
    FPlate = nullptr;
    reject();
}

void TFormSelBorderMaterial::cbIsEdgeClick() { Materials->cbIsEdgeClick(); }
