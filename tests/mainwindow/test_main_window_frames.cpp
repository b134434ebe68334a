// The object frames of the real main window under a display: the parameters page following
// the information tree and the catalogue, its turn buttons, and the properties dialog.
#include "DocumentFixture.h"
#include "MainWindowFixture.h"
#include "engine/Controler.h"
#include "engine/ElemMat.h"
#include "editing/SceneEdit.h"
#include "mainwindow/EditCommands.h"
#include "framework/Paths.h"
#include "infotree/InfoAnalysis.h"
#include "infotree/InfoMaterials.h"
#include "infotree/InfoNode.h"
#include "catalogue/Rows.h"
#include "engine/MyD3DApp.h"
#include "engine/NodeMaterials.h"
#include "viewtools/ui/TexStateFrame.h"
#include "controls/ui/FloatEdit.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ObjectMaterialFrame.h"
#include "mainwindow/ui/ObjectParamsFrame.h"
#include "mainwindow/ui/ObjectPropertiesDlg.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "objects/ObjectRows.h"
#include "raytracer/ui/MaterialEditor.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "TestShots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

namespace test_main_window_frames {
class ObjectFrames : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        OpenSavedObjects(2);
        frame = form->ObjectParamsFrame();
        pages = form->findChild<TToolPages *>(QStringLiteral("ToolPages"));
        ASSERT_TRUE(frame && pages);
    }
    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    PRODUCTDESCRIPTION &Product(int i) { return Tree().GetNodeAt(i)->GetAbout()->m_Product; }
    void ChooseInInfoTree(int i)
    {
        TInfoFurnitureNode *info = GetInfoNode(Tree().GetNodeAt(i));
        ASSERT_TRUE(info);
        info->SetSelected(false);
        info->SetSelected(true);
    }
    TObjectParamsFrame *frame = nullptr;
    TToolPages *pages = nullptr;
};

TEST_F(ObjectFrames, TheParametersPageShowsTheChosenNodeAndForgetsItWhenItIsDeleted)
{
    Product(0).article = QStringLiteral("A-1");
    Product(0).width = 600;
    Product(0).price = 1250.5;
    ChooseInInfoTree(0);
    EXPECT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcCatalogObjectProperties"));
    EXPECT_EQ(frame->MatArtikul->text(), QStringLiteral("A-1"));
    EXPECT_EQ(frame->MatName->text(), Product(0).name);
    EXPECT_EQ(frame->MatWidth->text(), QStringLiteral("600"));
    EXPECT_EQ(frame->MatCost->text(), QStringLiteral("1250,5"));
    EXPECT_EQ(frame->ShownObjectNode(), Tree().GetNodeAt(0));
    // Leaving the article writes it back into the shown object.
    frame->MatArtikul->setText(QStringLiteral("A-2"));
    frame->MatArtikulExit();
    EXPECT_EQ(Product(0).article, QStringLiteral("A-2"));

    // Without an article the material page comes, the node is still shown.
    ChooseInInfoTree(1);
    EXPECT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcObjectMaterial"));
    EXPECT_EQ(frame->ShownObjectNode(), Tree().GetNodeAt(1));
    // Chosen on the information tree's own page: the page stays.
    pages->ShowToolTab(QStringLiteral("tcInfoTree"));
    ChooseInInfoTree(0);
    EXPECT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcInfoTree"));
    EXPECT_EQ(frame->ShownObjectNode(), Tree().GetNodeAt(0));
    ChooseInInfoTree(1);
    EXPECT_EQ(frame->MatName->text(), Product(1).name);

    // Deleted: forgotten, and the edits reach nothing.
    Tree().DeselectAll();
    Tree().Select(Tree().GetNodeAt(1));
    form->DeleteMenuClick();
    ASSERT_EQ(Tree().Count(), 1);
    EXPECT_EQ(frame->ShownObjectNode(), nullptr);
    const QString kept = Product(0).name;
    frame->MatName->setText(QStringLiteral("x"));
    frame->MatNameExit();
    EXPECT_EQ(Product(0).name, kept);
}

