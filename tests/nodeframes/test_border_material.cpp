// "Материал панели" driven by its buttons while it runs modally: OK needs a plate, and a band
// when "Кромка" is ticked; without "Кромка" no band comes back; Cancel forgets the plate; a
// preset band of another width stays chosen; "Кромка" keeps its state from call to call.
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/ui/PanelMaterialFrame.h"
#include "controls/ui/MessageBox.h"
#include "nodeframes/ui/FormSelBorderMaterial.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Catalogue;

namespace test_border_material {

// A posted row of the table with its name, class and thickness.
template <class Table> auto *BorderRow(Table *table, const QString &name, int32_t cls, double sizeZ)
{
    auto *row = table->NewRow(nullptr);
    row->SetName(name);
    row->Class = cls;
    row->SizeZ = sizeZ;
    row->IsModified = true;
    row->Post();
    return row;
}

class BorderMaterial : public ::testing::Test {
protected:
    void SetUp() override
    {
        Set = std::make_unique<TCatalogueDatabases>(Dir.path() + QStringLiteral("/c"));
        Set->Open();
        TDBRowClass *c = Set->TableClasses->NewRow(nullptr);
        c->SetName(QStringLiteral("ЛДСП"));
        c->Post();
        Oak18 = BorderRow(Set->TablePlateMaterials, QStringLiteral("Дуб 18"), c->Index, 0.018);
        Band18 = BorderRow(Set->TableEdgeMaterials, QStringLiteral("Кромка 18"), c->Index, 0.018);
        Band19 = BorderRow(Set->TableEdgeMaterials, QStringLiteral("Кромка 19"), c->Index, 0.019);
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            Said << text;
            return int(QMessageBox::Ok);
        });
        Form = std::make_unique<TFormSelBorderMaterial>(nullptr, Set.get());
    }
    void TearDown() override
    {
        Form.reset();
        SetMessageHook({});
    }
    // Runs the dialog; `inside` acts while it is up. A dialog still open afterwards is noted and
    // closed by its window's close button.
    bool Run(const std::function<void()> &inside, uint8_t flags = 255)
    {
        Stayed = false;
        QTimer::singleShot(0, Form.get(), [&] {
            inside();
            if (Form->isVisible()) {
                Stayed = true;
                Form->reject();
            }
        });
        return Form->Execute({3, 4}, flags);
    }
    QTemporaryDir Dir;
    std::unique_ptr<TCatalogueDatabases> Set;
    std::unique_ptr<TFormSelBorderMaterial> Form;
    TDBRowPlateMaterial *Oak18 = nullptr;
    TDBRowEdgeMaterial *Band18 = nullptr, *Band19 = nullptr;
    QStringList Said;
    bool Stayed = false;
};

TEST_F(BorderMaterial, OkAsksForWhatIsMissingAndGivesBackOnlyWhatIsAskedFor)
{
    struct Case {
        const char *what;
        bool plate, edge, ticked;
        bool answer, stayed;
        const char *said;
        bool edgeBack;
    };
    const Case cases[] = {
        {"nothing chosen", false, false, false, false, true, "Выберите материал", false},
        {"a plate, no band asked for", true, false, false, true, false, "", false},
        {"a band chosen but not asked for", true, true, false, true, false, "", false},
        {"a band asked for, none chosen", true, false, true, false, true, "Выберите кромку", false},
        {"plate and band asked for", true, true, true, true, false, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Said.clear();
        Form->FPlate = c.plate ? Oak18 : nullptr;
        Form->FEdge = c.edge ? Band18 : nullptr;
        Form->Materials->cbIsEdge->setChecked(c.ticked);
        EXPECT_EQ(Run([&] { Form->SpeedButton2->click(); }), c.answer);
        EXPECT_EQ(Stayed, c.stayed);
        EXPECT_EQ(Said, c.said[0] ? QStringList{QString::fromUtf8(c.said)} : QStringList());
        EXPECT_EQ(Form->FPlate, c.plate ? Oak18 : nullptr);
        EXPECT_EQ(Form->FEdge != nullptr, c.edgeBack);
        EXPECT_EQ(Form->FPanelKinds, (std::vector<uint32_t>{3, 4}));
    }
}

TEST_F(BorderMaterial, CancelForgetsThePlateAndTheTabFollowsTheFlags)
{
    Form->FPlate = Oak18;
    EXPECT_FALSE(Run([&] { Form->SpeedButton1->click(); }));
    EXPECT_FALSE(Stayed);
    EXPECT_EQ(Form->FPlate, nullptr);
    EXPECT_TRUE(Said.isEmpty());

    bool tabShown = false;
    Run([&] { tabShown = Form->pcPages->tabBar()->isVisible(); }, 0xFE);
    EXPECT_FALSE(tabShown);
    Run([&] { tabShown = Form->pcPages->tabBar()->isVisible(); }, 1);
    EXPECT_TRUE(tabShown);
}

TEST_F(BorderMaterial, APresetBandOfAnotherWidthStaysChosenAndTheTickCarriesOver)
{
    // The picker shows the plate's bands; the 19 mm band is still the choice.
    Form->FPlate = Oak18;
    Form->FEdge = Band19;
    bool enabled = false;
    EXPECT_TRUE(Run([&] {
        Form->Materials->cbIsEdge->click();
        enabled = Form->Materials->FrameDBSelEdgeMaterial1->isEnabled();
        EXPECT_EQ(Form->Materials->FrameDBSelEdgeMaterial1->Lists().Names, (QStringList{QStringLiteral("Кромка 18"), QString()}));
        Form->SpeedButton2->click();
    }));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(Form->FEdge, Band19);
    // The next call starts with "Кромка" ticked.
    EXPECT_TRUE(Run([&] { enabled = Form->Materials->FrameDBSelEdgeMaterial1->isEnabled(); Form->SpeedButton2->click(); }));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(Form->FEdge, Band19);
    EXPECT_TRUE(TFormSelBoxsMaterial::Execute());
}

}

namespace test_border_material {

// The dialog's thickness list runs from the thinnest plate up, whatever order the catalogue
// holds them in, and the preset plate's thickness stays the one chosen.
TEST_F(BorderMaterial, TheThicknessListRunsFromTheThinnestUp)
{
    const int32_t cls = Oak18->Class;
    BorderRow(Set->TablePlateMaterials, QStringLiteral("Дуб 25"), cls, 0.025);
    BorderRow(Set->TablePlateMaterials, QStringLiteral("Дуб 10"), cls, 0.010);
    TDBRowPlateMaterial *oak16 = BorderRow(Set->TablePlateMaterials, QStringLiteral("Дуб 16"), cls, 0.016);
    Form->FPlate = oak16;
    QStringList texts;
    int index = -1;
    Run([&] {
        const auto &lists = Form->Materials->FrameDBSelPlateMaterial1->Lists();
        texts = lists.ThicknessTexts;
        index = lists.ThicknessIndex;
    });
    EXPECT_EQ(texts, (QStringList{QStringLiteral("10"), QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("25")}));
    EXPECT_EQ(index, 1);
}

}
