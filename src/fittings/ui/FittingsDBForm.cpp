/*
 * Builds the fittings catalogue window and wires its parts together through callbacks. Selecting a
 * row in the tree sets the record frame's current fitting, and ShowRow then rebuilds the preview,
 * the settings and the record page from that one pointer. The 3D engine is started on first need,
 * so code that uses it either asks EnsurePreview first or gives up while App() is null. A new
 * fitting passes through two calls, the first storing the chosen file and the second turning it
 * into a model in the row. When the window finishes, the tables are saved first and the placed
 * fittings refreshed after that.
 */
#include "fittings/ui/FittingsDBForm.h"
#include "fittings/ui/FittingRecordPage.h"
#include "fittings/ui/FittingSettingsFrame.h"
#include "fittings/ui/PatternFrames.h"

#include "catalogue/CatalogueDatabases.h"
#include "catalogue/Tables.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "controls/ui/MessageBox.h"
#include "editing/SceneEdit.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/NodeMaterials.h"
#include "fittings/FittingCatalogue.h"
#include "fittings/MasterFurniture.h"
#include "framework/Error.h"
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"

#include "catalogue/ui/PreviewFrame.h"
#include "scene/Furnit.h"
#include "scene/FurnitureTree.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSplitter>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Fittings {

namespace {
// The key of the settings' overlay among the preview's paint handlers.
const int kSettingsOverlay = 0;
}

