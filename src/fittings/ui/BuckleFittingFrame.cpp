/*
 * Shows fastening fittings in a frame and replaces them with another catalogue row. SetFittings
 * and SetFitting store the pointers and go through ShowFittings, which fills the edits from the
 * first fitting and then locks them. The replace button opens the chooser, whose pick comes back
 * to OnFittingChosen. Whether FFittings is empty decides what a pick does: with none shown it only
 * changes the displayed values, otherwise each fitting is replaced within one undo step.
 */
#include "fittings/ui/BuckleFittingFrame.h"

#include "catalogue/Tables.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/ui/FittingChooser.h"
#include "fittings/ui/FittingUnits.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoTree.h"
#include "scene/EngineLink.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace Fittings {


TFrameMatFurnitureBuckle::TFrameMatFurnitureBuckle(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameMatFurnitureBuckle"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The picture's panel along the left edge (FrameResize lays it out), the values beside it.
    plPreview = new QWidget(this);
    plPreview->setObjectName(QStringLiteral("plPreview"));
    imPreview = new QLabel(plPreview);
    imPreview->setObjectName(QStringLiteral("imPreview"));
    imPreview->setAlignment(Qt::AlignCenter);
    plChange = new QPushButton(Tr("Заменить на...."), plPreview);
    plChange->setObjectName(QStringLiteral("plChange"));
    plChange->setToolTip(Tr("Заменить фурнитуру") + QLatin1Char('\n') + Tr("на другую, выбранную из базы"));
    plChange->setFixedHeight(plChange->sizeHint().height());
    layout->addWidget(plPreview);
    auto *form = new QFormLayout;
    cbFurnitures = new QComboBox(this);
    cbFurnitures->setObjectName(QStringLiteral("cbFurnitures"));
    form->addRow(Tr("Наименование"), cbFurnitures);
    auto *offset = new QHBoxLayout;
    feMoveX = new QDoubleSpinBox(this);
    feMoveX->setObjectName(QStringLiteral("feMoveX"));
    feMoveX->setRange(0, 100000);
    cbMoveDimX = OffsetUnits(this, "cbMoveDimX");
    offset->addWidget(feMoveX, 1);
    offset->addWidget(cbMoveDimX);
    form->addRow(Tr("Смещение по стыку"), offset);
    auto *rotation = new QHBoxLayout;
    feRotate = new QDoubleSpinBox(this);
    feRotate->setObjectName(QStringLiteral("feRotate"));
    feRotate->setRange(-360, 360);
    feRotate->setSuffix(QStringLiteral(" ") + Tr("град"));
    sbChangeCourseY = new QToolButton(this);
    sbChangeCourseY->setObjectName(QStringLiteral("sbChangeCourseY"));
    sbChangeCourseY->setText(QStringLiteral("↻"));
    sbChangeCourseY->setToolTip(Tr("Развернуть фурнитуру на 180 градусов"));
    btnDelete = new QToolButton(this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDelete->setText(QStringLiteral("✕"));
    rotation->addWidget(feRotate, 1);
    rotation->addWidget(sbChangeCourseY);
    rotation->addWidget(btnDelete);
    form->addRow(Tr("Поворот"), rotation);
    layout->addLayout(form, 1);
    connect(plChange, &QPushButton::clicked, this, &TFrameMatFurnitureBuckle::plChangeClick);
}

void TFrameMatFurnitureBuckle::SetFittings(const std::vector<TMasterFurniture *> &fittings)
{
    FFittings = fittings;
    ShowFittings();
}

void TFrameMatFurnitureBuckle::SetFitting(TMasterFurniture *fitting)
{
    FFittings.assign(1, fitting);
    ShowFittings();
}

const TInfoFurnitureTree *TFrameMatFurnitureBuckle::CatalogueTree() const
{
    return !FFittings.empty() && FFittings.front() ? FFittings.front()->FTree : FTree;
}

QString TFrameMatFurnitureBuckle::GetChosenName() const
{
    return cbFurnitures->currentIndex() < 0 ? QString() : cbFurnitures->currentText();
}

double TFrameMatFurnitureBuckle::GetOffsetX() const { return OffsetOf(feMoveX, cbMoveDimX); }
double TFrameMatFurnitureBuckle::GetRotation() const { return RotationOf(feRotate); }

// The fittings are asked in order and the first refusal ends the loop, so later ones may not be
// asked at all. ShowFittings passes false while it decides what to enable; OnFittingChosen passes
// true just before it replaces. An empty list gives true.
bool TFrameMatFurnitureBuckle::CanChange(bool flag)
{
    for (TMasterFurniture *m : FFittings)
        if (m->FireBeforeChange(nullptr, flag)) return false;
    return true;
}

void TFrameMatFurnitureBuckle::ShowPreview(const QString &name)
{
    // The name is kept for plChangeClick, which hands it to the chooser.
    FName = name;
    QImage picture;
    Catalogue::LoadRowPreview(FindFurnitureRow(CatalogueTree(), name), picture);
    // The picture stays null when nothing was loaded; clearing the label then keeps the previous
    // fitting's picture from standing beside the new name.
    if (picture.isNull()) imPreview->clear();
    else imPreview->setPixmap(QPixmap::fromImage(picture.scaled(imPreview->size(), Qt::KeepAspectRatio)));
}

void TFrameMatFurnitureBuckle::ShowFittings()
{
    if (FFittings.empty()) return;
    const bool can = CanChange(false);
    // Of these widgets only plChange keeps the state set here: the edits are disabled and the two
    // tool buttons hidden further down.
    for (QWidget *w : std::initializer_list<QWidget *>{cbFurnitures, feRotate, btnDelete, sbChangeCourseY, plChange})
        w->setEnabled(can);
    feMoveX->setEnabled(can && feMoveX->isEnabled());
    cbMoveDimX->setEnabled(can && cbMoveDimX->isEnabled());
    TMasterFurniture *first = FFittings.front();
    // With several fittings the offset is not written, so the edit keeps what it held before.
    if (FFittings.size() == 1) ShowOffset(feMoveX, cbMoveDimX, first->FOffsetX);
    ShowPreview(first->FName);
    // One rotation is shown for the whole selection, and 0 stands for differing ones: 90, 90 shows
    // 90, while 90, 90, 45 shows 0.
    double angle = first->FRotation;
    for (TMasterFurniture *m : FFittings)
        if (m->FRotation != first->FRotation) angle = 0;
    ShowRotation(feRotate, angle);
    if (const int i = cbFurnitures->findText(first->FName); i >= 0) cbFurnitures->setCurrentIndex(i);
    // Shown fittings are only displayed here: replacing is the one change offered.
    for (QWidget *w : std::initializer_list<QWidget *>{cbFurnitures, feMoveX, cbMoveDimX, feRotate}) w->setEnabled(false);
    sbChangeCourseY->hide();
    btnDelete->hide();
}

void TFrameMatFurnitureBuckle::FillCatalogue()
{
    // Read before clear(), which would lose the selection that the loop below restores by name.
    const QString chosen = GetChosenName();
    cbFurnitures->clear();
    if (Catalogue::TCatalogueTables *tables = FittingTables(CatalogueTree()); tables && tables->TableFurnitures)
        for (Catalogue::TDBRowFurniture *row : tables->TableFurnitures->Rows)
            if (row->Type == 0) {
                cbFurnitures->addItem(row->GetName());
                if (row->GetName() == chosen) cbFurnitures->setCurrentIndex(cbFurnitures->count() - 1);
            }
    // When the former name is no longer among the rows, the first entry is taken, so the combo box
    // is without a selection only if it is empty.
    if (cbFurnitures->currentIndex() < 0 && cbFurnitures->count() > 0) cbFurnitures->setCurrentIndex(0);
    if (cbFurnitures->currentIndex() >= 0) ShowPreview(cbFurnitures->currentText());
}

void TFrameMatFurnitureBuckle::plChangeClick()
{
    OpenTypeChooser(Chooser, this, CatalogueTree(), 0, FName, [this](Catalogue::TDBRowFurniture *row) { OnFittingChosen(row); });
}

void TFrameMatFurnitureBuckle::OnFittingChosen(Catalogue::TDBRowFurniture *row)
{
    ShowPreview(row ? row->GetName() : QString());
    if (row)
        if (const int i = cbFurnitures->findText(row->GetName()); i >= 0) cbFurnitures->setCurrentIndex(i);
    // With no fitting shown the pick only sets the values for one to be added. The row's own
    // rotation becomes the starting value, and the host is told even when the row is null.
    if (FFittings.empty()) {
        if (row) ShowRotation(feRotate, row->Rotate);
        if (OnChanged) OnChanged();
        return;
    }
    if (!row) return;
    // The preview and the combo box already show the pick by now, so after a veto ShowFittings
    // puts the first fitting's name and picture back.
    if (!CanChange(true)) {
        ShowFittings();
        return;
    }
    TInfoFurnitureTree *tree = FFittings.front()->FTree;
    InfoFurniture::IInfoProgress *progress = InfoFurniture::ProgressOf(tree);
    bool stage = false;
    if (progress) {
        progress->Caption = Tr("Замена фурнитуры");
        progress->ObjectLabel = Tr("Общее выполнение");
        progress->ElementLabel = QString();
        progress->ObjectCount = static_cast<uint32_t>(FFittings.size());
        progress->ObjectPos = 0;
        stage = progress->Begin(InfoFurniture::IInfoProgress::ShowObjectPanel);
    }
    // The stage ends whatever a fitting's update raises.
    struct TEnd {
        InfoFurniture::IInfoProgress *Progress;
        bool Stage;
        ~TEnd()
        {
            // Stage is true only after Begin returned true, so a missing Progress is never
            // dereferenced and a stage that did not begin is not ended.
            if (Stage) Progress->End();
        }
    } end{progress, stage};
    {
        // One undo step, closed whatever a fitting's update raises.
        UndoRedo::BeginAdd(TMasterFurniture::UndoName, Tr("Замена фурнитуры"));
        UndoRedo::EnableKind(TMasterFurniture::UndoName);
        // Destroyed at the end of the inner block, thus before end: the undo group is closed
        // first, then the progress stage, and OnChanged below runs after the group.
        struct TCloseGroup {
            ~TCloseGroup() { UndoRedo::EndAdd(nullptr); }
        } closeGroup;
        uint32_t position = 0;
        for (TMasterFurniture *m : FFittings) {
            m->ReplaceFurniture(row);
            if (stage) {
                // Counted up before the step, so three fittings report 1, 2, 3 and the last
                // position equals ObjectCount.
                progress->ObjectPos = ++position;
                progress->Step();
            }
        }
    }
    if (OnChanged) OnChanged();
    if (tree && tree->GetD3DApp()) tree->GetD3DApp()->RequestRender();
}

void TFrameMatFurnitureBuckle::FrameResize() { LayOutPicturePanel(height(), plPreview, imPreview, plChange); }

void TFrameMatFurnitureBuckle::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FrameResize();
}

}
