/*
 * Groups the panels under a node by plate material, one table row per group, and shows the
 * picture, sizes and texture angle of the chosen group beside the table. SetNode works from the
 * node to FPanels, from there to FGroups and then to the rows; row r stands for FGroups[r], which
 * sgMaterialsClick relies on. The fitting page is offered when OffersFittingPage accepts the node
 * with its panels, and btnAddFurnitureClick asks again before it creates anything. The undo hook
 * of that step leads through RefreshAfterUndo back to SetNode.
 */
#include "nodeframes/ui/FrameMatPlate.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FolderBase.h"
#include "catalogue/Tables.h"
#include "controls/ui/MessageBox.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "fittings/ui/FacialFittingFrame.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "infotree/InfoTree.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "nodeframes/EdgeLists.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPointer>
#include <QToolButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A missing database, a missing table, an unknown name and a row without a picture all end the
// same way: the image is still null and the bitmap for unknown items is loaded instead.
QImage PlatePreview(const QString &name)
{
    QImage picture;
    auto *db = Catalogue::CatalogueDatabases();
    if (Catalogue::TAFolderBase *row = db && db->TablePlateMaterials ? db->TablePlateMaterials->FindByNameBase(name) : nullptr)
        row->GetPreview(picture);
    if (picture.isNull()) Catalogue::LoadUnknownBitmap(picture);
    return picture;
}
}

// ClassOf is set here but can be replaced from outside; SetNode passes it on for each row, so a
// replacement shows from the next filling.
TFrameMatPlate::TFrameMatPlate(QWidget *parent) : TNodeFrame(parent), ClassOf(NodeFrames::CataloguePlateClass)
{
    setObjectName(QStringLiteral("FrameMatPlate1"));
    auto *layout = new QHBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setTabPosition(QTabWidget::West);
    layout->addWidget(Pages);
    tsMaterials = new QWidget(Pages);
    tsMaterials->setObjectName(QStringLiteral("tsMaterials"));
    auto *page = new QHBoxLayout(tsMaterials);
    sgMaterials = MakeListGrid(tsMaterials, "sgMaterials", {"Наименование материала", "Класс", "Толщина"}, {227, 83, 64});
    page->addWidget(sgMaterials, 1);
    auto *side = new QVBoxLayout;
    ImagePreview = MakePreview(tsMaterials);
    PanelPreview = MakePreviewPanel(tsMaterials, ImagePreview, [] { return 23; });
    side->addWidget(PanelPreview);
    // The form's replacement and texture-turn buttons are never offered.
    btnChange = new QPushButton(Tr("Заменить на    ..."), tsMaterials);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnChange->hide();
    connect(btnChange, &QPushButton::clicked, this, [this] { btnChangeClick(); });
    SpeedButton1 = new QToolButton(tsMaterials);
    // The object name differs from the member's name; a search by object name has to use this one.
    SpeedButton1->setObjectName(QStringLiteral("btnRotateTexture"));
    SpeedButton1->setToolTip(Tr("Поворот текстуры на панели \nна 45 гр. по часовой стрелке"));
    SpeedButton1->hide();
    auto *sizes = new QGridLayout;
    sizes->addWidget(new QLabel(Tr("Размеры"), tsMaterials), 0, 0, 1, 3);
    lbWidth = new QLabel(tsMaterials);
    lbWidth->setObjectName(QStringLiteral("lbWidth"));
    lbHeight = new QLabel(tsMaterials);
    lbHeight->setObjectName(QStringLiteral("lbHeight"));
    sizes->addWidget(lbWidth, 1, 0);
    sizes->addWidget(new QLabel(Tr("мм"), tsMaterials), 1, 1);
    sizes->addWidget(lbHeight, 2, 0);
    sizes->addWidget(new QLabel(Tr("мм"), tsMaterials), 2, 1);
    sizes->addWidget(new QLabel(Tr("Поворот текстуры"), tsMaterials), 3, 0, 1, 3);
    lbAngle = new QLabel(tsMaterials);
    lbAngle->setObjectName(QStringLiteral("lbAngle"));
    sizes->addWidget(lbAngle, 4, 0);
    sizes->addWidget(new QLabel(Tr("град"), tsMaterials), 4, 1);
    side->addLayout(sizes);
    side->addStretch(1);
    page->addLayout(side);
    Pages->addTab(tsMaterials, Tr("Материал"));
    tsFurnitures = new QWidget(Pages);
    tsFurnitures->setObjectName(QStringLiteral("tsFurnitures"));
    auto *fittings = new QHBoxLayout(tsFurnitures);
    auto *facial = new QGroupBox(Tr("Добавить лицевую фурнитуру"), tsFurnitures);
    auto *facialLayout = new QVBoxLayout(facial);
    FrameMatFurnitureFacial1 = new Fittings::TFrameMatFurnitureFacial(facial);
    FrameMatFurnitureFacial1->sbChangeCourse->hide();
    FrameMatFurnitureFacial1->btnDelete->hide();
    facialLayout->addWidget(FrameMatFurnitureFacial1);
    fittings->addWidget(facial, 1);
    btnAddFurniture = new QToolButton(tsFurnitures);
    btnAddFurniture->setObjectName(QStringLiteral("btnAddFurniture"));
    btnAddFurniture->setText(QStringLiteral("+"));
    btnAddFurniture->setToolTip(Tr("Добавить лицевую фурнитуру"));
    fittings->addWidget(btnAddFurniture, 0, Qt::AlignTop);
    connect(btnAddFurniture, &QToolButton::clicked, this, [this] { btnAddFurnitureClick(); });
    ShowMessage = [this](const QString &text) { ::ShowMessage(this, QMessageBox::Information, QString(), text); };
    Pages->addTab(tsFurnitures, Tr("Фурнитура"));
    // Hidden until SetNode finds the fitting page allowed, so a new frame offers the material page
    // alone.
    Pages->tabBar()->hide();
    // The signal's row and column are dropped: sgMaterialsClick reads the current row from the
    // table, which lets SetNode call it directly as well.
    connect(sgMaterials, &QTableWidget::currentCellChanged, this, [this] { sgMaterialsClick(); });
}