// The widgets made here are children of the frame, so Qt deletes them with it and the raw pointers
// need no delete. The constructor does not ask for the 3D engine; the first ShowRow does that
// through EnsurePreview.
TFrameDBRowFurniture::TFrameDBRowFurniture(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameDBRowFurniture1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    D3DPreviewFrame1 = new Catalogue::TD3DPreviewFrame(this);
    D3DPreviewFrame1->setMinimumSize(320, 260);
    layout->addWidget(D3DPreviewFrame1, 1);
    auto *bar = new QHBoxLayout;
    // The pointer is taken by reference, so each call fills the member itself. The translated hint
    // serves as both the caption and the tooltip.
    const auto button = [&](QToolButton *&b, const char *name, const char *hint, bool toggle) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(Tr(hint));
        b->setToolTip(b->text());
        b->setCheckable(toggle);
        bar->addWidget(b);
    };
    button(BtnZoomArea, "BtnZoomArea", "Показать область", true);
    button(BtnRotate, "BtnRotate", "Вращение", true);
    button(BtnZoom, "BtnZoom", "Масштабирование", true);
    button(BtnSlide, "BtnSlide", "Перемещение", true);
    button(BtnAlignAll, "BtnAlignAll", "Показать все", false);
    button(BtnZoomIn, "BtnZoomIn", "Приблизить", false);
    button(BtnZoomOut, "BtnZoomOut", "Отодвинуть", false);
    // This button and the action in pmView share the object name miViewTop, as the perspective
    // pair share theirs, so a findChild lookup needs the type, QToolButton or QAction, to tell
    // them apart.
    button(BtnViewTop, "miViewTop", "Сверху", false);
    button(BtnViewPerspective, "miViewPerspective", "Перспектива", false);
    button(TraceObject, "TraceObject", "Рендеринг изображения", false);
    button(BitBtn4, "btnSavePicture", "Сохранить изображение в базе данных", false);
    pmCreateObject = new QMenu(this);
    pmCreateObject->setObjectName(QStringLiteral("pmCreateObject"));
    pmCreateObject->addAction(Tr("Из сцены"))->setObjectName(QStringLiteral("miFromScene"));
    pmCreateObject->addAction(Tr("Из файла..."))->setObjectName(QStringLiteral("miFromFile"));
    pmView = new QMenu(this);
    pmView->setObjectName(QStringLiteral("pmView"));
    QAction *top = pmView->addAction(Tr("Сверху"));
    top->setObjectName(QStringLiteral("miViewTop"));
    connect(top, &QAction::triggered, this, &TFrameDBRowFurniture::miViewTopClick);
    QAction *perspective = pmView->addAction(Tr("Перспектива"));
    perspective->setObjectName(QStringLiteral("miViewPerspective"));
    connect(perspective, &QAction::triggered, this, &TFrameDBRowFurniture::miViewPerspectiveClick);
    bar->addStretch(1);
    layout->addLayout(bar);
    FrameDBRowFurnitureSettings1 = new TFrameDBRowFurnitureSettings(this);
    // The preview keeps the larger part of the height.
    FrameDBRowFurnitureSettings1->setMaximumHeight(280);
    layout->addWidget(FrameDBRowFurnitureSettings1);
    connect(TraceObject, &QToolButton::clicked, this, &TFrameDBRowFurniture::TraceObjectClick);
    connect(BitBtn4, &QToolButton::clicked, this, &TFrameDBRowFurniture::BitBtn4Click);
    Pages = new TFittingRecordPage(this);
    Pages->hide();
    layout->addWidget(Pages);
    // Asked at call time, because the engine appears later than this wiring.
    Pages->HasPreview = [this] { return D3DPreviewFrame1->App() != nullptr; };
    Pages->Repaint = [this] { D3DPreviewFrame1->Render(); };
    // The forwarding lambdas read the frame's own callback when the call comes, so an owner may
    // set it after construction, as TFrameDBFurniture does with OnAfterRename. An unset callback
    // is skipped.
    Pages->OnBeforeRename = [this](Catalogue::TDBRowFurniture *row) {
        if (OnBeforeRename) OnBeforeRename(row);
    };
    Pages->OnAfterRename = [this](Catalogue::TDBRowFurniture *row) {
        if (OnAfterRename) OnAfterRename(row);
    };
    // Taken once, as it stands now, unlike the forwarders around it: assigning another
    // ChooseVendor to the settings later does not change the page's.
    Pages->ChooseVendor = FrameDBRowFurnitureSettings1->ChooseVendor;
    Pages->ShowMessage = [this](const QString &text) {
        if (ShowMessage) ShowMessage(text);
    };
    // The settings take the preview's presses and moves first while they pick holes or segments.
    TFrameDBRowFurnitureSettings *settings = FrameDBRowFurnitureSettings1;
    D3DPreviewFrame1->OnMouseDownFirst = [settings](int button, int shift, int x, int y) {
        return settings->PreviewMouseDown(button, shift, x, y);
    };
    D3DPreviewFrame1->OnMouseMoveFirst = [settings](int shift, int x, int y) { return settings->PreviewMouseMove(shift, x, y); };

    // At most one mouse tool is down; all may be up.
    const std::pair<QToolButton *, int> tools[] = {
        {BtnZoomArea, CAMERA_ZOOM_AREA}, {BtnSlide, CAMERA_PAN}, {BtnRotate, CAMERA_ROTATE}, {BtnZoom, CAMERA_ZOOM}};
    for (auto [b, tool] : tools)
        connect(b, &QToolButton::clicked, this, [this, b, tool](bool down) {
            // setChecked does not emit clicked, so raising the other buttons does not run their
            // handlers and cannot undo the tool chosen below.
            for (QToolButton *other : {BtnZoomArea, BtnSlide, BtnRotate, BtnZoom})
                if (other != b) other->setChecked(false);
            // A second click on the pressed button arrives with down false and sets tool 0. With
            // BtnSlide down, a click on BtnRotate raises BtnSlide and sets CAMERA_ROTATE; another
            // click on BtnRotate leaves all four up and sets 0.
            SetCameraTool(down ? tool : 0);
        });
    // The steps in and out are reciprocal, 1.25 * 0.8 = 1; if one factor changes, the other has to
    // follow to keep them balanced.
    connect(BtnZoomIn, &QToolButton::clicked, this, [this] { D3DPreviewFrame1->ZoomStep(1.25f); });
    connect(BtnZoomOut, &QToolButton::clicked, this, [this] { D3DPreviewFrame1->ZoomStep(0.8f); });
    connect(BtnAlignAll, &QToolButton::clicked, this, [this] { D3DPreviewFrame1->ZoomToExtents(); });
    connect(BtnViewTop, &QToolButton::clicked, this, &TFrameDBRowFurniture::miViewTopClick);
    connect(BtnViewPerspective, &QToolButton::clicked, this, &TFrameDBRowFurniture::miViewPerspectiveClick);

    // The open dialog is made when a new fitting first asks for its file: made with the editor,
    // it would read its start folder (the last one a dialog visited, of any size) while the
    // editor opens.
    ChooseModelFile = [this] {
        QFileDialog *dialog = ModelFileDialog();
        // A cancelled dialog gives an empty string, which AskModelFile takes as a refusal.
        // value(0) gives the same for an empty selection, where indexing would be out of range.
        return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
    };
    ShowMessage = [this](const QString &text) { ::ShowMessage(this, QMessageBox::Warning, Tr("Ошибка"), text); };
}