TEST_F(ObjectFrames, SizesThatAreNoNumberChangeNothingAndEightTurnsComeBack)
{
    Product(0).height = 720;
    SelectNodeObject(&Tree(), Tree().GetNodeAt(0)); // as a pick does
    const std::pair<const char *, double> texts[] = {{"абв", 720}, {"", 720}, {"2100", 2100}, {"7,5", 7.5}};
    for (const auto &[text, height] : texts) {
        frame->MatHeight->setText(QString::fromUtf8(text));
        frame->SizeExit(1);
        EXPECT_EQ(double(Product(0).height), height) << text;
    }

    CFurnitureAbout *common = TreeControler(&Tree())->Common();
    ASSERT_TRUE(common);
    const float start = common->m_vAngles.y;
    for (int i = 0; i < 8; ++i) {
        QTest::mouseClick(frame->RotateClock, Qt::LeftButton);
        EXPECT_GE(common->m_vAngles.y, 0.f);
        EXPECT_LT(common->m_vAngles.y, float(2 * M_PI));
    }
    EXPECT_NEAR(common->m_vAngles.y, start, 1e-4);
    QTest::mouseClick(frame->RotateBy90Btn, Qt::LeftButton);
    EXPECT_NEAR(common->m_vAngles.y, float(2 * M_PI - M_PI / 4), 1e-4);
}

TEST_F(ObjectFrames, ACatalogueProductFillsThePageUnlessItHasNoArticle)
{
    Objects::TDBRowObjectProduct row{Catalogue::TSchemaOnly{}};
    row.Article = QStringLiteral("0");
    row.Price = 99;
    frame->OnCatalogueProductChosen(&row);
    EXPECT_EQ(frame->MatCost->text(), QString());
    EXPECT_EQ(pages->GetActiveToolTab(), QString());
    row.Article = QStringLiteral("T-7");
    frame->OnCatalogueProductChosen(&row);
    EXPECT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcCatalogObjectProperties"));
    EXPECT_EQ(frame->MatArtikul->text(), QStringLiteral("T-7"));
    EXPECT_EQ(frame->MatCost->text(), QStringLiteral("99"));
}

