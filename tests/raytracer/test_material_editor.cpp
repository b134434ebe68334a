// The render-material editor without a display: the frame's plane and sphere views, its colour
// swatches and texture choice into the shared preview material, and the dialog's values in and out.
#include "controls/ui/FloatEdit.h"
#include "framework/Paths.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/RtPreview.h"
#include "raytracer/ui/MaterialEditor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace material_editor_test {

// Each test gets its own frame and temporary folder, while PreviewMaterial() and RenderSettings()
// are reached through free functions and not held by the fixture, so a test sets what it depends
// on before checking it. The frame's hooks (TexturePath, ChooseColour, ChooseTexture) stand where
// a user or the installed textures would answer, which lets a test drive the controls with no
// window open. Results are read from the shared material and from the picture the frame shows.
class MaterialEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 8 pixel width is how a later test recognises this picture in the material.
        QImage texture(8, 8, QImage::Format_RGB32);
        texture.fill(QColor(200, 100, 50));
        ASSERT_TRUE(texture.save(dir.filePath(QStringLiteral("oak.png"))));
        // A name not found in the folder is answered with the text "-1", not with an empty string.
        frame.TexturePath = [this](const QString &name) {
            const QString path = dir.filePath(name);
            return QFile::exists(path) ? path : QStringLiteral("-1");
        };
    }
    // The picture is 128 x 128, so this is its middle, which the ball covers in sphere mode.
    QRgb Centre() const { return frame.Picture().pixel(64, 64); }
    // Answers the colour question in advance and then emits the signal of a pressed swatch. The
    // colour is captured by value because the hook stays installed after this returns, until
    // something replaces it.
    void Choose(TColourSwatch *swatch, QColor colour)
    {
        frame.ChooseColour = [colour](const QColor &) { return std::optional<QColor>(colour); };
        emit swatch->Pressed();
    }

    // Declared before the frame so that it is destroyed after it: the frame's TexturePath hook
    // reads this folder.
    QTemporaryDir dir;
    TMaterialPreviewFrame frame;
};

TEST_F(MaterialEditor, PlaneFirstThenTheBallAndBack)
{
    ASSERT_EQ(frame.Picture().size(), QSize(128, 128));
    EXPECT_FALSE(frame.SphereMode());
    EXPECT_EQ(frame.PlanePicture, frame.Picture());
    // A QImage copy keeps its pixels when the frame later draws another picture, so it can serve
    // as the reference for both switches.
    const QImage plane = frame.Picture();
    frame.SphereBtn->click();
    EXPECT_TRUE(frame.SphereMode());
    EXPECT_NE(frame.Picture(), plane);
    EXPECT_EQ(frame.PlanePicture, plane) << "the sphere view never changes the plane picture";
    frame.PlaneBtn->click();
    EXPECT_EQ(frame.Picture(), plane);
}

TEST_F(MaterialEditor, SwatchesEditTheMaterialAndTheBallFollows)
{
    frame.SphereBtn->click();
    Choose(frame.ReflectionEdit, QColor(64, 64, 64));
    const QRgb dim = Centre();
    Choose(frame.ReflectionEdit, QColor(128, 128, 128));
    const QRgb lit = Centre();
    // Stops the test before the division below if the ball came out black or so dark that rounding
    // would spoil the ratio.
    ASSERT_GT(qGreen(dim), 10);
    // Doubling the grey from 64 to 128 should double the light returned, with 0.1 left for
    // rounding to whole channel values.
    EXPECT_NEAR(double(qGreen(lit)) / qGreen(dim), 2.0, 0.1);
    EXPECT_FLOAT_EQ(PreviewMaterial().diffuse.g, 128.0f / 255);
    // A cancelled choice changes nothing.
    frame.ChooseColour = [](const QColor &) { return std::optional<QColor>(); };
    emit frame.ReflectionEdit->Pressed();
    EXPECT_EQ(Centre(), lit);
    // Absorption: white lets everything through, black nothing.
    Choose(frame.AbsorptionEdit, Qt::white);
    // The material holds the complement of the swatch: white gives 1 - 255/255 = 0, black gives 1
    // - 0 = 1.
    EXPECT_FLOAT_EQ(PreviewMaterial().absorption.r, 0);
    Choose(frame.AbsorptionEdit, Qt::black);
    EXPECT_FLOAT_EQ(PreviewMaterial().absorption.b, 1);
    // Without updates nothing renders, but the fog goes off.
    RenderSettings().FogEnabled = true;
    frame.UpdatesEnabled = false;
    Choose(frame.ReflectionEdit, QColor(255, 0, 0));
    // A render with pure red would change this pixel's green. The value dates from before the
    // absorption choices, so they must have left the centre alone too.
    EXPECT_EQ(Centre(), lit);
    EXPECT_FALSE(RenderSettings().FogEnabled);
    frame.UpdatesEnabled = true;
}

TEST_F(MaterialEditor, TexturesAndClipsFollowTheCheckBox)
{
    frame.ChooseTexture = [this] { return dir.filePath(QStringLiteral("oak.png")); };
    frame.TextureButtonClick();
    EXPECT_EQ(frame.TextureFileName->text(), QStringLiteral("oak.png"));
    EXPECT_EQ(frame.FileTextureName->text(), QStringLiteral("oak.png"));
    EXPECT_FALSE(PreviewMaterial().picture) << "the check box is not changed by a choice";
    // The box starts unticked, so this click ticks it and the texture chosen earlier reaches the
    // material.
    frame.IsPutTextureCheck->click();
    ASSERT_TRUE(PreviewMaterial().picture);
    EXPECT_EQ(PreviewMaterial().picture->width, 8);
    // A clip (any case of ".avi") sets the clip flag and keeps no picture; cleared, no clip.
    frame.TextureFileName->setText(QStringLiteral("MOVIE.AVI"));
    // The name was set by code, so the controls are applied explicitly. No such file exists in the
    // folder, which shows that the clip flag comes from the name alone.
    frame.ApplyControls();
    EXPECT_TRUE(PreviewMaterial().isClip);
    EXPECT_FALSE(PreviewMaterial().picture);
    frame.IsPutTextureCheck->click();
    EXPECT_FALSE(PreviewMaterial().isClip);
}

