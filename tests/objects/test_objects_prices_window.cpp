// The price editor in the real main window: the catalogue editor's product, its colour button
// and the variant dialog in editor mode, over the default objects catalogue.
#include "DisplayTestMain.h"
#include "ObjectsWindowFixture.h"
#include "controls/ui/MessageBox.h"
#include "engine/Camera.h"
#include "engine/ui/ViewHost.h"
#include "catalogue/ui/PreviewFrame.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ui/FormSelectVariant.h"
#include "objects/ProductModel.h"
#include "mainwindow/ui/ObjectParamsFrame.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "infotree/InfoNode.h"
#include "infotree/ui/InfoTreeFrame.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "objects/ui/ObjectsDBForm.h"
#include "objects/ui/ProductEditor.h"
#include "objects/ui/TreeProductPage.h"
#include "TestShots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace Objects;

namespace {

using PriceEditorWindow = ObjectsWindow;

// The price editor opened from the product editor's colour button: a price typed into an empty
// cell of a group is there when the editor is opened again, and an emptied cell stays empty.
TEST_F(PriceEditorWindow, ThePriceEditorKeepsATypedPriceAndDropsAnEmptiedOne)
{
    Command("mmaObjects")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<TObjectsDBForm *>();
    ASSERT_TRUE(editor && editor->isVisible());
    TDBRowObjectProduct *unit = nullptr;
    for (TDBRowObjectProduct *r : ObjectDatabases()->DBTableObjectProducts->Rows)
        if (r->GetName() == QStringLiteral("Стол-тумба 600")) unit = r;
    ASSERT_TRUE(unit);
    editor->FrameABaseTree1->SelectRow(unit);
    QApplication::processEvents();
    TFrameDBRowObjectProduct *p = editor->FrameDBRowObjectProduct1;
    // Each opening of the editor: the front group shown, then `work` on its grid.
    const auto open = [&](const std::function<void(TFormSelectVariant &)> &work) {
        p->ShowVariantDialog = [&](TFormSelectVariant &dialog) {
            dialog.show();
            QApplication::processEvents();
            for (int i = 0; i < dialog.lbVid->count(); ++i)
                if (dialog.lbVid->item(i)->data(Qt::UserRole).toString() == QString::fromUtf8("ф")) dialog.lbVid->setCurrentRow(i);
            work(dialog);
            dialog.close();
            return false;
        };
        p->btnColorClick();
    };
    const auto cell = [](TFormSelectVariant &d) { return d.sgVariant->item(0, 0) ? d.sgVariant->item(0, 0)->text() : QString(); };
    QString before;
    open([&](TFormSelectVariant &d) {
        ASSERT_GE(d.sgVariant->columnCount(), 1);
        EXPECT_TRUE(d.btSave->isVisible());
        before = cell(d);
        d.sgVariant->item(0, 0)->setText(QStringLiteral("777"));
        if (!qgetenv("NK3D_SCREENSHOTS").isEmpty())
            d.grab().save(QString::fromLocal8Bit(qgetenv("NK3D_SCREENSHOTS")) + QStringLiteral("/objects-prices.png"));
        d.btSave->click();
    });
    EXPECT_TRUE(before.isEmpty()) << before.toStdString();
    open([&](TFormSelectVariant &d) {
        EXPECT_EQ(cell(d), QStringLiteral("777"));
        d.sgVariant->item(0, 0)->setText(QString());
        d.btSave->click();
    });
    open([&](TFormSelectVariant &d) { EXPECT_EQ(cell(d), QString()); });
    editor->close();
}

}


namespace {
// The product editor's camera buttons: one mouse tool at a time, up again gives none; the zoom
// steps move the preview's own camera nearer and farther.
TEST_F(PriceEditorWindow, TheProductEditorsCameraButtons)
{
    Command("mmaObjects")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<TObjectsDBForm *>();
    ASSERT_TRUE(editor && editor->isVisible());
    for (TDBRowObjectProduct *r : ObjectDatabases()->DBTableObjectProducts->Rows)
        if (r->GetName() == QStringLiteral("Стол-тумба 600")) editor->FrameABaseTree1->SelectRow(r);
    QApplication::processEvents();
    TFrameDBRowObjectProduct *p = editor->FrameDBRowObjectProduct1;
    ASSERT_TRUE(p->Row());
    const std::pair<QToolButton *, int> tools[] = {
        {p->BtnRotate, CAMERA_ROTATE}, {p->BtnSlide, CAMERA_PAN}, {p->BtnZoom, CAMERA_ZOOM}, {p->BtnZoomArea, CAMERA_ZOOM_AREA}};
    for (auto [button, tool] : tools) {
        button->click();
        EXPECT_EQ(g_iCameraTool, tool) << button->objectName().toStdString();
        for (auto [other, unused] : tools) EXPECT_EQ(other->isChecked(), other == button) << other->objectName().toStdString();
    }
    p->BtnZoomArea->click();
    EXPECT_EQ(g_iCameraTool, 0);

    CCamera *camera = p->D3DPreviewFrame1->Camera();
    ASSERT_TRUE(camera);
    const auto distance = [camera] { return camera->Distance(); };
    const float before = distance();
    p->BtnZoomOut->click();  // "Приблизить"
    EXPECT_LT(distance(), before);
    p->BtnZoomIn->click();  // "Отодвинуть"
    p->BtnZoomIn->click();
    EXPECT_GT(distance(), before);
    editor->close();
}
}