TEST_F(ObjectFrames, ThePropertiesDialogChangesNothingUntilEveryFieldReads)
{
    TDlgObjectProperties dialog(form.get());
    dialog.SetNode(&Tree(), Tree().GetNodeAt(0));
    const QString name = Product(0).name;
    EXPECT_EQ(dialog.EditName->text(), name);
    dialog.EditName->setText(QStringLiteral("Стол"));
    dialog.EditSize->setText(QStringLiteral("600x720"));
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    EXPECT_EQ(Product(0).name, name);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(dialog.isVisible());
    dialog.EditSize->setText(QStringLiteral("600x720x560"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    EXPECT_EQ(Product(0).name, QStringLiteral("Стол"));
    EXPECT_EQ(double(Product(0).depth), 560);
    EXPECT_FALSE(dialog.isVisible());

    // The object deleted meanwhile: reported, nothing reached.
    dialog.SetNode(&Tree(), Tree().GetNodeAt(1));
    Tree().DeselectAll();
    Tree().Select(Tree().GetNodeAt(1));
    form->DeleteMenuClick();
    dialog.show();
    dialog.BtnOkClick();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(Tree().Count(), 1);
}

// Two objects whose meshes bear the material groups "A", "B" and "B", "C", "D".
class MaterialPage : public ObjectFrames {
protected:
    void SetUp() override
    {
        ObjectFrames::SetUp();
        material = form->ObjectMaterialFrame();
        ASSERT_TRUE(material);
        Name(0, {"A", "B"});
        Name(1, {"B", "C", "D"});
    }
    CD3DMesh &Mesh(int i) { return *AsComplexMesh(Tree().GetNodeAt(i)->GetData()->m_pMesh)->GetMesh(); }
    void Name(int i, const QStringList &names)
    {
        // Each group draws the mesh's first triangle.
        CD3DMesh &mesh = Mesh(i);
        const std::vector<uint32_t> triangle(mesh.Indices.begin(), mesh.Indices.begin() + 3);
        mesh.Materials.resize(std::size_t(names.size()));
        for (int g = 0; g < names.size(); ++g) {
            MeshMaterialData &m = mesh.Materials[std::size_t(g)];
            m.Name = names[g];
            m.Indices = triangle;
            m.IndexCount = 3;
        }
        mesh.MarkChanged();
    }
    QStringList Items() const
    {
        QStringList items;
        for (int i = 0; i < material->ListBox1->count(); ++i) items << material->ListBox1->item(i)->text();
        return items;
    }
    void SelectBoth()
    {
        Tree().DeselectAll();
        Tree().Select(Tree().GetNodeAt(0));
        Tree().Select(Tree().GetNodeAt(1));
        form->UpdateEditCommands();
    }
    void ClickBar(const char *name)
    {
        QToolButton *b = form->MainToolBar()->Button(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // On its circle: a radio button takes clicks on its circle and text only.
    static void ClickRadio(QRadioButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    TObjectMaterialFrm *material = nullptr;
};

TEST_F(MaterialPage, ItsButtonShowsTheSelectionsMaterialsByObjectElementAndSegment)
{
    // Nothing selected: the button does nothing.
    Tree().DeselectAll();
    form->UpdateEditCommands();
    ClickBar("BtnObjMat");
    EXPECT_NE(pages->GetActiveToolTab(), QStringLiteral("tcObjectMaterial"));

    SelectBoth();
    ClickBar("BtnObjMat");
    ASSERT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcObjectMaterial"));
    EXPECT_EQ(Items(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(material->ListBox1->currentRow(), 0);
    EXPECT_FALSE(material->Button8->isEnabled());
    EXPECT_FALSE(material->RadioButton3->isEnabled());

    // Element by element: "<" stops at the first, ">" at the last, the element is highlighted.
    ClickRadio(material->RadioButton2);
    EXPECT_EQ(Items(), (QStringList{"A", "B"}));
    EXPECT_TRUE(AsComplexMesh(Tree().GetNodeAt(0)->GetData()->m_pMesh)->Highlight);
    QTest::mouseClick(material->Button8, Qt::LeftButton);
    EXPECT_EQ(material->Elements().CurrentElement, 0);
    QTest::mouseClick(material->Button9, Qt::LeftButton);
    EXPECT_EQ(Items(), (QStringList{"B", "C", "D"}));
    EXPECT_FALSE(AsComplexMesh(Tree().GetNodeAt(0)->GetData()->m_pMesh)->Highlight);
    QTest::mouseClick(material->Button9, Qt::LeftButton);
    EXPECT_EQ(material->Elements().CurrentElement, 1);
    EXPECT_EQ(Items(), (QStringList{"B", "C", "D"}));

    // Segment by segment of the second element: both ends stop.
    ClickRadio(material->RadioButton3);
    EXPECT_EQ(Items(), QStringList{"B"});
    QTest::mouseClick(material->Button8, Qt::LeftButton);
    EXPECT_EQ(Items(), QStringList{"B"});
    for (int i = 0; i < 4; ++i) QTest::mouseClick(material->Button9, Qt::LeftButton);
    EXPECT_EQ(Items(), QStringList{"D"});
    EXPECT_EQ(material->Elements().CurrentSegment, 2);

    // The texture frame of the page works on the element shown.
    EXPECT_EQ(material->TexStateFrame1->Edit().Tree, &Tree());
}

TEST_F(MaterialPage, ADecorChosenReplacesTheMaterialAndStandsOnceInTheList)
{
    form->D3DApp()->Materials.LoadMaterialByName = [](const QString &name) -> std::optional<ElemMat> {
        if (name != QLatin1String("oak-render")) return std::nullopt;
        ElemMat e;
        e.name = name;
        e.diffuse_g = 1;
        return e;
    };
    SelectBoth();
    pages->ShowToolTab(QStringLiteral("tcObjectMaterial"));  // as the openings' material button does
    ASSERT_EQ(Items(), (QStringList{"A", "B", "C", "D"}));
    Catalogue::TDBRowWallMaterial decor{Catalogue::TSchemaOnly{}};
    decor.SetName(QStringLiteral("C"));
    decor.Color = QStringLiteral("oak-render");
    decor.Width = 0.6, decor.Height = 0.3, decor.OffsetX = 0.1;
    // The project's own material of the new name takes the catalogue's values.
    ElemMat kept;
    kept.name = QStringLiteral("C");
    ProjectMaterials().push_back(kept);
    const auto dropKept = qScopeGuard([] { ProjectMaterials().pop_back(); });
    // "B" becomes "C": both objects' "B" groups change, "C" stands once and is selected.
    material->ListBox1->setCurrentRow(1);
    material->MaterialChosen(&decor);
    EXPECT_FLOAT_EQ(ProjectMaterials().back().diffuse_g, 1);
    EXPECT_EQ(Items(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(material->ListBox1->currentItem()->text(), QStringLiteral("C"));
    EXPECT_EQ(Mesh(0).Materials[1].Name, QStringLiteral("C"));
    EXPECT_EQ(Mesh(1).Materials[0].Name, QStringLiteral("C"));
    EXPECT_FLOAT_EQ(Mesh(0).Materials[1].Material.diffuse.g, 1);
    EXPECT_NEAR(GetNodeTextureState(form->D3DApp(), Tree(), Tree().GetNodeAt(0), 1).TileSizeU, 600, 0.01);
    // A decor whose render material is unknown changes nothing.
    decor.Color = QStringLiteral("unknown");
    decor.SetName(QStringLiteral("Z"));
    material->ListBox1->setCurrentRow(0);
    material->MaterialChosen(&decor);
    EXPECT_EQ(Items(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(Mesh(0).Materials[0].Name, QStringLiteral("A"));
}

TEST_F(MaterialPage, AnObjectWhoseSlotsHoldTheMaterialChangesThroughThem)
{
    form->D3DApp()->Materials.LoadMaterialByName = [](const QString &name) -> std::optional<ElemMat> {
        ElemMat e;
        e.name = name;
        return e;
    };
    // The first object's analysis names its slot "B" (as its first mesh group); the second's does
    // not.
    Name(0, {"B", "A"});
    TInfoFurnitureNode *info = GetInfoNode(Tree().GetNodeAt(0));
    ASSERT_TRUE(info && info->GetObject(0));
    TInfoMaterials &slotList = info->GetObject(0)->Materials;
    ASSERT_GT(slotList.Count(), 0u);
    slotList.Get(0)->Name() = QStringLiteral("B");
    SelectBoth();
    pages->ShowToolTab(QStringLiteral("tcObjectMaterial"));
    ASSERT_EQ(Items(), (QStringList{"B", "A", "C", "D"}));
    Catalogue::TDBRowWallMaterial decor{Catalogue::TSchemaOnly{}};
    decor.SetName(QStringLiteral("E"));
    decor.Color = QStringLiteral("any");
    material->ListBox1->setCurrentRow(0);
    material->MaterialChosen(&decor);
    // The slot keeps the new material for the project and the regimes; the other object changes
    // on its mesh.
    EXPECT_EQ(slotList.Get(0)->Name(), QStringLiteral("E"));
    EXPECT_EQ(Mesh(1).Materials[0].Name, QStringLiteral("E"));
}

TEST_F(MaterialPage, AnObjectDeletedWhileThePageShowsItIsNeverReached)
{
    SelectBoth();
    ClickBar("BtnObjMat");
    ClickRadio(material->RadioButton2);
    QTest::mouseClick(material->Button9, Qt::LeftButton);
    ASSERT_EQ(material->Elements().CurrentElement, 1);
    // The second object goes while it is the current element.
    Tree().DeselectAll();
    Tree().Select(Tree().GetNodeAt(1));
    form->DeleteMenuClick();
    ASSERT_EQ(Tree().Count(), 1);
    EXPECT_EQ(material->Elements().Count(), 1);
    EXPECT_EQ(material->Elements().CurrentElement, 0);
    for (const auto &p : material->TexStateFrame1->Edit().Pairs) EXPECT_EQ(p.Node, Tree().GetNodeAt(0));
    // The page's commands reach the object that is left only.
    QTest::mouseClick(material->Button9, Qt::LeftButton);
    QTest::mouseClick(material->Button8, Qt::LeftButton);
    material->ApplyTextureParams({});
    material->BindToScene();
    EXPECT_EQ(material->Elements().Count(), 0);  // nothing is selected now
    EXPECT_FALSE(material->Button1->isEnabled());
}

// The material page's picture opens the render-material editor: "S" shows the ball, a colour
// chosen on its swatch lights it up, Ok gives the group the colour.
TEST_F(MaterialPage, ThePictureOpensTheTracedEditorAndOkChangesTheGroup)
{
    SelectBoth();
    ClickBar("BtnObjMat");
    ASSERT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcObjectMaterial"));
    material->ListBox1->setCurrentRow(0);  // "A", of the first object only
    material->ListBox1Click();
    AsComplexMesh(Tree().GetNodeAt(0)->GetData()->m_pMesh)->Flags |= 0x8000;  // an editable material
    Mesh(0).Materials[0].Material.diffuse = {0.25f, 0.25f, 0.25f, 1};
    TMaterialPreview *editor = form->MaterialPreviewDlg();
    QRgb dim = 0, lit = 0;
    bool shown = false;
    QImage edited;
    QTimer::singleShot(0, editor, [&] {
        shown = editor->isVisible();
        TMaterialPreviewFrame &f = *editor->MaterialPreviewFrame1;
        QTest::mouseClick(f.SphereBtn, Qt::LeftButton);
        dim = f.Picture().pixel(64, 64);
        f.ChooseColour = [](const QColor &) { return std::optional<QColor>(QColor(128, 128, 128)); };
        QTest::mouseClick(f.ReflectionEdit, Qt::LeftButton);
        lit = f.Picture().pixel(64, 64);
        TestShots::Save(editor->grab().toImage(), QStringLiteral("nk3d-material-editor.png"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
        edited = editor->Preview;
    });
    QTest::mouseClick(material->Image1, Qt::LeftButton);
    ASSERT_TRUE(shown);
    ASSERT_GT(qGreen(dim), 10);
    EXPECT_NEAR(double(qGreen(lit)) / qGreen(dim), 2.0, 0.15);
    EXPECT_NEAR(Mesh(0).Materials[0].Material.diffuse.g, 128.0f / 255, 0.003f);
    // The page's picture is the editor's, not the decor's it showed before.
    ASSERT_FALSE(edited.isNull());
    EXPECT_EQ(material->Image1->pixmap().toImage(), QPixmap::fromImage(edited).toImage());
}

// The room coverings' render material: its values into the editor and back after Ok; Cancel
// leaves the material as it was.
TEST_F(MaterialPage, ACoveringsRenderMaterialIsEditedAndCancelKeepsIt)
{
    ElemMat element;
    element.name = QStringLiteral("tile");
    element.diffuse_r = 0.5f, element.diffuse_g = 0.5f, element.diffuse_b = 0.5f;
    element.absorption_r = element.absorption_g = element.absorption_b = 1;
    element.mirrored = 0.1f;
    element.glossiness = 12;
    element.ior_base = 1.3f;
    TMaterialPreview *editor = form->MaterialPreviewDlg();
    QTimer::singleShot(0, editor, [&] {
        TMaterialPreviewFrame &f = *editor->MaterialPreviewFrame1;
        EXPECT_EQ(editor->NameEdit->text(), QStringLiteral("tile"));
        EXPECT_EQ(f.ReflectionEdit->Colour(), QColor(127, 127, 127));
        f.MirrorEdit->WriteValue(0.4);
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("OkButton")), Qt::LeftButton);
    });
    ASSERT_TRUE(form->EditRenderMaterial(element));
    EXPECT_FLOAT_EQ(element.mirrored, 0.4f);
    EXPECT_FLOAT_EQ(element.diffuse_g, 127.0f / 255);
    EXPECT_FLOAT_EQ(element.glossiness, 12);
    EXPECT_FLOAT_EQ(element.ior_base, 1.3f);
    EXPECT_FALSE(element.Preview.isNull());

    const ElemMat before = element;
    QTimer::singleShot(0, editor, [&] {
        editor->MaterialPreviewFrame1->MirrorEdit->WriteValue(0.9);
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("CancelButton")), Qt::LeftButton);
    });
    EXPECT_FALSE(form->EditRenderMaterial(element));
    EXPECT_TRUE(element == before);
}

// The views look for paint only where the paint handlers say they paint: every handler of the
// main window, painted alone over each view, stays inside the area it reports, with nothing
// chosen, with an object chosen, and with a group chosen (the boxes of its parts) also on the
// information tree's page.
TEST_F(ObjectFrames, EveryPaintHandlerPaintsInsideTheAreaItReports)
{
    CMyD3DApp &app = *form->D3DApp();
    // Looked at from a handler of the render's own, so each view is painted as in a render.
    QString state;
    int painting = 0; // handlers that painted at all
    const auto look = [&] {
        const uint32_t v = uint32_t(app.ActiveView);
        const QRect whole = app.WholeView(v);
        for (std::list<_FLATDRAWING> *handlers :
             {&app.BeforeDCHandlers, &app.BeforeCanvasHandlers, &app.AfterDCHandlers, &app.AfterCanvasHandlers})
            for (_FLATDRAWING &h : *handlers) {
                if (h.Object == &state) continue;
                const QRect area = h.Area ? h.Area() & whole : whole;
                QImage image(whole.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                {
                    QPainter p(&image);
                    p.setFont(app.CaptionFont);
                    h.Paint(p);
                }
                int inked = 0, outside = 0;
                for (int y = 0; y < image.height(); ++y) {
                    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                    for (int x = 0; x < image.width(); ++x)
                        if (line[x]) {
                            ++inked;
                            outside += !area.contains(x, y);
                        }
                }
                painting += inked > 0;
                EXPECT_EQ(outside, 0) << state.toStdString() << ", view " << v << ", " << h.Paint.target_type().name();
            }
    };
    app.AddCanvasPaintHandler(&state, &state, [&](QPainter &) { look(); }, 1, [] { return QRect(); });
    const auto paintsOutside = [&](const QString &when) {
        QApplication::processEvents();
        state = when;
        painting = 0;
        app.Render();
        return painting;
    };
    EXPECT_EQ(paintsOutside(QStringLiteral("nothing chosen")), 0);
    ChooseInInfoTree(0);
    paintsOutside(QStringLiteral("an object chosen"));
    // The two objects grouped, the group chosen: its parts' boxes.
    Tree().SelectAt(0);
    Tree().SelectAt(1);
    EditCommands::GroupSelected(&Tree());
    ASSERT_EQ(Tree().Count(), 1);
    TInfoFurnitureNode *group = GetInfoNode(Tree().GetNodeAt(0));
    ASSERT_TRUE(group && !group->Children().empty());
    // (A part counts as chosen with its object.)
    Tree().Select(Tree().GetNodeAt(0));
    EXPECT_GT(paintsOutside(QStringLiteral("a group chosen")), 0);
    pages->ShowToolTab(QStringLiteral("tcInfoTree"));
    EXPECT_GT(paintsOutside(QStringLiteral("the information tree's page")), 0);
    app.RemoveCanvasPaintHandlers(&state);
}

} // namespace test_main_window_frames