TEST(MaterialPreviewDialog, TheParametersFoldAndUnfold)
{
    TMaterialPreview dialog;
    TMaterialPreviewFrame &f = *dialog.MaterialPreviewFrame1;
    dialog.resize(300, 700);
    // A fixed starting height makes the sums exact: folding from 228 to 15 takes 213 off the
    // dialog, 700 to 487. Note that "[+]" is the title of the open box and "[-]" of the folded
    // one.
    f.ScrollParams->setFixedHeight(228);
    ASSERT_EQ(f.ScrollParams->title(), QStringLiteral("[+]"));
    f.ScrollParamsClick();
    EXPECT_EQ(f.ScrollParams->title(), QStringLiteral("[-]"));
    EXPECT_EQ(f.ScrollParams->height(), 15);
    EXPECT_EQ(dialog.height(), 700 - 213);
    // The dialog is never shown, so isVisible() would be false in both states; isVisibleTo() asks
    // only about the state inside the box.
    EXPECT_FALSE(f.GlossinessEdit->isVisibleTo(f.ScrollParams));
    f.ScrollParamsClick();
    EXPECT_EQ(f.ScrollParams->title(), QStringLiteral("[+]"));
    EXPECT_EQ(f.ScrollParams->height(), 228);
    EXPECT_EQ(dialog.height(), 700);
    EXPECT_TRUE(f.GlossinessEdit->isVisibleTo(f.ScrollParams));
}

TEST(MaterialPreviewDialog, ValuesGoInAndComeBackAfterOk)
{
    TMaterialPreview dialog;
    dialog.Diffuse = {0.5f, 0.25f, 1};
    dialog.Absorption = {1, 0, 0};
    dialog.Glossiness = 20;
    dialog.Mirrored = 0.3f;
    dialog.TextureFile.clear();
    QImage own(128, 128, QImage::Format_RGB32);
    own.fill(Qt::green);
    dialog.Preview = own;
    dialog.LoadMaterial();
    TMaterialPreviewFrame &f = *dialog.MaterialPreviewFrame1;
    // Channels are cut, not rounded: 0.5 x 255 = 127.5 gives 127 and 0.25 x 255 = 63.75 gives 63.
    EXPECT_EQ(f.ReflectionEdit->Colour(), QColor(127, 63, 255));
    EXPECT_FLOAT_EQ(PreviewMaterial().absorption.r, 0);  // inverted only for the tracer
    EXPECT_FLOAT_EQ(PreviewMaterial().absorption.g, 1);
    EXPECT_FALSE(PreviewMaterial().picture);
    // With no texture file the texture image is plain white.
    EXPECT_EQ(f.TextureImage->pixmap().toImage().pixel(5, 5), qRgb(255, 255, 255));
    // Ok without a render hands the caller's picture back, the colours as the swatches hold them.
    dialog.OkButtonClick();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.Preview.pixel(3, 3), own.pixel(3, 3));
    // The 0.5 that went in returns as 127/255, about 0.498, because the swatch holds whole channel
    // values.
    EXPECT_FLOAT_EQ(dialog.Diffuse.r, 127.0f / 255);
    EXPECT_FLOAT_EQ(dialog.Absorption.r, 1);
    EXPECT_FLOAT_EQ(dialog.Glossiness, 20);
    EXPECT_FLOAT_EQ(dialog.Mirrored, 0.3f);
    // After a render Ok takes the picture shown.
    f.UpdatePreview();
    dialog.OkButtonClick();
    EXPECT_EQ(dialog.Preview, f.Picture());
}


TEST(MaterialPreviewDialog, OkKeepsADialogShownWithoutWaitingAndCancelKeepsTheFields)
{
    TMaterialPreview dialog;
    TMaterialPreviewFrame &f = *dialog.MaterialPreviewFrame1;
    dialog.Glossiness = 7;
    dialog.LoadMaterial();
    dialog.show();
    // Only the edit changes here; the dialog's field still holds 7 until Ok copies the 35 over.
    f.GlossinessEdit->WriteValue(35);
    QImage plane(16, 16, QImage::Format_RGB32);
    plane.fill(Qt::blue);
    f.PlanePicture = plane;
    dialog.OkButton->click();
    EXPECT_TRUE(dialog.isVisible()) << "Ok only updates the fields of a dialog shown without waiting";
    EXPECT_FLOAT_EQ(dialog.Glossiness, 35);
    // The plane picture of the last Ok comes back with the next material.
    f.PlanePicture = QImage();
    // The frame's picture was emptied just before, so the blue one can only come from what the
    // dialog kept at Ok.
    dialog.LoadMaterial();
    EXPECT_EQ(f.PlanePicture, plane);
    // Cancel closes and leaves every field as the caller set it.
    dialog.Glossiness = 7;
    // The field's 7 differs from both the last accepted 35 and the 50 in the edit, so a Cancel
    // that wrote either one back would be caught.
    f.GlossinessEdit->WriteValue(50);
    dialog.CancelButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_FLOAT_EQ(dialog.Glossiness, 7);
}

}
