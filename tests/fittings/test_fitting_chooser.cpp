// The fitting chooser: a window that stays open reports each fitting pressed; a modal run gives
// the fitting pressed in that run only.
#include "catalogue/CatalogueDatabases.h"
#include "fittings/ui/FittingChooser.h"
#include "objects/ui/FrameABaseFolder.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace test_fitting_chooser {

class FittingChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        Db = std::make_unique<Catalogue::TCatalogueDatabases>(Dir.path());
        Db->Open();
        Folder = Db->TableFoldersFurniture->NewRow(nullptr);
        Folder->SetName(QStringLiteral("Ручки"));
        Folder->Post();
        for (const char *name : {"Ручка скоба", "Ручка кнопка"}) {
            auto *row = Db->TableFurnitures->NewRow(Folder);
            row->SetName(QString::fromUtf8(name));
            row->Post();
            Fittings.push_back(row);
        }
        Form = std::make_unique<::Fittings::TFormDBSelFurniture>();
        Form->SetTables(Db.get());
        Form->SetFilter(1, {});
    }
    void TearDown() override
    {
        Form.reset();
        Db.reset();
    }
    // A modal run: `during` runs inside it, then the button ends it.
    bool Run(const std::function<void()> &during, QPushButton *end)
    {
        QTimer::singleShot(0, [&, end] {
            if (during) during();
            end->click();
        });
        return Form->Execute();
    }
    void Press(Catalogue::TAFolderBase *row) { Form->FrameABaseFolderTree1->List->OnItemClick(row); }

    QTemporaryDir Dir;
    std::unique_ptr<Catalogue::TCatalogueDatabases> Db;
    Catalogue::TAFolderBase *Folder = nullptr;
    std::vector<Catalogue::TDBRowFurniture *> Fittings;
    std::unique_ptr<::Fittings::TFormDBSelFurniture> Form;
};

TEST_F(FittingChooser, AWindowThatStaysOpenReportsFittingsPressedAndIgnoresFolders)
{
    std::vector<Catalogue::TDBRowFurniture *> reported;
    Form->OnFittingSelect = [&](Catalogue::TDBRowFurniture *row) { reported.push_back(row); };
    Form->SelectRow(Fittings[0]);
    Form->show();
    EXPECT_FALSE(Form->Panel1->isVisible()); // no OK and Cancel in this use
    Press(Folder);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(Form->SelectedFitting, nullptr);
    Press(Fittings[1]);
    EXPECT_EQ(reported, std::vector<Catalogue::TDBRowFurniture *>{Fittings[1]});
    EXPECT_EQ(Form->SelectedFitting, Fittings[1]);
    Form->hide();
}

TEST_F(FittingChooser, AModalRunGivesOnlyItsOwnPickAndLeavesTheOpenWindowsCallerAlone)
{
    std::vector<Catalogue::TDBRowFurniture *> reported;
    Form->OnFittingSelect = [&](Catalogue::TDBRowFurniture *row) { reported.push_back(row); };
    Press(Fittings[0]); // an earlier use that kept the window open
    ASSERT_EQ(reported.size(), 1u);

    // Cancel: false, whatever was pressed.
    EXPECT_FALSE(Run([&] { Press(Fittings[1]); }, Form->BitBtn1));
    // OK after a press: that fitting, and the earlier caller hears nothing of it.
    bool panelShown = false;
    EXPECT_TRUE(Run(
        [&] {
            panelShown = Form->Panel1->isVisible();
            Press(Fittings[1]);
        },
        Form->BitBtn2));
    EXPECT_TRUE(panelShown);
    EXPECT_FALSE(Form->Panel1->isVisible());
    EXPECT_EQ(Form->SelectedFitting, Fittings[1]);
    // OK without a press: none, not the fitting of the run before.
    EXPECT_TRUE(Run({}, Form->BitBtn2));
    EXPECT_EQ(Form->SelectedFitting, nullptr);
    EXPECT_EQ(reported.size(), 1u);
    // The window that stays open reports again afterwards.
    Press(Fittings[0]);
    EXPECT_EQ(reported.size(), 2u);
}

}