QFileDialog *TFrameDBRowFurniture::ModelFileDialog()
{
    // The dialog is kept after the first call, so later calls get the same object with its
    // settings.
    if (!odLoad3DS) {
        odLoad3DS = new QFileDialog(this);
        odLoad3DS->setObjectName(QStringLiteral("odLoad3DS"));
        odLoad3DS->setFileMode(QFileDialog::ExistingFile);
        odLoad3DS->setNameFilter(QStringLiteral("3ds (*.3ds)"));
    }
    return odLoad3DS;
}

// A non-null App() marks the setup as done, so the overlay handler is added once. When the engine
// cannot be made nothing is recorded, and the next call tries again.
bool TFrameDBRowFurniture::EnsurePreview()
{
    if (!D3DPreviewFrame1->App()) {
        if (!D3DPreviewFrame1->EnsureEngine()) return false;
        TFrameDBRowFurnitureSettings *settings = FrameDBRowFurnitureSettings1;
        D3DPreviewFrame1->App()->AddCanvasPaintHandler(settings, &kSettingsOverlay,
                                                       [settings](QPainter &canvas) { settings->PaintOverlay(canvas); }, 1);
        FInfoTree = D3DPreviewFrame1->EnsureInfoTree();
        // The first view is set here because ShowPreviewFrom does nothing while App() is null, so
        // a view asked for earlier would have been lost.
        miViewPerspectiveClick();
    }
    return true;
}

// The cast turns a folder row and a null row alike into null, which ShowRow shows as an empty
// preview. The view goes back to the oblique one only on this path: a plain ShowRow, as after a
// rename, keeps the direction the user turned the camera to once the engine exists.
void TFrameDBRowFurniture::SetRow(Catalogue::TAFolderBase *row)
{
    FCurrent = dynamic_cast<Catalogue::TDBRowFurniture *>(row);
    ShowRow();
    if (D3DPreviewFrame1->App()) miViewPerspectiveClick();
}

void TFrameDBRowFurniture::ShowRow()
{
    // The settings get the row twice. This first call, without a node, makes them let go of the
    // former model before ClearScene empties the preview, and shows the record even when no engine
    // can be made. The last line of the method repeats it with the new model's node.
    FrameDBRowFurnitureSettings1->SetRow(FCurrent, nullptr);
    Pages->SetRow(FCurrent);
    // Counted before the early returns, so calls that end without a model count too.
    ++FShowCount;
    if (!EnsurePreview()) return;
    D3DPreviewFrame1->ClearScene();
    if (!FCurrent) return;
    try {
        CFurnitureTree *tree = D3DPreviewFrame1->Tree();
        // The model carries material names only: the catalogue gives their colours.
        if (InsertModel(*FCurrent, tree) >= 0)
            for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext()) ApplyNodeCatalogueLookups(*D3DPreviewFrame1->App(), n);
    } catch (const NkError &error) {
        // After a failed load the method goes on with whatever the tree holds; an empty tree hands
        // the settings a null node at the end.
        if (ShowMessage) ShowMessage(error.Message());
    }
    D3DPreviewFrame1->ZoomToExtents();
    // Holes come from the model's cylinders and segments from its faces: both need the analysis.
    if (FInfoTree) {
        // A model stored without its information (made outside the editor) gets it here.
        for (CFurnitureNode *n = D3DPreviewFrame1->Tree()->GetFirst(); n; n = n->GetNext())
            if (!n->GetInfoNode()) FInfoTree->AddNode(n);
        // The nodes are gathered into a list first, so the walk over the tree is finished before
        // Analyse touches them. Groups are passed over, and so are nodes already analysed, whose
        // work would only be repeated.
        std::vector<TInfoFurnitureNode *> nodes;
        FInfoTree->CollectNodes(nodes, 0xFFFF, false);
        for (TInfoFurnitureNode *node : nodes)
            if (!node->IsGroup() && !node->IsAnalysed()) node->Analyse(false);
    }
    // Only the first node's information goes to the settings, and it has to be fetched after the
    // analysis above, from which the holes and segments come.
    CFurnitureNode *first = D3DPreviewFrame1->Tree()->GetFirst();
    FrameDBRowFurnitureSettings1->SetRow(FCurrent, first ? first->GetInfoNode() : nullptr);
}

