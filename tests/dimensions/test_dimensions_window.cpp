// Dimensions in the real main window: "Размеры", "Одиночный размер", three clicks on the
// corners of a 600 mm box in a front view draw "600"; the dimension is saved, opened again,
// follows the box when it moves and comes back with undo; Delete removes it.
#include "TestPaths.h"
#include "dimensions/PaintMarker.h"
#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeNote.h"
#include "dimensions/SizeRadial.h"
#include "dimensions/SizeShading.h"
#include "dimensions/ui/FrameMechanic.h"
#include "dimensions/ui/SettingsDialog.h"
#include "framework/Paths.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "files3ds/Writer3DS.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureTree.h"
#include "scene/ModelParts.h"
#include "walls/WallList.h"
#include "walls/ui/RoomsMode.h"
#include "DisplayTestMain.h"
#include "SceneTestUtil.h"
#include "MainWindowTest.h"

#include <QMenu>
#include "ScenePoints.h"
#include "BoardMeshes.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace test_dimensions_window {

// Drives the whole main window through synthetic events. GoogleTest builds a fresh fixture for
// each test, so window, folder and caught messages are not shared between them. The helpers find
// tree, toolbar and commands through the window at the moment of the call; pointers kept by a
// test, such as a dimension item, last only as long as the project or window they came from.
class DimensionsWindow : public TMainWindowTest {
protected:
    // The files are in place and the messages caught before the window opens. A failed ASSERT in
    // SetUp makes GoogleTest skip the test body, so the tests can use the window without checking
    // it.
    void SetUp() override
    {
        CatchMessages();
        ASSERT_TRUE(QFile::copy(TestPaths::Source("tests/mainwindow/data/two_boxes.prj"), dir.filePath(QStringLiteral("two_boxes.prj"))));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("models")));
        Save3DS(*MakeBoxObject(1, 0, 0, 0), dir.filePath(QStringLiteral("models/box.3ds")));
        OpenWindow(QSize(1000, 700));
    }
    CFurnitureTree &Tree() { return *form->FurnitureTree(); }
    CMyD3DApp &App() { return *form->D3DApp(); }
    // Looked up on every call instead of being kept, so it still gives the right base after a test
    // closes the window and opens another, as the settings test does. It dereferences the found
    // toolbar directly and so needs an open window.
    Dimensions::TSizeBaze &Baze() { return *form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"))->Baze(); }
    // Gives null when no action has that object name, so the names passed here must follow those
    // the window sets.
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // One view over the panel, looking at the boxes from the front.
    void LookFromFront()
    {
        // The layout's pending events are handled before the camera is set and the view rendered,
        // so later projections use the final view size. The camera stands at x = 0.8, midway
        // between 0.3 and 1.3, the values by which the tests look up the two boxes, and looks
        // along +Z. The front faces are therefore those with the lowest z.
        form->ApplyLayout(1);
        QApplication::processEvents();
        form->ViewCamera(0)->SetViewAndProjection(1, {0.8f, 0.36f, -1.2f}, {0.8f, 0.36f, 0}, {0, 1, 0}, 0.1f, 100);
        App().SelectView(0);
        App().Render();
    }
    // Takes panel pixels. The move comes first so that whatever follows the mouse is already at
    // the point when the press arrives. As in real Qt events, the release reports the left button
    // as its cause but no longer among the buttons held.
    void Click(QPoint p)
    {
        Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    // The lowest front corners of the box nearest x.
    std::pair<D3DVECTOR, D3DVECTOR> BottomCorners(float x)
    {
        // Bounds depend on the nodes' matrices, so these are brought up to date first; the drag
        // test calls this while a box is moving. The first node whose centre lies within 0.4 of x
        // wins. Asked for 0.7, it finds a box centred between 0.3 and 1.1, which covers the
        // dragged box on its way to 0.8 but not the other one near 1.3.
        Tree().ApplyAllMatrices();
        for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext()) {
            D3DVECTOR hi, lo;
            GetNodeBounds(n, hi, lo);
            if (std::abs((hi.x + lo.x) / 2 - x) < 0.4f) return {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}};
        }
        return {};
    }
    // While dimensions are being made the base's list also holds the unfinished current item,
    // which is skipped here. The first other item decides the result: null if it is not a linear
    // dimension, even if one follows it. The base keeps ownership, so the pointer has to be
    // fetched again after a project is opened.
    Dimensions::TSizeGabarite *Finished()
    {
        for (const auto &item : Baze().Items())
            if (item.get() != Baze().CurrentItem) return dynamic_cast<Dimensions::TSizeGabarite *>(item.get());
        return nullptr;
    }
};

