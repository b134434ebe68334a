// The sketch editor driven by mouse and key events on its real widgets.
#include "sketcher/SketchCursor.h"
#include "sketcher/SketchManager.h"
#include "sketcher/ui/OptionsDialog.h"
#include "sketcher/ui/SketchCursors.h"
#include "sketcher/ui/SketchEditor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives a live sketch editor through its real widgets and reads the outcome from the sketch
// behind the canvas. Press picks a tool, then Click feeds it points on the canvas or Type feeds it
// values through the palette's edits; the tests then check curve and node counts, the sketch
// cursor, the options and the collected messages. The steps of a test build on one another, so the
// counts are running totals and the order of clicks matters. GoogleTest makes a new fixture for
// each test, so no drawing or option carries over from one to the next.
class SketchEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests click at fixed canvas positions, up to 560 across and 400 down, so the window
        // has to be large enough for the canvas to contain them.
        editor.resize(1000, 640);
        editor.show();
        editor.Palette()->MessageHandler = [this](const QString &t) { messages << t; };
        canvas = editor.Canvas();
    }
    // The click goes through the button itself, so a disabled button ignores it just as it would
    // for a user.
    void Press(const char *button) { QTest::mouseClick(editor.Palette()->Button(QString::fromLatin1(button)), Qt::LeftButton); }
    void Click(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        // mouseClick sends only a press and a release. The move comes first so that the canvas has
        // tracked the pointer to this point, with its snapping, before the button goes down.
        QTest::mouseMove(canvas, QPoint(x, y));
        QTest::mouseClick(canvas, b, {}, QPoint(x, y));
    }
    // setText replaces the whole text, and only Return submits it. With enter false the value just
    // waits in its edit, which lets a test fill x, then fill y and submit both with one Return.
    void Type(const char *edit, const char *text, bool enter = true)
    {
        QLineEdit *e = editor.Palette()->Edit(QString::fromLatin1(edit));
        e->setText(QString::fromUtf8(text));
        if (enter)
            QTest::keyClick(e, Qt::Key_Return);
    }
    int Curves() const { return canvas->Sketch()->MainGraph()->FCurves->Count; }
    int Nodes() const { return canvas->Sketch()->MainGraph()->FNodes->Count; }
    void Shot(const char *name)
    {
        // Pictures are written only when NK3D_SHOTS names a folder; unset, it reads as empty and
        // nothing is grabbed. The result of save is not checked, so a failed write does not fail
        // the test.
        const QString dir = qEnvironmentVariable("NK3D_SHOTS");
        if (!dir.isEmpty())
            editor.grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
    }

    TSketchEditor editor;
    // Belongs to the editor; the fixture only borrows it, and it is set in SetUp.
    TSketchCanvas *canvas = nullptr;
    QStringList messages;
};

TEST_F(SketchEditorTest, DrawShapesEditAndUndo)
{
    Press("sbPolygonCreation");
    Click(40, 40);
    Click(240, 160);
    // Two opposite corners make a rectangle of four separate curves, the base for the totals
    // below: circle 5, Bezier curve 6, arc 7.
    EXPECT_EQ(Curves(), 4);

    Press("sbCircleCreation");
    Click(400, 120);
    Click(460, 120);
    Click(460, 120, Qt::RightButton);
    EXPECT_EQ(Curves(), 5);

    Press("sbBezierCurveCreation");
    Click(40, 300);
    Click(300, 300);
    Click(120, 220);
    Click(220, 380);
    Click(0, 0, Qt::RightButton);
    EXPECT_EQ(Curves(), 6);

    Press("sbArcCreation");
    Click(360, 300);
    Click(560, 300);
    Click(460, 220);
    Click(0, 0, Qt::RightButton);
    EXPECT_EQ(Curves(), 7);

    // A corner of the rectangle chamfered with R typed into the palette.
    Press("sbFaskaCreation");
    // No Return here: the value stays in the edit and is used when the next click picks the corner
    // at (240, 160).
    Type("eFaskaParameter1", "20", false);
    Click(240, 160);
    // The two sides at the corner remain and the chamfer is one curve more: 7 + 1 = 8.
    EXPECT_EQ(Curves(), 8);
    EXPECT_TRUE(editor.Palette()->Button(QStringLiteral("sbUndo"))->isEnabled());
    Shot("sketch-chamfered");

    // "Отменить" takes the chamfer back.
    Press("sbUndo");
    EXPECT_EQ(Curves(), 7);
    // Undo goes back one step only, so using it leaves the button disabled although seven curves
    // are still there.
    EXPECT_FALSE(editor.Palette()->Button(QStringLiteral("sbUndo"))->isEnabled());
    Shot("sketch-undone");
}

