// The style settings frame: its three pages, the arrow edits in millimetres (a third of the
// record's values), apply, cancel and the automatic sizes switch saved at once.
#include "DimFixture.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/ui/SettingsDialog.h"
#include "framework/IniFile.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Dimensions;

namespace test_dim_settings_frame {

// Drives the settings form through its child controls, found by object name, and checks the result
// in the form's record, in the base and on disk. The form is bound in SetUp to a fresh base and to
// a path in a temporary directory, so no test sees another's saved settings. Member order matters:
// Base takes the address of Views, Frame refers into Form, and destruction in reverse drops the
// form before the base it was given.
struct TSettingsFixture : ::testing::Test {
    QTemporaryDir Dir;
    DimFixture::TTopView Views;
    TSizeBaze Base{&Views};
    TFormSettingsSizeBaze Form;
    TFrameSizeBazeOptions &Frame = *Form.Frame;
    QString File() const { return Dir.filePath(QStringLiteral("SizeBaze.dat")); }
    void SetUp() override { Form.SetBaze(&Base, File()); }
    // The name and the widget type must both match, otherwise findChild gives null, and the tests
    // dereference the result unchecked.
    template <class W> W *Child(const char *name) { return Frame.findChild<W *>(QString::fromLatin1(name)); }
};

TEST_F(TSettingsFixture, TheFrameShowsTheDefaultStyleInMillimetres)
{
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Настройки размеров"));
    EXPECT_EQ(Child<QLabel>("lNameFont")->text(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(Child<QLabel>("lSizeFont")->text(), QStringLiteral("15"));
    // The record holds 13 for the width, and 13 / 3 = 4.33333.
    EXPECT_NEAR(Child<QDoubleSpinBox>("WigthPointer")->value(), 4.33333, 1e-5);
    EXPECT_NEAR(Child<QDoubleSpinBox>("HeightPointer")->value(), 0.65, 1e-5);
    EXPECT_EQ(Child<QSpinBox>("edDecimals")->maximum(), 10);
    EXPECT_TRUE(Child<QCheckBox>("cbIsAutoSize")->isChecked());
    // Showing the filled controls changes nothing of the record.
    EXPECT_EQ(Form.Settings().ToBytes().toHex(), StyleFromBase(Base).ToBytes().toHex());
    // The tree chooses the page by the node's place.
    auto *tree = Child<QTreeWidget>("TreeView");
    // Fatal on a mismatch, because topLevelItem gives null for an index outside the tree.
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("Авторазмер"));
    for (int page : {2, 1, 0}) {
        tree->setCurrentItem(tree->topLevelItem(page));
        // Setting the current item from code emits no click signal, so the handler is called
        // directly.
        Frame.TreeViewClick();
        EXPECT_EQ(Frame.PageControl->currentIndex(), page);
    }
}

TEST_F(TSettingsFixture, CancelDropsTheEditsAndApplyGivesThemToTheBaseAndItsFile)
{
    Child<QDoubleSpinBox>("WigthPointer")->setValue(5);
    Child<QSpinBox>("edDecimals")->setValue(2);
    // 5 mm in the control is 5 * 3 = 15 in the record, before anything is applied.
    EXPECT_FLOAT_EQ(Form.Settings().ArrowWidth, 15);
    Child<QPushButton>("bsCansel")->click();
    EXPECT_FLOAT_EQ(Form.Settings().ArrowWidth, 13);
    EXPECT_EQ(Form.Settings().Precision, 0);
    EXPECT_EQ(double(Base.ArrowWidth), 13.0);
    EXPECT_FALSE(QFile::exists(File()));

    // Stands in for the font dialog; returning true accepts the choice. It must be set before
    // ChangeFont is clicked.
    Form.ChooseFont = [](TLogFontPlus &f) {
        f.SetFaceName(QStringLiteral("Liberation Sans"));
        f.lfHeight = 20;
        f.Colour = 0xFF;
        f.Style = TLogFontPlus::Italic;
        return true;
    };
    Child<QPushButton>("ChangeFont")->click();
    EXPECT_EQ(Child<QLabel>("lNameFont")->text(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(Child<QLabel>("lSizeFont")->text(), QStringLiteral("20"));
    Child<QDoubleSpinBox>("HeightPointer")->setValue(1);
    const int renders = Views.Renders;
    Child<QPushButton>("bsApply")->click();
    EXPECT_EQ(Views.Renders, renders + 2);
    EXPECT_EQ(double(Base.ArrowHeight), 3.0);
    EXPECT_EQ(Base.DefaultFormat.FaceName(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(Base.DefaultFormat.Colour, 0xFFu);
    EXPECT_EQ(Base.DefaultFormat.Style, TLogFontPlus::Italic);
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The size is checked first so that the slice at 72 is a whole float: the arrow height, 1 mm *
    // 3, in little-endian bytes.
    ASSERT_EQ(bytes.size(), 84);
    EXPECT_EQ(bytes.mid(72, 4), DimFixture::Le(3.0f));
}

TEST_F(TSettingsFixture, TheAutomaticSizesSwitchIsSavedAtOnce)
{
    Child<QCheckBox>("cbIsAutoSize")->click();
    EXPECT_FALSE(Base.AutoSize);
    // The default passed is true, so a missing file or key fails the check as well.
    EXPECT_FALSE(TIniFile(Dir.filePath(QStringLiteral("settings.ini"))).ReadBool(QStringLiteral("SIZEBAZE"), QStringLiteral("IsAutoSize"), true));
    EXPECT_TRUE(QFile::exists(File()));
}

}