void TFrameDBRowFurniture::SetTables(Catalogue::TCatalogueTables *tables)
{
    FrameDBRowFurnitureSettings1->SetTables(tables);
    Pages->SetTables(tables);
}

// Puts the picture into the settings without writing it to the row; BitBtn4Click does that as a
// second step. Without an engine, or with a null picture, the settings keep the picture they had.
void TFrameDBRowFurniture::TraceObjectClick()
{
    if (!D3DPreviewFrame1->App()) return;
    // The render dialog's picture of the preview's scene, at the catalogue's picture size.
    const QImage picture = D3DPreviewFrame1->RenderPicture(110, 110);
    if (picture.isNull()) return;
    FrameDBRowFurnitureSettings1->SetPreviewPicture(picture);
}

void TFrameDBRowFurniture::BitBtn4Click() { FrameDBRowFurnitureSettings1->SavePreviewPicture(); }

bool TFrameDBRowFurniture::AskModelFile(bool skip)
{
    // The former choice is cleared before anything else, so after a skip or a cancel
    // CreateFromModelFile finds no file and returns instead of using the previous one.
    FModelFile.clear();
    if (skip) return true;
    const QString file = ChooseModelFile ? ChooseModelFile() : QString();
    if (file.isEmpty()) return false;
    FModelFile = file;
    return true;
}

// Relies on AskModelFile having left the path in FModelFile. The preview's tree serves as the
// workplace: the file is read into it, stored from it into the row, and then cleared away.
void TFrameDBRowFurniture::CreateFromModelFile(Catalogue::TAFolderBase *row)
{
    auto *fitting = dynamic_cast<Catalogue::TDBRowFurniture *>(row);
    if (!fitting || !QFileInfo(FModelFile).isFile()) return;
    if (!EnsurePreview()) return;
    CFurnitureTree *tree = D3DPreviewFrame1->Tree();
    D3DPreviewFrame1->ClearScene();
    Furnit item;
    item.modelFile = FModelFile;
    // Declared outside the braces because the result is needed after the guard object below has
    // gone out of scope.
    bool inserted = false;
    {
        // The model's nodes are analysed as a fitting from the start, never as panels first.
        const TForcedNodeType forced(InfoFurniture::FindInfoTree(tree), TInfoFurnitureNode::TypeFitting);
        inserted = InsertFrom3DS(tree, &item, 0);
    }
    if (inserted)
        if (CFurnitureNode *first = tree->GetFirst())
            if (TInfoFurnitureNode *info = first->GetInfoNode()) info->SetType(TInfoFurnitureNode::TypeFitting);
    // A row that is not written yet has no record to keep the model in.
    fitting->Post();
    // StoreModel takes the model from the preview's tree, so it has to run before SetRow(nullptr),
    // which clears that scene.
    StoreModel(*fitting, tree);
    SetRow(nullptr);
    // completeBaseName drops only the last suffix: "handle.v2.3ds" names the fitting "handle.v2".
    fitting->SetName(QFileInfo(FModelFile).completeBaseName());
    miViewPerspectiveClick();
    // The first Post came before the name was set, so a second one is needed to write it.
    fitting->Post();
}