TEST_F(SketchEditorTest, TypedValuesAndRefusedText)
{
    Press("sbSegmentCreation");
    EXPECT_EQ(editor.Palette()->CurrentPanel(), "ipSegmentCreation");
    Type("eSegmentCreation_x1", "100", false);
    Type("eSegmentCreation_y1", "50");
    Type("eSegmentCreation_x2", "300", false);
    // The refused y2 must not lose what came before: the start point stays entered and x2 keeps
    // 300, so retyping y2 alone at the end completes the segment.
    Type("eSegmentCreation_y2", "abc");
    // The whole list is compared, so this also proves that the valid start point raised no
    // message.
    EXPECT_EQ(messages, QStringList{"Неправильный параметр"});
    EXPECT_EQ(Curves(), 0);
    Type("eSegmentCreation_y2", "50");
    EXPECT_EQ(Curves(), 1);
}

TEST_F(SketchEditorTest, NodeMenuDeletesThroughItsAction)
{
    Press("sbPolygonCreation");
    Click(40, 40);
    Click(240, 160);
    Click(240, 160, Qt::RightButton);
    auto *menu = editor.Palette()->findChild<QMenu *>(QStringLiteral("SketchNodePopup"));
    ASSERT_NE(menu, nullptr);
    QAction *remove = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == "Удалить")
            remove = a;
    ASSERT_NE(remove, nullptr);
    // The action is triggered directly, with no click on the popup. It works on the node under the
    // last right click, the corner at (240, 160).
    remove->trigger();
    EXPECT_EQ(Nodes(), 3);
    // The two sides that met at the corner go with it: 4 - 2 = 2 curves, and 4 - 1 = 3 nodes.
    EXPECT_EQ(Curves(), 2);
}

TEST_F(SketchEditorTest, CurveMenuAddsANodeAndMakesACurve)
{
    Press("sbSegmentCreation");
    Click(100, 100);
    Click(300, 100);
    Click(0, 0, Qt::RightButton);
    ASSERT_EQ(Curves(), 1);
    // ASSERT_NE returns from the enclosing function, here the lambda, so a missing menu records a
    // failure but the test goes on to its next step.
    auto trigger = [this](const char *menuName, const char *item) {
        auto *menu = editor.Palette()->findChild<QMenu *>(QString::fromLatin1(menuName));
        ASSERT_NE(menu, nullptr);
        for (QAction *a : menu->actions())
            if (a->text() == QString::fromUtf8(item)) {
                EXPECT_TRUE(a->isEnabled()) << item;
                a->trigger();
                // Triggering an action from code does not dismiss its menu, so the popup is closed
                // by hand before the next click on the canvas.
                menu->close();
                return;
            }
        // Reached only when no action carries the wanted text.
        ADD_FAILURE() << item;
    };
    // "Добавить точку" switches to the add-node tool; a click splits the segment there.
    Click(200, 101, Qt::RightButton);
    trigger("SketchCurvePopup", "Добавить точку");
    Click(150, 101);
    EXPECT_EQ(Curves(), 2);
    EXPECT_EQ(Nodes(), 3);
    // The first half becomes a Bezier curve with handles.
    Click(125, 100, Qt::RightButton);
    trigger("SketchCurvePopup", "Преобразовать в кривую");
    int bent = 0;
    // A segment is also of kind 1, a Bezier curve that is straight, so the kind alone does not
    // tell the halves apart. The kind is tested first because the cast is valid only for that
    // kind.
    canvas->Sketch()->MainGraph()->FCurves->ForEach(
        [&](TSketchCurve *c) { bent += c->GetKind() == 1 && !static_cast<TSketchBezierCurve *>(c)->Data().IsStraight(); });
    // Only the half from 100 to 150, clicked at 125, is bent; the half from 150 to 300 stays
    // straight.
    EXPECT_EQ(bent, 1);
}