// The order menu holds its dimension command once, and the command opens the page.
TEST_F(DimensionsWindow, TheOrderMenuHasOneDimensionCommandThatOpensThePage)
{
    QMenu *order = form->findChild<QMenu *>(QStringLiteral("mmaOrder"));
    ASSERT_TRUE(order);
    QList<QAction *> found;
    for (QAction *a : order->actions())
        if (a->text() == QStringLiteral("Нанесение размеров")) found << a;
    // Counting by caption catches a second entry under another object name. The check is an ASSERT
    // because front() on an empty list is undefined.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front()->objectName(), QStringLiteral("mmaMorvaSizing"));
    found.front()->trigger();
    EXPECT_TRUE(Command("BtnRoomSizes")->isChecked());
    EXPECT_TRUE(form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"))->isVisible());
}

// One dimension is carried through its whole life, and the stages depend on each other: the
// pointer taken after reopening is read through the drag, undo and redo, and the final pick works
// only because the last undo has put the box back where the dimension was drawn.
TEST_F(DimensionsWindow, AnOverallDimensionIsDrawnSavedOpenedFollowsTheBoxAndIsDeleted)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    // The models of this old project leave their boxes the name of a service object.
    for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext()) n->GetAbout()->m_Product.name = QStringLiteral("Box");
    LookFromFront();
    EXPECT_FALSE(form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"))->isVisible());
    QAction *sizes = Command("BtnRoomSizes");
    ASSERT_TRUE(sizes);
    sizes->trigger();
    auto *frame = form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(sizes->isChecked());
    EXPECT_TRUE(frame->isVisible());
    // The variants show while linear dimensions are made.
    frame->Button(QStringLiteral("AddLinRazmer"))->click();
    frame->Button(QStringLiteral("btnSingleDimension"))->click();
    const auto [left, right] = BottomCorners(0.3f);
    const QPoint a = ScreenPoint(App(), left), b = ScreenPoint(App(), right);
    // Guards the clicks below: had no box been found, both corners would be the same point and the
    // difference 0. It also keeps the two ends well apart compared with the few pixels by which
    // the clicks miss.
    ASSERT_GT(b.x() - a.x(), 50);
    // A few pixels off the corners: the ends snap onto the box's vertices.
    Click(b + QPoint(3, -2));
    Click(a + QPoint(-2, 3));
    // Screen y grows downwards, so the dimension line goes 40 pixels below the box's bottom edge.
    // The pick at the end of the test clicks this same spot, so the two offsets have to stay
    // equal.
    Click((a + b) / 2 + QPoint(0, 40));
    Dimensions::TSizeGabarite *item = Finished();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ValueText, QStringLiteral("600"));
    EXPECT_EQ(item->BindA->Kind, Dimensions::TBindPoint::Vertex);
    EXPECT_EQ(item->BindB->Kind, Dimensions::TBindPoint::Vertex);
    const QImage shot = RenderedViews();
    shot.save(dir.filePath(QStringLiteral("drawn.png")));
    // NK3D_SHOTS names a folder in which to keep the pictures for viewing. The result of the
    // saving is not checked, so a missing folder does not fail the test.
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) shot.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/dimension.png"));

    // Saved and opened again.
    const QString file = dir.filePath(QStringLiteral("sizes.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    // The test of an unknown record version expects this very word among the messages when the
    // dimensions cannot be read, so an empty filter here means the record was read without
    // complaint.
    EXPECT_TRUE(messages.filter(QStringLiteral("размеры")).isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    item = Finished();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ValueText, QStringLiteral("600"));
    EXPECT_EQ(item->BindA->Kind, Dimensions::TBindPoint::Vertex);
    // The right corner was clicked first, and it is B that holds it: A is the left end and B the
    // right one, before saving and after opening.
    EXPECT_NEAR(item->A.x, left.x, 1e-4);
    EXPECT_NEAR(item->B.x, right.x, 1e-4);

    // The box moved in the objects mode: the dimension follows; undo brings both back.
    LookFromFront();
    // The command toggles the page, so it has to be down already for the trigger to close it.
    ASSERT_TRUE(sizes->isChecked());
    sizes->trigger(); // the page closes
    ASSERT_FALSE(frame->isVisible());
    // The states these tests meet are 0 with nothing in hand, 1 while items are made, 2 while they
    // are edited and 3 while a text is typed into. Closing the page has to end up at 0.
    EXPECT_EQ(Dimensions::GetSizeState(), 0);
    QAction *objects = Command("BtnObjects");
    // If the objects mode is already on, the first trigger switches it off, so the second one
    // enters it in either case.
    if (objects->isChecked()) objects->trigger();
    objects->trigger();
    ASSERT_EQ(GetMouseMode(), 5);
    const QPoint centre = ScreenPoint(App(), {0.3f, 0.36f, 0});
    // This click selects the box; the drag begins with a second press at the same point.
    Click(centre);
    ASSERT_EQ(Tree().Selection().size(), 1u);
    Send(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    const QPoint to = ScreenPoint(App(), {0.8f, 0.36f, 0});
    // Five steps with the button held: for a way of 100 pixels the mouse stops at 20, 40, 60, 80
    // and 100. The last step is exactly the release point, so the release itself adds no movement.
    for (int i = 1; i <= 5; ++i) Send(QEvent::MouseMove, centre + (to - centre) * i / 5, Qt::NoButton, Qt::LeftButton);
    // (While dragged the view is drawn from its saved picture; a snap waits for the release, so
    // the dimension follows the box where it is drawn now.)
    const float whileDragged = item->A.x;
    // Read before the release, together with the dimension's end, because a snap on release may
    // shift the box. The two readings are compared with each other further down and not with the
    // final place.
    const float boxWhileDragged = BottomCorners(0.7f).first.x;
    Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    App().Render();
    const float moved = BottomCorners(0.7f).first.x;
    // The box's centre is dragged from 0.3 to 0.8, so its left corner goes from about 0 to about
    // 0.5. The limit of 0.2 leaves room for a snap and still shows that the box really moved; a
    // box that was not found would give 0.
    ASSERT_GT(moved, 0.2f);
    EXPECT_NEAR(item->A.x, moved, 1e-4);
    EXPECT_NEAR(whileDragged, boxWhileDragged, 1e-4);
    EXPECT_EQ(item->ValueText, QStringLiteral("600"));
    Command("mmaUndo")->trigger();
    // The end is read after a render here and after the redo, so the check is on the dimension as
    // it is drawn, not on its state straight after the command.
    App().Render();
    EXPECT_NEAR(item->A.x, left.x, 1e-4);
    Command("mmaRedo")->trigger();
    App().Render();
    EXPECT_NEAR(item->A.x, moved, 1e-4);
    // Leaves the box at its first place, which makes the screen points a and b, computed before
    // the drag, valid again for the pick below.
    Command("mmaUndo")->trigger();
    App().Render();

    // Picked in the editing mode, then Delete removes it.
    Command("BtnRoomSizes")->trigger();
    ASSERT_TRUE(frame->isVisible());
    frame->Button(QStringLiteral("RedaktRazmer"))->click();
    EXPECT_EQ(Dimensions::GetSizeState(), 2);
    App().Render();
    Click((a + b) / 2 + QPoint(0, 40));
    ASSERT_EQ(Baze().CurrentItem, item);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form->DrawPanel(), &del);
    EXPECT_TRUE(Baze().Items().empty());
    // Both boxes are still there: Delete went to the picked dimension and not to the model.
    EXPECT_EQ(Tree().Count(), 2);
}

// The label's text is the measured value, and typing at its start must add to it without replacing
// it. The reference to the text is good until the project is opened again, after which the item is
// looked up anew.
TEST_F(DimensionsWindow, ALabelIsTypedIntoWithADoubleClickAndKeepsItsTextThroughSaveAndOpen)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext()) n->GetAbout()->m_Product.name = QStringLiteral("Box");
    LookFromFront();
    Command("BtnRoomSizes")->trigger();
    auto *frame = form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"));
    // The variants show while linear dimensions are made.
    frame->Button(QStringLiteral("AddLinRazmer"))->click();
    frame->Button(QStringLiteral("btnSingleDimension"))->click();
    const auto [left, right] = BottomCorners(0.3f);
    const QPoint a = ScreenPoint(App(), left), b = ScreenPoint(App(), right);
    Click(b + QPoint(3, -2));
    Click(a + QPoint(-2, 3));
    Click((a + b) / 2 + QPoint(0, 40));
    Dimensions::TSizeGabarite *item = Finished();
    ASSERT_TRUE(item);
    ASSERT_EQ(item->ValueText, QStringLiteral("600"));
    frame->Button(QStringLiteral("RedaktRazmer"))->click();
    // The label's quad and caret positions come from laying it out, which happens during drawing,
    // so a render has to precede their use.
    App().Render();
    Dimensions::TText3D &text = *item->Texts.front();
    ASSERT_TRUE(text.LaidOut);
    const RECT r = App().Views[0].Rect;
    // The label's first character, in the panel.
    const QPointF first = text.TextQuad[0] + (text.TextQuad[1] - text.TextQuad[0]) * 0.5 + QPointF(1, 0);
    // The quad is in the view's own pixels while the events go to the panel, hence the shift by
    // the view's corner. The point lies halfway along the label's starting edge and one pixel
    // inside, so it falls on the first character and the caret is expected at 0.
    const QPoint at(int(first.x()) + r.left, int(first.y()) + r.top);
    Click(at);
    EXPECT_TRUE(text.Selected);
    // Qt reports a double click as press, release, double click, release. The single click above
    // supplies the first pair, and these two lines the second.
    Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(text.Editing);
    EXPECT_EQ(Dimensions::GetSizeState(), 3);
    EXPECT_EQ(text.Caret, 0);
    // The caret has to move past each typed character: were it to stay at 0, the result would be
    // "=L600" instead of "L=600".
    for (const auto &[key, typed] : {std::pair{Qt::Key_L, QStringLiteral("L")}, std::pair{Qt::Key_Equal, QStringLiteral("=")}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(form->DrawPanel(), &press);
    }
    EXPECT_EQ(text.Text(), QStringLiteral("L=600"));
    App().Render();
    QApplication::processEvents();
    // The caret blinks over the view's last picture: black, then white, and no render between.
    ASSERT_TRUE(text.Marker);
    // Marker->Execute() is called directly, so the test does not wait for the blinking to happen
    // by itself. The counter, read before and after, shows that both phases were drawn without
    // rendering the scene again.
    const uint64_t renders = App().RendersDone;
    QRgb phases[2] = {};
    for (QRgb &phase : phases) {
        text.Marker->Execute();
        const QImage view = ViewWidget()->grabFramebuffer();
        // Sampled two pixels above CaretY, a point the caret's line has to cover in both phases.
        // Which colour comes first is not checked, just that the two differ and are pure black and
        // pure white.
        phase = view.pixel(text.CaretX, text.CaretY - 2);
    }
    EXPECT_EQ(App().RendersDone, renders);
    EXPECT_NE(phases[0], phases[1]);
    for (const QRgb phase : phases) EXPECT_TRUE(phase == qRgb(0, 0, 0) || phase == qRgb(255, 255, 255)) << std::hex << phase;
    const QImage shot = RenderedViews();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) shot.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/typed.png"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(form->DrawPanel(), &enter);
    EXPECT_FALSE(text.Editing);
    // Enter finishes the typing and goes back to the mode it was started from: editing here, but
    // making in the test of the free text, which expects 1.
    EXPECT_EQ(Dimensions::GetSizeState(), 2);

    const QString file = dir.filePath(QStringLiteral("typed.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    item = Finished();
    ASSERT_TRUE(item);
    App().Render();
    EXPECT_EQ(item->Texts.front()->Text(), QStringLiteral("L=600"));
}

// Places two kinds of item, then copies one of them. The list keeps the order of making, so from
// here on index 0 is the callout, 1 the free text and 2 the pasted callout.
TEST_F(DimensionsWindow, ACalloutAndAFreeTextArePlacedTypedSavedAndOpened)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext()) n->GetAbout()->m_Product.name = QStringLiteral("Box");
    LookFromFront();
    Command("BtnRoomSizes")->trigger();
    auto *frame = form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"));
    // A callout from the box's corner, its knee down and to the right.
    frame->Button(QStringLiteral("AddNote"))->click();
    EXPECT_TRUE(frame->findChild<QWidget *>(QStringLiteral("NoteSize"))->isVisible());
    QApplication::processEvents();
    App().Render();
    const auto [left, right] = BottomCorners(0.3f);
    const QPoint a = ScreenPoint(App(), left), b = ScreenPoint(App(), right);
    Click(b + QPoint(2, -1));
    // The knee is 60 pixels right of and below the corner. The pick further down clicks at (30,
    // 30), halfway along this leader.
    Click(b + QPoint(60, 60));
    // A free text below the boxes, typed at once.
    frame->Button(QStringLiteral("AddText"))->click();
    Click((a + b) / 2 + QPoint(0, 80));
    EXPECT_EQ(Dimensions::GetSizeState(), 3);
    // The key codes are Latin while the events carry Cyrillic text. The expected "Фа" shows that
    // the text of the event is inserted, not a letter worked out from its key.
    for (const auto &[key, typed] : {std::pair{Qt::Key_F, QStringLiteral("Ф")}, std::pair{Qt::Key_A, QStringLiteral("а")}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(form->DrawPanel(), &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(form->DrawPanel(), &enter);
    EXPECT_EQ(Dimensions::GetSizeState(), 1);
    App().Render();
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS"))
        GrabWithViews(form.get()).save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/callout.png"));
    // Lists the items' styles as digits in list order, for example "23" for a callout followed by
    // a text. In state 1 the current item is still being made and is left out; in the other states
    // it is a finished item that happens to be picked, so it counts.
    const auto styles = [this] {
        QString s;
        for (const auto &item : Baze().Items())
            if (item.get() != Baze().CurrentItem || Dimensions::GetSizeState() != 1) s += QString::number(item->Style);
        return s;
    };
    EXPECT_EQ(styles(), QStringLiteral("23"));
    auto *callout = dynamic_cast<Dimensions::TSizeNote *>(Baze().Items()[0].get());
    ASSERT_TRUE(callout);
    EXPECT_EQ(callout->LeaderBind->Kind, Dimensions::TBindPoint::Vertex);

    // Picked, copied with Ctrl+C and pasted with Ctrl+V on the other box: a third item there.
    frame->Button(QStringLiteral("RedaktRazmer"))->click();
    App().Render();
    Click(b + QPoint(30, 30));
    ASSERT_EQ(Baze().CurrentItem, callout);
    const auto key = [this](Qt::Key k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
        QApplication::sendEvent(form->DrawPanel(), &press);
    };
    auto *kept = new QMimeData;
    kept->setText(QStringLiteral("kept"));
    // The clipboard takes ownership of the data, so the test must not delete it. The text is put
    // there first to see that copying adds its formats beside it.
    QApplication::clipboard()->setMimeData(kept);
    key(Qt::Key_C);
    // The callout's record and its length; the other formats stay.
    const QMimeData *clip = QApplication::clipboard()->mimeData();
    EXPECT_EQ(clip->text(), QStringLiteral("kept"));
    const QByteArray copied = clip->data(Dimensions::TFrameMechanic::ClipboardFormat);
    ASSERT_FALSE(copied.isEmpty());
    EXPECT_EQ(copied[0], char(2));
    // Held in a variable because its four bytes are compared as they lie in memory with the
    // contents of the second format.
    const int32_t length = int32_t(copied.size());
    EXPECT_EQ(clip->data(Dimensions::TFrameMechanic::ClipboardSizeFormat), QByteArray(reinterpret_cast<const char *>(&length), 4));
    const QPoint other = ScreenPoint(App(), BottomCorners(1.3f).second);
    // Moving without a click is enough: the paste puts the callout's end where the mouse is, and
    // one pixel off the corner it binds to the vertex.
    Send(QEvent::MouseMove, other + QPoint(1, -1), Qt::NoButton, Qt::NoButton);
    key(Qt::Key_V);
    ASSERT_EQ(styles(), QStringLiteral("232"));
    auto *pasted = dynamic_cast<Dimensions::TSizeNote *>(Baze().Items()[2].get());
    ASSERT_TRUE(pasted);
    EXPECT_NEAR(pasted->Leader().x, BottomCorners(1.3f).second.x, 1e-4);
    EXPECT_EQ(pasted->LeaderBind->Kind, Dimensions::TBindPoint::Vertex);
    App().Render();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS"))
        GrabWithViews(form.get()).save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/pasted.png"));
    // Changing the pasted callout alone shows that it has a text of its own: after opening it
    // reads "2Выноска" while the first one still reads "Выноска".
    Baze().Items()[2]->Texts[0]->InsertText(QStringLiteral("2"), 0, nullptr);
    Baze().EndEdit();

    const QString file = dir.filePath(QStringLiteral("notes.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    App().Render();
    ASSERT_EQ(styles(), QStringLiteral("232"));
    EXPECT_EQ(Baze().Items()[2]->Texts.front()->Text(), QStringLiteral("2Выноска"));
    EXPECT_EQ(Baze().Items()[1]->Texts.front()->Text(), QStringLiteral("Фа"));
    EXPECT_EQ(Baze().Items()[0]->Texts.front()->Text(), QStringLiteral("Выноска"));
}

// File > Open of a project whose dimension record has a version this program does not know:
// the box tells it, the other parts open, and no dimension is made from the record.
TEST_F(DimensionsWindow, ADimensionRecordOfAnUnknownVersionIsToldInABoxWhenOpened)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    const int nodes = Tree().Count();
    // A single free text is made, so the saved file holds one dimension record to patch.
    Dimensions::TSizeMinimum *text = Baze().CreateSize(3, nullptr);
    ASSERT_TRUE(text);
    const QString file = dir.filePath(QStringLiteral("version.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // The record's marker, its version 0 and its size 21.
    const QByteArray head = QByteArray::fromHex("FFFFFFFF0000000015000000");
    const qsizetype at = bytes.indexOf(head);
    ASSERT_GE(at, 0);
    // The byte pattern must occur just once, or the patch below could land in some other part of
    // the file.
    ASSERT_EQ(bytes.indexOf(head, at + 1), -1);
    for (const uint8_t version : {1, 7}) {
        // The version follows the four marker bytes with its lowest byte first, so changing the
        // byte at offset 4 turns 0 into 1 and, on the second pass, into 7. The rest of the record
        // stays valid, so the version alone is what gets refused.
        bytes[at + 4] = char(version);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing flushes the bytes to disk before the window reads the file; the messages are
        // then cleared so that each version is judged by its own box.
        f.close();
        messages.clear();
        form->OpenProject(file);
        EXPECT_EQ(messages.filter(QStringLiteral(" Версия записи файла не поддерживается.")).size(), 1)
            << int(version) << ": " << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(messages.filter(QStringLiteral("размеры")).isEmpty()) << int(version);
        EXPECT_TRUE(Baze().Items().empty()) << int(version);
        EXPECT_EQ(Tree().Count(), nodes) << int(version);
    }
}

TEST_F(DimensionsWindow, TheSettingsDialogSetsTheStyleAndKeepsItInItsFile)
{
    QAction *options = Command("mmaSizeOptions");
    ASSERT_TRUE(options);
    auto *frame = form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"));
    Dimensions::TFormSettingsSizeBaze *dialog = frame->SettingsDialog();
    // Takes the place of the font choice, so no further dialog waits for a user. Returning true
    // stands for an accepted choice.
    dialog->ChooseFont = [](Dimensions::TLogFontPlus &f) {
        f.SetFaceName(QStringLiteral("Liberation Sans"));
        f.lfHeight = 20;
        return true;
    };
    // Queued before the command is triggered, so that it runs in the dialog's own event loop once
    // the dialog is up. Calls placed after the trigger would come too late to fill it in.
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->findChild<QSpinBox *>(QStringLiteral("edDecimals"))->setValue(1);
        dialog->findChild<QPushButton *>(QStringLiteral("ChangeFont"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("bsOk"))->click();
    });
    options->trigger();
    EXPECT_EQ(Baze().Precision, 1);
    EXPECT_EQ(Baze().DefaultFormat.FaceName(), QStringLiteral("Liberation Sans"));
    // Lengths are in metres and shown in millimetres: 0.0123 m is 12.3 mm, written with the one
    // decimal just set and a decimal comma.
    EXPECT_EQ(Baze().FormatSize(0.0123), QStringLiteral("12,3"));
    // The style file lies in the program's folder and not in the test's own, which is why it is
    // removed at the end: a later window would otherwise start with this style.
    QFile file(Paths::Join(QStringLiteral("SizeBaze.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 84);
    // The precision is stored in the four bytes from 76 on, lowest byte first. The explicit length
    // is needed because a plain string would end at the first zero byte.
    EXPECT_EQ(bytes.mid(76, 4), QByteArray("\1\0\0\0", 4));
    file.close();
    // A new window reads the style back.
    form.reset();
    OpenWindow();
    EXPECT_EQ(Baze().Precision, 1);
    EXPECT_EQ(Baze().DefaultFormat.lfHeight, 20);
    QFile::remove(Paths::Join(QStringLiteral("SizeBaze.dat")));
}

}

// The tests below this function run as well: TEST_F registers them during static initialisation,
// before main is entered.
int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }

namespace test_dimensions_window {

// The angle between the box's bottom and left edges and the bottom edge drawn thick, placed by
// mouse, kept through save and open.
TEST_F(DimensionsWindow, AnAngleAndAnEdgeLineArePlacedOnTheBoxEdgesSavedAndOpened)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    for (CFurnitureNode *n = Tree().GetFirst(); n; n = n->GetNext()) n->GetAbout()->m_Product.name = QStringLiteral("Box");
    LookFromFront();
    Command("BtnRoomSizes")->trigger();
    auto *frame = form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"));
    const auto [left, right] = BottomCorners(0.3f);
    const QPoint a = ScreenPoint(App(), left), b = ScreenPoint(App(), right);
    // A point on the left edge 0.2 m above the lower left corner, used to pick that edge well away
    // from the corner.
    const QPoint up = ScreenPoint(App(), {left.x, left.y + 0.2f, left.z});
    frame->Button(QStringLiteral("AddAngleSize"))->click();
    EXPECT_TRUE(frame->Button(QStringLiteral("AddAngleSize"))->isChecked());
    Click((a + b) / 2 + QPoint(0, 1));
    Click(up + QPoint(1, 0));
    // The third click places the angle 40 pixels right of and above the corner, inside the box, so
    // it is the right angle between the two edges that is measured.
    Click(a + QPoint(40, -40));
    auto *angle = dynamic_cast<Dimensions::TSizeAngle *>(Baze().Items()[0].get());
    ASSERT_TRUE(angle);
    EXPECT_NEAR(double(angle->Angle), M_PI / 2, 1e-4);
    frame->Button(QStringLiteral("AddLine"))->click();
    Click((a + b) / 2 + QPoint(0, 1));
    const QImage shot = RenderedViews();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) shot.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/angle.png"));
    const auto styles = [this] {
        QString s;
        for (const auto &item : Baze().Items())
            if (item.get() != Baze().CurrentItem || Dimensions::GetSizeState() != 1) s += QString::number(item->Style);
        return s;
    };
    ASSERT_EQ(styles(), QStringLiteral("68"));
    EXPECT_EQ(angle->ValueText, QStringLiteral("90"));

    const QString file = dir.filePath(QStringLiteral("marks.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    App().Render();
    ASSERT_EQ(styles(), QStringLiteral("68"));
    angle = dynamic_cast<Dimensions::TSizeAngle *>(Baze().Items()[0].get());
    EXPECT_NEAR(double(angle->Angle), M_PI / 2, 1e-4);
    auto *line = dynamic_cast<Dimensions::TSizeLine *>(Baze().Items()[1].get());
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->Valid);
    // The absolute value is taken because the order of the line's two ends is not part of what is
    // tested.
    EXPECT_NEAR(std::fabs(line->Points[0].x - line->Points[1].x), right.x - left.x, 1e-4);
}

}

namespace test_dimensions_window {

// "Проставить размеры на помещение" on the rooms bar: the walls' overall dimensions in a front
// view, a chain along X through the walls' outline points and one along Y.
TEST_F(DimensionsWindow, TheRoomIsDimensionedAlongTheAxesAcrossTheView)
{
    CWallList &walls = form->Rooms()->List();
    const FPOINT corners[4] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    // The remainder closes the outline: the fourth wall runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i) walls.AddWallSegment(corners[i], corners[(i + 1) % 4]);
    walls.RebuildAll();
    Tree().ApplyAllMatrices();
    CFurnitureNode *node = Tree().FindNodeByKey(walls.wallsNodeKey);
    ASSERT_TRUE(node);
    D3DVECTOR hi, lo;
    GetNodeBounds(node, hi, lo);
    form->ApplyLayout(1);
    QApplication::processEvents();
    form->ViewCamera(0)->SetViewAndProjection(1, {1.5f, 1, -8}, {1.5f, 1, 0}, {0, 1, 0}, 0.1f, 100);
    App().SelectView(0);
    App().Render();
    QAction *command = Command("btnAutoSizeWall");
    ASSERT_TRUE(command);
    auto *bar = form->findChild<QToolBar *>(QStringLiteral("plRoom"));
    ASSERT_TRUE(bar && bar->actions().contains(command));
    command->trigger();
    double widest = 0; // the chain along X, summed
    // The count for Z also takes in any orientation other than 2 and 3, so expecting 0 there means
    // that the command made nothing but dimensions along X and Y.
    int alongX = 0, alongY = 0, alongZ = 0;
    for (const auto &item : Baze().Items()) {
        auto *g = dynamic_cast<Dimensions::TSizeGabarite *>(item.get());
        ASSERT_TRUE(g);
        (g->Orientation == 2 ? alongX : g->Orientation == 3 ? alongY : alongZ) += 1;
        if (g->Orientation == 2) widest += double(g->LengthValue);
    }
    // The walls' faces: wall, room, wall; no overall row in the walls mode.
    EXPECT_EQ(alongX, 3);
    EXPECT_EQ(alongY, 1);
    EXPECT_EQ(alongZ, 0);
    // The three pieces of the chain together must span the walls' full width, outer face to outer
    // face, without gap or overlap.
    EXPECT_NEAR(widest, hi.x - lo.x, 1e-3);
    App().Render();
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) GrabWithViews(form.get()).save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/room.png"));
}

}

namespace test_dimensions_window {

// The hatch in the real window: a click on the box's front face finds the face the panel
// analysis gave the window and fills its four corners.
TEST_F(DimensionsWindow, AClickHatchesTheFrontFaceOfTheBoxTheAnalysisFound)
{
    // A box read as a project reads its objects: the information tree analyses it.
    {
        CFurnitureTree source;
        source.AddData(new CFurnitureBrush(*MakeBoxObject(1, 0, 0, 0)))->GetAbout()->m_Product.name = QStringLiteral("Box");
        const QByteArray image = WriteImage([&] { return source.MemorySize(1); },
                                            [&](InfoFurniture::TMemoryCursor &c) { source.WriteObjects(c, 1); });
        auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
        // The boxes go through the tree's stored form because reading is what brings in the
        // analysis; the source tree is needed just to produce that image.
        Tree().ReadObjects(cursor, 0, 6);
    }
    Tree().ApplyAllMatrices();
    D3DVECTOR hi, lo;
    GetNodeBounds(Tree().GetFirst(), hi, lo);
    LookFromFront();
    Command("BtnRoomSizes")->trigger();
    auto *frame = form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"));
    const QPoint middle = ScreenPoint(App(), {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, lo.z});
    frame->Button(QStringLiteral("AddShadingSize"))->click();
    Click(middle);
    const QImage shot = RenderedViews();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) shot.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/hatch.png"));
    ASSERT_FALSE(Baze().Items().empty());
    auto *hatch = dynamic_cast<Dimensions::TSizeShading *>(Baze().Items()[0].get());
    ASSERT_TRUE(hatch);
    ASSERT_EQ(hatch->Face.vertices.size(), 4u);
    std::vector<D3DVECTOR> contour;
    ASSERT_TRUE(hatch->Contour(contour));
    // The click projects onto front and back face alike, so the depth is checked: a contour taken
    // from the back face would lie at hi.z.
    for (const D3DVECTOR &p : contour) EXPECT_NEAR(p.z, lo.z, 1e-4);
}

namespace dims_window_test {
// A 600 x 400 mm board with corners rounded to 50 mm, read as a project reads its objects.
void ReadRoundedBoard(CFurnitureTree &tree)
{
    // The board is 18 mm thick, and its corner circles have their centres 50 mm in from both
    // edges.
    CFurnitureTree source;
    source.AddData(new CFurnitureBrush(Extrude(RoundedCap(0.6f, 0.4f, 0.05f, 8), 0.018f)))->GetAbout()->m_Product.name =
        QStringLiteral("Board");
    const QByteArray image = WriteImage([&] { return source.MemorySize(1); },
                                        [&](InfoFurniture::TMemoryCursor &c) { source.WriteObjects(c, 1); });
    auto cursor = InfoFurniture::TMemoryCursor::ForRead(image);
    tree.ReadObjects(cursor, 0, 6);
}
} // namespace dims_window_test

// Binding a base to a tree analyses its model, as the draft window's base needs for its
// automatic radii; binding to nothing leaves nothing found.
TEST_F(DimensionsWindow, BindingABaseToATreeFindsItsRoundedCornersAndFaces)
{
    dims_window_test::ReadRoundedBoard(Tree());
    Tree().ApplyAllMatrices();
    Dimensions::TSizeBaze base(nullptr);
    base.SetBindTree(&Tree());
    // Four corners on each of the two faces.
    ASSERT_EQ(base.Radii.size(), 8u);
    for (const auto &circle : base.Radii) EXPECT_NEAR(double(circle.Radius), 0.05, 1e-4);
    EXPECT_FALSE(base.Contours.empty());
    // What was found belongs to the tree, so letting go of it has to empty both lists, not leave
    // results of the former model behind.
    base.SetBindTree(nullptr);
    EXPECT_TRUE(base.Radii.empty());
    EXPECT_TRUE(base.Contours.empty());
}

TEST_F(DimensionsWindow, AnRIsPlacedOnARoundedCornerTheAnalysisFound)
{
    dims_window_test::ReadRoundedBoard(Tree());
    Tree().ApplyAllMatrices();
    LookFromFront();
    Command("BtnRoomSizes")->trigger();
    ASSERT_FALSE(Baze().Radii.empty());
    for (const auto &circle : Baze().Radii) EXPECT_NEAR(double(circle.Radius), 0.05, 1e-4);
    auto *frame = form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"));
    frame->Button(QStringLiteral("AddRadialSize"))->click();
    // The middle vertex of the lower right corner's arc.
    const double a = -std::numbers::pi / 4;
    // The lower right circle has its centre at 0.6 - 0.05 = 0.55 and 0.05. At -45 degrees the
    // point on it is about (0.585, 0.015), on the front face at z = 0.
    const QPoint onArc = ScreenPoint(App(), {float(0.55 + 0.05 * std::cos(a)), float(0.05 + 0.05 * std::sin(a)), 0});
    Send(QEvent::MouseMove, onArc, Qt::NoButton, Qt::NoButton);
    // CurrentRadius is -1 while no circle is under the mouse, so the hover alone must have found
    // the arc before the click.
    EXPECT_NE(Baze().CurrentRadius, -1);
    Click(onArc);
    const QImage shot = RenderedViews();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) shot.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/radius.png"));
    Dimensions::TSizeRadial *radial = nullptr;
    for (const auto &item : Baze().Items())
        if (item.get() != Baze().CurrentItem) radial = dynamic_cast<Dimensions::TSizeRadial *>(item.get());
    ASSERT_TRUE(radial);
    EXPECT_NEAR(double(radial->Radius), 0.05, 1e-4);
    EXPECT_EQ(radial->ValueText, QStringLiteral("50"));
    EXPECT_NEAR(radial->Centre.x, 0.55, 1e-4);
    EXPECT_NEAR(radial->Centre.y, 0.05, 1e-4);
}

TEST_F(DimensionsWindow, SwappingTwoViewsTakesTheirDimensionsAlong)
{
    Command("BtnRoomSizes")->trigger();
    Dimensions::TSizeMinimum *first = Baze().CreateSize(3, nullptr);
    Dimensions::TSizeMinimum *second = Baze().CreateSize(3, nullptr);
    first->View = 0;
    second->View = 2;
    // Both directions are checked because renumbering one after the other, 0 to 2 and then 2 to 0,
    // would put both dimensions into view 0.
    form->SwapViews(0, 2);
    EXPECT_EQ(first->View, 2);
    EXPECT_EQ(second->View, 0);
    EXPECT_TRUE(first->Dirty);
}

}

namespace test_dimensions_window {

// Far from the boxes an end is a free point where the mouse is; near a corner it is the corner.
TEST_F(DimensionsWindow, AnEndBindsOnlyWithinTwentyPixelsOfTheModel)
{
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    LookFromFront();
    Command("BtnRoomSizes")->trigger();
    auto *frame = form->findChild<Dimensions::TFrameMechanic *>(QStringLiteral("FrameMechanic1"));
    // The variants show while linear dimensions are made.
    frame->Button(QStringLiteral("AddLinRazmer"))->click();
    frame->Button(QStringLiteral("btnSingleDimension"))->click();
    const auto [left, right] = BottomCorners(0.3f);
    const QPoint b = ScreenPoint(App(), right);
    // The offsets are about 13, 60 and 127 pixels from the corner. The bound case comes first, so
    // the next one also shows that the same end lets go of the vertex when the mouse moves away.
    struct TCase {
        QPoint Offset;
        bool Bound;
    } const cases[] = {{{12, -5}, true}, {{0, 60}, false}, {{90, 90}, false}};
    for (const TCase &k : cases) {
        Send(QEvent::MouseMove, b + k.Offset, Qt::NoButton, Qt::NoButton);
        // Nothing has been clicked yet, so it is B, the end set first, that follows the mouse.
        auto *item = dynamic_cast<Dimensions::TSizeGabarite *>(Baze().CurrentItem);
        ASSERT_TRUE(item && item->BindB);
        EXPECT_EQ(item->BindB->Kind == Dimensions::TBindPoint::Vertex, k.Bound) << k.Offset.x() << "," << k.Offset.y();
        if (!k.Bound) {
            // A free end is projected back to the screen and must meet the mouse; two pixels are
            // allowed for rounding to whole pixels.
            EXPECT_LE((ScreenPoint(App(), item->B) - (b + k.Offset)).manhattanLength(), 2) << k.Offset.x();
        }
    }
    frame->LeaveMode();
}

}
