// The object frames of the real main window under a display: the parameters page following
// the information tree and the catalogue, its turn buttons, and the properties dialog.
#include "DocumentFixture.h"
#include "MainWindowFixture.h"
#include "engine/Controler.h"
#include "editing/SceneEdit.h"
#include "framework/Paths.h"
#include "infotree/InfoNode.h"
#include "mainwindow/ui/ObjectParamsFrame.h"
#include "mainwindow/ui/ObjectPropertiesDlg.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "objects/ObjectRows.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

namespace {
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
}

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
    EXPECT_EQ(pages->GetActiveToolTab(), QStringLiteral("tcCatalogObjectProperties")); // no material page yet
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