// Every edit of the tools' panels has its label (the selection's seven among them), every panel
// with a title shows it.
TEST_F(SketchEditorTest, EveryEditHasItsLabelAndEveryPanelItsTitle)
{
    TSketchPaletteWidget *palette = editor.Palette();
    QHash<QLineEdit *, QString> labels;
    for (QLabel *l : palette->findChildren<QLabel *>())
        if (auto *e = qobject_cast<QLineEdit *>(l->buddy()))
            labels[e] = l->text();
    int edits = 0;
    for (QLineEdit *e : palette->findChildren<QLineEdit *>()) {
        // findChildren goes through all levels and also finds edits outside the panels. Only an
        // edit that the palette returns under its own name counts.
        if (palette->Edit(e->objectName()) != e)
            continue;  // not a panel's (the options dialog's, say)
        ++edits;
        // An edit with no buddy label yields an empty string from the hash, so a missing label
        // fails just like a blank one.
        EXPECT_FALSE(labels.value(e).trimmed().isEmpty()) << e->objectName().toStdString();
    }
    // Guards against a pass on nothing, should the lookup above skip the edits.
    EXPECT_GT(edits, 80);
    const struct {
        const char *edit, *label;
    } selection[] = {{"eSelWidth", "ширина"}, {"eSelHeight", "высота"}, {"eSelAngle", "угол поворота"}, {"eSeldx", "dx"},
                     {"eSeldy", "dy"},        {"eSelCx", "x"},           {"eSelCy", "y"}};
    for (const auto &c : selection)
        EXPECT_EQ(labels.value(palette->Edit(QString::fromLatin1(c.edit))), QString::fromUtf8(c.label)) << c.edit;
    const struct {
        const char *panel, *title;
    } titles[] = {{"ipSelection", "Работа с объектами"},       {"ipCircleCreation", "Создание окружности"},
                  {"ipBezierCurveCreation", "Создание кривой"}, {"ipRectFaskaCreation", "Прямоугольник с фаской"},
                  {"ipPointCreation", "Создание точки"},        {"ipFaskaCreation", "Фаска"}};
    for (const auto &c : titles) {
        auto *page = palette->findChild<QWidget *>(QString::fromLatin1(c.panel));
        ASSERT_TRUE(page) << c.panel;
        // Searched from the page, since the panels' titles share one object name.
        auto *title = page->findChild<QLabel *>(QStringLiteral("title"));
        ASSERT_TRUE(title) << c.panel;
        EXPECT_EQ(title->text(), QString::fromUtf8(c.title));
    }
    // The chamfered rectangle shows its own panel with its kinds and R.
    Press("sbRectFaskaCreation");
    EXPECT_EQ(palette->CurrentPanel(), "ipRectFaskaCreation");
    auto *faska = palette->findChild<QWidget *>(QStringLiteral("ipRectFaskaCreation"));
    // Finding the edit by name would succeed wherever it sat in the palette; the ancestor check
    // proves it is on this panel.
    EXPECT_TRUE(faska->isAncestorOf(palette->Edit(QStringLiteral("eFaskaParameter2"))));
    EXPECT_TRUE(faska->isAncestorOf(palette->Button(QStringLiteral("sbFaskaArcInner2"))));
}

