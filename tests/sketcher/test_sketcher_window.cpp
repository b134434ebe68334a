// The curve editor inside the real main window: opened by its button, shapes drawn by mouse,
// a corner chamfered and taken back, the window's picture saved for a look.
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "sketcher/SketchManager.h"
#include "sketcher/ui/SketchEditor.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(SketcherWindow, CurveEditorPageDrawsAndTakesBack)
{
    TSDIAppForm form;
    form.SafePromptHook = [] { return TSDIAppForm::SafeNo; };
    form.resize(1400, 900);
    form.show();
    QApplication::processEvents();
    auto *open = form.findChild<QAction *>(QStringLiteral("mmaSketcher"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    QApplication::processEvents();
    auto *editor = dynamic_cast<TSketchEditor *>(form.findChild<QWidget *>(QStringLiteral("tcSketcher")));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    editor->Palette()->MessageHandler = [](const QString &) {};
    TSketchCanvas *canvas = editor->Canvas();
    auto press = [&](const char *b) { QTest::mouseClick(editor->Palette()->Button(QString::fromLatin1(b)), Qt::LeftButton); };
    auto click = [&](int x, int y, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseMove(canvas, QPoint(x, y));
        QTest::mouseClick(canvas, b, {}, QPoint(x, y));
    };
    press("sbRectangleCreation");
    click(20, 20);
    click(160, 110);
    press("sbCircleCreation");
    click(230, 70);
    click(270, 70);
    click(0, 0, Qt::RightButton);
    press("sbBezierCreation");
    click(20, 200);
    click(200, 200);
    click(70, 150);
    click(150, 250);
    click(0, 0, Qt::RightButton);
    press("sbArcCreation");
    click(40, 320);
    click(200, 320);
    click(120, 270);
    click(0, 0, Qt::RightButton);
    TSketch *sketch = canvas->Sketch();
    EXPECT_EQ(sketch->MainGraph()->FCurves->Count, 7);
    press("sbFaskaCreation");
    editor->Palette()->Edit(QStringLiteral("eFaskaParameter1"))->setText(QStringLiteral("15"));
    click(160, 110);
    EXPECT_EQ(sketch->MainGraph()->FCurves->Count, 8);
    QApplication::processEvents();
    const QString shots = qEnvironmentVariable("NK3D_SHOTS");
    if (!shots.isEmpty())
        form.grab().save(shots + QStringLiteral("/window-sketcher.png"));
    press("sbUndo");
    EXPECT_EQ(sketch->MainGraph()->FCurves->Count, 7);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    PrepareOpenGLViews();
    QApplication application(argc, argv);
    UndoRedo::CreateUndoStack(100);
    QTemporaryDir root;
    Paths::SetProgramFolder(root.path());
    return RUN_ALL_TESTS();
}