D3DVECTOR TFrameDBRowFurniture::PreviewCentre() const
{
    CFurnitureTree *tree = D3DPreviewFrame1->Tree();
    if (!FCurrent || !tree || !tree->GetFirst()) return {};
    // The box starts inside out, so the first box added replaces both corners. If no node adds
    // one, lo.x stays above hi.x and the origin is returned. With one box from x = 0 to x = 0.4
    // the middle is (0 + 0.4) * 0.5 = 0.2. Several nodes give the middle of their common box, not
    // the mean of their centres.
    D3DVECTOR lo{3.4e38f, 3.4e38f, 3.4e38f}, hi{-3.4e38f, -3.4e38f, -3.4e38f};
    for (CFurnitureNode *n = tree->GetFirst(); n; n = n->GetNext()) n->GetAbout()->AddCarriedBox(lo, hi);
    if (lo.x > hi.x) return {};
    return D3DVECTOR{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
}

// The offset chooses the direction of view. In an orthographic projection its length does not set
// the picture's scale; ZoomToExtents does, and so it comes last, once the camera is in place.
void TFrameDBRowFurniture::ShowPreviewFrom(const D3DVECTOR &offset, const D3DVECTOR &up, int renderMode, const char *label)
{
    if (!D3DPreviewFrame1->App()) return;
    // Orthographic around the objects' centre, with room for models of any catalogue size.
    const D3DVECTOR centre = PreviewCentre();
    const D3DVECTOR eye{centre.x + offset.x, centre.y + offset.y, centre.z + offset.z};
    D3DPreviewFrame1->SetCameraView(1, eye, centre, up, 0.1f, 1000.0f);
    D3DPreviewFrame1->ShowRenderMode(renderMode, label);
    D3DPreviewFrame1->ZoomToExtents();
}

// The view looks along y, so an up vector along y would be parallel to it and leave the picture's
// rotation undefined; z is used instead.
void TFrameDBRowFurniture::miViewTopClick() { ShowPreviewFrom({0, 1, 0}, {0, 0, 1}, 4, "Сверху"); }

// Despite the caption the projection is orthographic, as in the top view. The eye is moved by the
// same amount along each axis, toward negative z, which shows three sides of a box at once.
void TFrameDBRowFurniture::miViewPerspectiveClick()
{
    constexpr float third = 1.0f / 3;
    // Solid with its outline: a light metal part lit from six sides is as white as the
    // background and would not show at all.
    ShowPreviewFrom({third, third, -third}, {0, 1, 0}, 5, "Перспектива");
}

TFrameDBFurniture::TFrameDBFurniture(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameDBFurniture1"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(this);
    FrameABaseTree1 = new Catalogue::TFrameABaseTree(Splitter1);
    FrameDBRowFurniture1 = new TFrameDBRowFurniture(Splitter1);
    // The sizes below go by position, so the tree has to be added first. They act as shares: 200
    // to 600 gives the tree about a quarter of the width.
    Splitter1->addWidget(FrameABaseTree1);
    Splitter1->addWidget(FrameDBRowFurniture1);
    Splitter1->setSizes({200, 600});
    layout->addWidget(Splitter1);

    TFrameDBRowFurniture *record = FrameDBRowFurniture1;
    FrameABaseTree1->OnSelectRow = [record](Catalogue::TAFolderBase *row) { record->SetRow(row); };
    // Only a rename of the fitting on show reloads the preview; other rows do not appear in it.
    FrameABaseTree1->FOnAfterRename = [record](Catalogue::TAFolderBase *row) {
        if (row && row == record->Current()) record->ShowRow();
    };
    // This callback and the next work as a pair: the path chosen here waits in the record frame
    // until FOnNewObject brings the row.
    FrameABaseTree1->FOnCanCreateObject = [record](bool skip) { return record->AskModelFile(skip); };
    FrameABaseTree1->FOnNewObject = [record](Catalogue::TAFolderBase *row) { record->CreateFromModelFile(row); };
    // When the current row itself is about to go, the record frame drops its pointer while the row
    // still exists.
    FrameABaseTree1->FOnBeforeDelete = [record](Catalogue::TAFolderBase *row) {
        if (row && row == record->Current()) record->SetRow(nullptr);
    };
    // A rename on the record page shows in the tree.
    Catalogue::TFrameABaseTree *tree = FrameABaseTree1;
    record->OnAfterRename = [tree](Catalogue::TDBRowFurniture *row) { tree->RowEdited(row); };
    // A fitting's picture comes from its own preview, not from a file.
    FrameABaseTree1->ChangePreviewPictureBtn->hide();
    FrameABaseTree1->Panel2Resize();
}

void TFrameDBFurniture::SetTables(Catalogue::TCatalogueTables *tables)
{
    if (tables) FrameABaseTree1->SetTables(tables->TableFoldersFurniture, tables->TableFurnitures);
    FrameDBRowFurniture1->SetTables(tables);
}

TFormDBFurniture::TFormDBFurniture(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDBFurniture"));
    setWindowTitle(Tr("Редактирование каталога фурнитуры"));
    resize(900, 640);
    auto *layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // Moves the frame from the tab widget onto a sheet of its own, so that the tab holds the sheet
    // and the layout sizes the frame.
    const auto page = [this](const char *name, QWidget *frame) {
        auto *sheet = new QWidget(Pages);
        sheet->setObjectName(QLatin1String(name));
        auto *sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        frame->setParent(sheet);
        sheetLayout->addWidget(frame);
        return sheet;
    };
    FrameDBFurniture1 = new TFrameDBFurniture(Pages);
    TabSheet1 = page("TabSheet1", FrameDBFurniture1);
    Pages->addTab(TabSheet1, Tr("Фурнитура"));
    // The pattern editor is not offered to users yet.
    FrameDBPatternFurniture1 = new TFrameDBPatternFurniture(Pages);
    TabPatterns = page("TabPatterns", FrameDBPatternFurniture1);
    // addTab returns the index that setTabVisible needs. The hidden page is still built in full
    // and gets its tables in SetTables.
    Pages->setTabVisible(Pages->addTab(TabPatterns, Tr("Шаблоны")), false);
    Pages->setCurrentIndex(0);
    layout->addWidget(Pages);
}

void TFormDBFurniture::SetTables(Catalogue::TCatalogueTables *tables)
{
    // Kept for done(), so the tables have to stay alive until the window has finished.
    FTables = tables;
    FrameDBFurniture1->SetTables(tables);
    FrameDBPatternFurniture1->SetTables(tables);
}

// QDialog brings accept, reject and the closing of a visible window here, so the save runs
// whatever the result is; the result is only passed on.
void TFormDBFurniture::done(int result)
{
    // Every table of the catalogue with changes, in one save.
    if (FTables) {
        const Catalogue::TCatalogueTables &t = *FTables;
        // Tables that are null are left out of the list. A table added to the catalogue has to be
        // named below as well, or closing the editor will not save it.
        std::vector<Catalogue::TDBATableBase *> tables;
        for (Catalogue::TDBATableBase *table : std::initializer_list<Catalogue::TDBATableBase *>{
                 t.TableUnits, t.TableClasses, t.TableMaterials, t.TablePlateMaterials, t.TablePlateDirectory,
                 t.TableEdgeMaterials, t.TableEdgeDirectory, t.TableWallMaterials, t.TableWallDirectory,
                 t.TableCalcTypes, t.TableMatTypes, t.TableVendors, t.TablePanelTypes, t.TableFurnitures,
                 t.TableFoldersFurniture, t.TableHolesFurniture, t.TablePatterns, t.TableFoldersPattern,
                 t.TableAdditions, t.TableAtts})
            if (table) tables.push_back(table);
        // A failed save is shown as a warning and does not stop the window from closing.
        try {
            Catalogue::SaveTables(tables, nullptr, {});
        } catch (const NkError &error) {
            ::ShowMessage(this, QMessageBox::Warning, Tr("Ошибка"), error.Message());
        }
    }
    // Every placed fitting takes the catalogue's data again, edited or not.
    TMasterFurniture::RefreshFittingsFromCatalogue(nullptr, true);
    // The base call hides the window and ends exec(), so it comes last: the caller goes on only
    // after the save and the refresh.
    QDialog::done(result);
}

}