// The snap toggles start as the program starts them and write the sketch cursor's snaps: with
// the crossings toggled on the cursor catches the crossing of two segments.
TEST_F(SketchEditorTest, SnapTogglesWriteTheCursorAndCatchACrossing)
{
    TSketchPaletteWidget *palette = editor.Palette();
    for (const char *on : {"BindCurve", "BindMiddle", "BindNode", "BindHor"})
        EXPECT_TRUE(palette->IsDown(QString::fromLatin1(on))) << on;
    EXPECT_FALSE(palette->IsDown(QStringLiteral("BindCross")));
    Press("sbSegmentCreation");
    Click(100, 100);
    Click(400, 400);
    Click(0, 0, Qt::RightButton);
    Click(100, 300);
    Click(400, 0);
    Click(0, 0, Qt::RightButton);
    ASSERT_EQ(Curves(), 2);
    TSketchCursor *cursor = canvas->Sketch()->Cursor();
    // The segments lie on y = x and y = 400 - x, so they cross at (200, 200). The pointer is 3 and
    // 2 pixels away, yet no crossing is reported while the toggle is up.
    QTest::mouseMove(canvas, QPoint(203, 202));
    EXPECT_FALSE(cursor->FCross);
    Press("BindCross");
    EXPECT_TRUE(cursor->FBindCross);
    // The toggle sets the flag at once, but the catch is worked out as the pointer moves, so the
    // mouse goes to a new position.
    QTest::mouseMove(canvas, QPoint(204, 202));
    EXPECT_TRUE(cursor->FCross);
    // The tolerance is far below a pixel: the cursor must hold the computed crossing, not the
    // mouse position (204, 202).
    EXPECT_NEAR(cursor->GetPoint().x, 200, 1e-9);
    EXPECT_NEAR(cursor->GetPoint().y, 200, 1e-9);
    Press("BindCurve");
    EXPECT_FALSE(cursor->FBindCurve);
    Press("BindMiddle");
    EXPECT_FALSE(cursor->FBindMiddle);
}

// Each of the eighteen cursor shapes has a picture of its own; the canvas shows the tool's.
TEST_F(SketchEditorTest, EveryCursorShapeHasItsOwnPicture)
{
    QSet<QByteArray> pictures;
    for (int id = crSketchArrow; id <= crSketchRotating; ++id) {
        const QCursor c = SketchCursorShape(id);
        ASSERT_EQ(c.shape(), Qt::BitmapCursor) << id;
        // One common format makes equal pictures equal byte for byte. At four bytes a pixel the
        // rows have no padding that could differ.
        const QImage image = c.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        pictures.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    // Equal pictures collapse into one entry of the set, so 18 entries mean that no two shapes
    // look alike.
    EXPECT_EQ(pictures.size(), 18);
    Press("sbSegmentCreation");
    QTest::mouseMove(canvas, QPoint(50, 50));
    EXPECT_EQ(canvas->ControlCursor(), crSketchArrow);
    EXPECT_EQ(canvas->cursor().shape(), Qt::BitmapCursor);
}

// Enter in the ellipse's read-only x3 or y3 takes the centre from x0 and y0.
TEST_F(SketchEditorTest, EnterInTheEllipsesX3TakesTheCentre)
{
    Press("sbEllipseCreation");
    ASSERT_EQ(editor.Palette()->CurrentPanel(), "ipEllipseCreation");
    EXPECT_TRUE(editor.Palette()->Edit(QStringLiteral("eEllipseCreation_x3"))->isReadOnly());
    Type("eEllipseCreation_x0", "100", false);
    Type("eEllipseCreation_y0", "80", false);
    // Return is sent without Type, which would overwrite the text of the read-only edit.
    QTest::keyClick(editor.Palette()->Edit(QStringLiteral("eEllipseCreation_x3")), Qt::Key_Return);
    // Must hold before the next line, which dereferences the list's current node.
    ASSERT_EQ(Nodes(), 1);
    EXPECT_EQ(canvas->Sketch()->MainGraph()->FNodes->Cur()->GetPoint(), TSketchVector(100, 80));
}

TEST_F(SketchEditorTest, OptionsDialogChecksEveryNumber)
{
    TSketchOptionsDialog *dialog = editor.Palette()->OptionsDialog();
    struct Case {
        const char *edit, *text;
        bool accepted;
    };
    // Values on a limit and just past it: 10 passes and 11 does not, 7 fails and 8 passes. A
    // decimal comma and an empty text are refused too.
    const Case cases[] = {
        {"eNodeStickingRange", "10", true}, {"eNodeStickingRange", "11", false}, {"eNodeSize", "0", true},
        {"eArcDrawingDivision", "7", false}, {"eArcDrawingDivision", "8", true}, {"eBezierCurveDrawingDivision", "5", true},
        {"eLineStickingRange", "3,5", false}, {"eEllipseMaking3DDivision", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.edit) + "=" + c.text);
        // Taken anew for each case, because accepted values stay in the sketch for the cases after
        // it.
        const TSketchOptions before = canvas->Sketch()->Options();
        Press("sbOptions");
        ASSERT_TRUE(dialog->isVisible());
        dialog->Edit(QString::fromLatin1(c.edit))->setText(QString::fromUtf8(c.text));
        QTest::mouseClick(dialog->Button(QStringLiteral("bnOK")), Qt::LeftButton);
        // OK closes the dialog only if the number is accepted; otherwise it stays open for
        // correction.
        EXPECT_EQ(dialog->isVisible(), !c.accepted);
        if (c.accepted) {
            for (const TSketchOptionRange &r : SketchOptionRanges)
                if (qstrcmp(r.control, c.edit) == 0) {
                    EXPECT_EQ(QString::number(canvas->Sketch()->Options().*r.field), QString::fromUtf8(c.text));
                }
        } else {
            EXPECT_EQ(canvas->Sketch()->Options(), before);
            // Closes the dialog left open by the refusal, so that the next case starts by opening
            // it again.
            QTest::mouseClick(dialog->Button(QStringLiteral("bnCancel")), Qt::LeftButton);
            EXPECT_FALSE(dialog->isVisible());
        }
    }
}