namespace {
// The catalogue tree's "Сохранить во внешний файл" offers the 3DS models after its own format:
// taken, it writes the folder's models below the folder of the chosen name and says how many.
TEST_F(PriceEditorWindow, TheTreesSaveOffersTheModelExport)
{
    Command("mmaObjects")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<TObjectsDBForm *>();
    ASSERT_TRUE(editor && editor->isVisible());
    QStringList shown;
    editor->ShowMessage = [&](const QString &text) { shown << text; };
    Catalogue::TAFolderBase *folder = nullptr;
    for (TDBRowObjectCatalogue *r : ObjectDatabases()->DBTableObjectCatalogue->Rows)
        if (r->GetName() == QStringLiteral("Кухня - нижние модули")) folder = r;
    ASSERT_TRUE(folder);
    editor->FrameABaseTree1->SelectRow(folder);
    QApplication::processEvents();
    QTemporaryDir out;
    QStringList offered;
    editor->FrameABaseTree1->ChooseSaveFile = [&](const QStringList &filters, int &chosen) {
        offered = filters;
        chosen = 1;
        return out.filePath(QStringLiteral("models"));
    };
    editor->FrameABaseTree1->CopyToFileClick();
    ASSERT_EQ(offered.size(), 2);
    EXPECT_TRUE(offered[1].contains(QStringLiteral("*.3ds")));
    int models = 0;
    for (QDirIterator it(out.path(), {QStringLiteral("*.3ds")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++models;
    EXPECT_GT(models, 1);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().contains(QString::number(models))) << shown.last().toStdString();
    editor->close();
}
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }

namespace {
// The shipped "Стол-тумба 600" (two front types, three colour pairs) and the object it makes
// inserted into the tree; none when the catalogue lacks it.
TDBRowObjectProduct *PricesWindowBaseUnit()
{
    for (TDBRowObjectProduct *r : ObjectDatabases()->DBTableObjectProducts->Rows)
        if (r->GetName() == QStringLiteral("Стол-тумба 600")) return r;
    return nullptr;
}
CFurnitureNode *PricesWindowInsert(const TDBRowObjectProduct &unit, CFurnitureTree *tree)
{
    return InsertToScene(unit, tree, 1) >= 0 ? tree->GetFirst() : nullptr;
}

// A priced cell picked in the chooser shows its price and its key in the object parameters'
// "Цена:" and "Цвет:" fields at once.
TEST_F(PriceEditorWindow, ThePickedCellShowsItsPriceAndKeyInTheObjectParameters)
{
    const TDBRowObjectProduct *unit = PricesWindowBaseUnit();
    ASSERT_TRUE(unit);
    CFurnitureTree *tree = form->FurnitureTree();
    CFurnitureNode *node = PricesWindowInsert(*unit, tree);
    ASSERT_TRUE(node);
    tree->Select(node);
    QApplication::processEvents();
    Command("BtnVariants")->trigger();
    QApplication::processEvents();
    auto *dialog = form->findChild<TFormSelectVariant *>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    QTableWidget *grid = dialog->sgVariant;
    ASSERT_EQ(grid->rowCount(), 3);
    ASSERT_EQ(grid->columnCount(), 2);
    TObjectParamsFrame *params = form->ObjectParamsFrame();
    ASSERT_TRUE(params);
    // Two different priced cells in turn, so a field left from the first pick shows.
    for (auto [row, column] : {std::pair{2, 1}, std::pair{1, 0}}) {
        const QTableWidgetItem *item = grid->item(row, column);
        ASSERT_TRUE(item && !item->text().isEmpty()) << row << "," << column;
        ClickCell(grid, row, column);
        EXPECT_EQ(params->MatCost->text(), item->text()) << row << "," << column;
        EXPECT_EQ(params->MatColor->text(), dialog->CellKey(column + 1, row + 1)) << row << "," << column;
        EXPECT_EQ(node->GetAbout()->m_Product.colour, dialog->CellKey(column + 1, row + 1));
    }
    dialog->close();
}

// A variant picked from the grid reaches the product's information tree: the front of the
// chosen type is shown and the other type's hidden, in the same undo step as the key.
TEST_F(PriceEditorWindow, APickedVariantShowsTheFrontOfItsTypeAndHidesTheOther)
{
    const TDBRowObjectProduct *unit = PricesWindowBaseUnit();
    ASSERT_TRUE(unit);
    CFurnitureTree *tree = form->FurnitureTree();
    CFurnitureNode *node = PricesWindowInsert(*unit, tree);
    ASSERT_TRUE(node);
    TInfoFurnitureNode *product = GetInfoNode(node);
    ASSERT_TRUE(product);
    const auto fronts = [&](const QString &name) {
        std::vector<TInfoFurnitureNode *> found;
        product->FindNodesNamed(name, found);
        return found;
    };
    ASSERT_FALSE(fronts(QStringLiteral("Классик")).empty());
    ASSERT_FALSE(fronts(QStringLiteral("Модерн")).empty());
    const auto shown = [&](const QString &name) {
        const auto found = fronts(name);
        return std::all_of(found.begin(), found.end(), [](TInfoFurnitureNode *n) { return n->IsVisible(); });
    };
    const auto hidden = [&](const QString &name) {
        const auto found = fronts(name);
        return std::none_of(found.begin(), found.end(), [](TInfoFurnitureNode *n) { return n->IsVisible(); });
    };
    tree->Select(node);
    QApplication::processEvents();
    Command("BtnVariants")->trigger();
    QApplication::processEvents();
    auto *dialog = form->findChild<TFormSelectVariant *>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    QTableWidget *grid = dialog->sgVariant;
    int modern = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == QStringLiteral("Модерн")) modern = c;
    ASSERT_GE(modern, 0);
    ClickCell(grid, 1, modern);
    EXPECT_TRUE(shown(QStringLiteral("Модерн")));
    EXPECT_TRUE(hidden(QStringLiteral("Классик")));
    EXPECT_EQ(product->ProductTexts, dialog->Context.TypeNames());
    TestShots::Save(GrabWithViews(form.get()), QStringLiteral("nk3d-variant-modern.png"));
    ClickCell(grid, 0, 1 - modern);
    EXPECT_TRUE(shown(QStringLiteral("Классик")));
    EXPECT_TRUE(hidden(QStringLiteral("Модерн")));
    // Undo takes the last pick back whole: the key and the fronts.
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(node->GetAbout()->m_Product.colour, dialog->CellKey(modern + 1, 2));
    EXPECT_TRUE(shown(QStringLiteral("Модерн")));
    EXPECT_TRUE(hidden(QStringLiteral("Классик")));
    dialog->close();
}

// The information tree's catalogue-object page shows one execution variant of its product: the
// key as the colour, the shown object given that variant, the variant's picture; the product
// row's variant text changes only when it differs.
TEST_F(PriceEditorWindow, TheTreePageShowsAVariantOfItsProduct)
{
    TDBRowObjectProduct *unit = PricesWindowBaseUnit();
    ASSERT_TRUE(unit);
    CFurnitureTree *tree = form->FurnitureTree();
    CFurnitureNode *node = PricesWindowInsert(*unit, tree);
    TInfoFurnitureNode *product = GetInfoNode(node);
    ASSERT_TRUE(product);
    auto *frame = form->findChild<TFrameInfoTree *>();
    ASSERT_TRUE(frame);
    Objects::TTreeProductPage page(*frame);
    frame->ShowNodes({product});
    const QString key = QStringLiteral("Модерн/Венге/Ваниль");
    TDBRowFurn *variant = ObjectDatabases()->DBTableFurn->FindByVariantKey(key, unit->Article);
    ASSERT_TRUE(variant);
    auto *colour = frame->SalonObjectPage()->findChild<QLineEdit *>(QStringLiteral("edColor"));
    // Unbound, or for another product, nothing changes.
    page.ShowVariant(unit, variant);
    EXPECT_EQ(colour->text(), QString());
    page.SetProductRow(unit);
    page.ShowVariant(nullptr, variant);
    EXPECT_EQ(colour->text(), QString());
    UndoRedo::ClearUndo();
    page.ShowVariant(unit, variant);
    EXPECT_EQ(colour->text(), key);
    EXPECT_EQ(node->GetAbout()->m_Product.colour, key);
    std::vector<TInfoFurnitureNode *> modern, classic;
    product->FindNodesNamed(QStringLiteral("Модерн"), modern);
    product->FindNodesNamed(QStringLiteral("Классик"), classic);
    ASSERT_FALSE(modern.empty());
    ASSERT_FALSE(classic.empty());
    EXPECT_TRUE(modern.front()->IsVisible());
    EXPECT_FALSE(classic.front()->IsVisible());
    ASSERT_TRUE(frame->ShowPage);
    frame->ShowPage(true);
    frame->ShowSalonObjectPage(true);
    QApplication::processEvents();
    auto *preview = frame->SalonObjectPage()->findChild<QLabel *>(QStringLiteral("VariantPreview"));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    TestShots::Save(GrabWithViews(form.get()), QStringLiteral("nk3d-tree-variant-page.png"));
    // One undo step.
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_NE(node->GetAbout()->m_Product.colour, key);
    frame->ShowSalonObjectPage(false);
    page.SetProductRow(nullptr);

    const QString text = unit->Color;
    unit->IsModified = false;
    Objects::TTreeProductPage::SetVariantName(*unit, text);
    EXPECT_FALSE(unit->IsModified);
    Objects::TTreeProductPage::SetVariantName(*unit, key);
    EXPECT_TRUE(unit->IsModified);
    EXPECT_EQ(unit->Color, key);
    Objects::TTreeProductPage::SetVariantName(*unit, text);
    unit->IsModified = false;
}
}