bool TFrameMatPlate::SetNode(TInfoFurnitureNode *node)
{
    FNode = node;
    // The lists are emptied before the table. If removing the rows moves the current cell, the
    // signal reaches sgMaterialsClick, which finds FGroups empty and returns.
    FPanels.clear();
    FGroups.clear();
    sgMaterials->setRowCount(0);
    if (!node) return false;
    FPanels = NodeFrames::EdgePanels(node);
    // A node without panels is refused whether the page is shown or not. A hidden page with panels
    // answers true but gets no rows, so it takes another SetNode call once shown to fill it.
    if (FPanels.empty()) return false;
    if (!FShown) return true;
    FGroups = NodeFrames::BuildPlateLists(FPanels);
    {
        // Keeps setCurrentCell from running sgMaterialsClick by signal; the call after this scope
        // fills the side labels once, when the tabs are settled too.
        const QSignalBlocker quiet(sgMaterials);
        sgMaterials->setRowCount(int(FGroups.size()));
        for (int r = 0; r < int(FGroups.size()); ++r) {
            const NodeFrames::TPlateRowTexts t = NodeFrames::PlateRowTexts(FGroups[std::size_t(r)], ClassOf);
            const QString cells[] = {t.Name, t.Class, t.Thickness};
            for (int c = 0; c < 3; ++c) sgMaterials->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        if (!FGroups.empty()) sgMaterials->setCurrentCell(0, 1);
    }
    // The fitting page: one panel that is the node itself, outside the planner.
    const bool fittings = NodeFrames::OffersFittingPage(node, FPanels);
    Pages->tabBar()->setVisible(fittings);
    // With the tab bar hidden there would be no way back from the fitting page, so a node that
    // does not offer it is put on the material page. A node that offers it leaves the open page as
    // it is.
    if (fittings) FrameMatFurnitureFacial1->EnsureFurnitureSelected();
    else Pages->setCurrentWidget(tsMaterials);
    sgMaterialsClick();
    FrameMatFurnitureFacial1->adjustSize();
    update();
    return true;
}

void TFrameMatPlate::RefreshAfterUndo()
{
    // Goes through SetNode because the step may have changed what the lists were built from. The
    // condition is Qt's isVisible, so a page that is not on screen is not refilled, while the
    // views are redrawn in both cases.
    if (isVisible()) SetNode(FNode);
    RenderNodeViews();
}

void TFrameMatPlate::sgMaterialsClick()
{
    const int r = sgMaterials->currentRow();
    // Without a current row this is -1; the picture and the labels then keep what they show.
    if (r < 0 || r >= int(FGroups.size())) return;
    const NodeFrames::TPlateEntry &entry = FGroups[std::size_t(r)];
    ImagePreview->setPixmap(QPixmap::fromImage(PlatePreview(entry.Name)));
    const NodeFrames::TPlateDetail d = NodeFrames::PlateDetail(entry);
    lbWidth->setText(d.Width);
    lbHeight->setText(d.Height);
    lbAngle->setText(d.Angle);
}

void TFrameMatPlate::btnAddFurnitureClick()
{
    // Asked again because the method is public and can be called while the tab bar is hidden.
    // FPanels is filled on a hidden page too, so the question can be answered there.
    if (!FNode || !NodeFrames::OffersFittingPage(FNode, FPanels)) return;
    const QString name = FrameMatFurnitureFacial1->GetFurnitureName();
    Catalogue::TCatalogueTables *tables = Fittings::FittingTables();
    // Missing tables and an unknown name both give null: the user gets the message with the name
    // in it, and no undo step is opened.
    Catalogue::TDBRowFurniture *row = tables && tables->TableFurnitures ? tables->TableFurnitures->FindByName(name) : nullptr;
    if (!row) {
        if (ShowMessage) ShowMessage(Tr("Фурнитура ") + name + Tr(" не найдена в базе "));
        return;
    }
    // The hook is handed to the undo step and can outlive this frame, so it holds a QPointer and
    // does nothing once the frame is destroyed.
    QPointer<TFrameMatPlate> alive(this);
    const auto refresh = [alive](UndoRedo::TCAUndoRedo *) {
        if (alive) alive->RefreshAfterUndo();
    };
    UndoRedo::BeginAdd(TMasterFurniture::UndoCreate, Tr("Создание лицевой фурнитуры"));
    TMasterFurniture *fitting = nullptr;
    try {
        // The fitting is tied to the node itself, not to one of its figures; the check at the top
        // has made sure that the node is the single panel.
        fitting = new TMasterFurniture(FNode->GetTree(), row, FNode);
        fitting->SetOffsetX(FrameMatFurnitureFacial1->GetOffsetX());
        fitting->SetOffsetY(FrameMatFurnitureFacial1->GetOffsetY());
        fitting->SetRotation(FrameMatFurnitureFacial1->GetRotation());
        fitting->FBaseIsCenter = FrameMatFurnitureFacial1->sbBaseIsCenter->isChecked();
    } catch (...) {
        // Both ways out close the step with the same hook; here it happens before the exception
        // travels on, so that the step does not stay open.
        UndoRedo::EndAddWithHooks({}, refresh);
        throw;
    }
    UndoRedo::EndAddWithHooks({}, refresh);
    fitting->Rebind(false);
    RenderNodeViews();
    if (OnChange) OnChange();
}