TEST_F(SketchEditorTest, OptionsStandardCancelAndContinuousEntry)
{
    TSketchOptionsDialog *dialog = editor.Palette()->OptionsDialog();
    Press("sbOptions");
    dialog->Edit(QStringLiteral("eNodeSize"))->setText(QStringLiteral("4"));
    dialog->Check(QStringLiteral("cbArcCreationRadiusSticking"))->setChecked(true);
    QTest::mouseClick(dialog->Button(QStringLiteral("bnOK")), Qt::LeftButton);
    EXPECT_EQ(canvas->Sketch()->Options().FNodeSize, 4);
    EXPECT_EQ(canvas->Sketch()->Options().FArcCreationRadiusSticking, 1);

    // "Стандарт" then "Отмена" changes nothing.
    Press("sbOptions");
    EXPECT_EQ(dialog->Edit(QStringLiteral("eNodeSize"))->text(), "4");
    QTest::mouseClick(dialog->Button(QStringLiteral("bnStandard")), Qt::LeftButton);
    // The standard value 2 appears in the edit only; the sketch still holds 4, as the checks after
    // Cancel show.
    EXPECT_EQ(dialog->Edit(QStringLiteral("eNodeSize"))->text(), "2");
    QTest::mouseClick(dialog->Button(QStringLiteral("bnCancel")), Qt::LeftButton);
    EXPECT_EQ(dialog->CurrentBlock().FNodeSize, 4);
    EXPECT_EQ(canvas->Sketch()->Options().FNodeSize, 4);

    // Continuous entry switched off in the palette is on again after "OK".
    Press("sbContCurvesEnter");
    EXPECT_EQ(canvas->Sketch()->Options().FContinuous, 0);
    Press("sbOptions");
    QTest::mouseClick(dialog->Button(QStringLiteral("bnOK")), Qt::LeftButton);
    EXPECT_EQ(canvas->Sketch()->Options().FContinuous, 1);
    EXPECT_TRUE(editor.Palette()->IsDown(QStringLiteral("sbContCurvesEnter")));
}

} // namespace
