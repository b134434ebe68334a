// The 3D text in the real main window under a display: "3D текст" on the editor page, a typed
// text, "Создать" and a press in the perspective view make one object more, facing the camera,
// as one undo step; saved and opened again.
#include "ModellingWindowFixture.h"
#include "controls/ui/FloatEdit.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "mainwindow/ui/ToolPages.h"
#include "modelling/ui/Font3DFrame.h"
#include "ModellingMeshes.h"
#include "editing/SceneEdit.h"
#include "NewRoomDialog.h"
#include "engine/Camera.h"
#include "walls/ui/RoomsMode.h"
#include "walls/WallList.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <set>
#include <string>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace test_text3d_window {
class Text3DWindow : public TModellingWindow {
protected:
    int Objects()
    {
        int n = 0;
        for (CFurnitureNode *node = form->FurnitureTree()->GetFirst(); node; node = node->GetNext()) ++n;
        return n;
    }
    TFont3DFrm *Frame() { return form->findChild<TFont3DFrm *>(); }
    void OpenTextPage()
    {
        ClickColumn("BtnEditorMode");
        ClickColumn("BtnFurnText3d");
        ASSERT_EQ(form->findChild<TToolPages *>(QStringLiteral("ToolPages"))->GetActiveToolTab(), QStringLiteral("tc3DText"));
        ASSERT_TRUE(Frame() && Frame()->isVisible());
    }
    void TypeText(const QString &text)
    {
        QLineEdit *edit = Frame()->TextPreview;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Key by key with the character as the key's text (Cyrillic has no key code here).
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
    }
    // A left press and release in the middle of the perspective view.
    QPoint ViewCentre()
    {
        const RECT r = form->D3DApp()->Views[0].Rect;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void PressInView()
    {
        const QPoint at = ViewCentre();
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    QImage View0()
    {
        form->D3DApp()->RenderAllViews = true;
        form->D3DApp()->Render();
        return form->DrawPanel()->Device().ViewImage(0);
    }
};

TEST_F(Text3DWindow, TheFrameStartsWithItsDefaultsAndAPressWithCreateUpDoesNothing)
{
    OpenTextPage();
    TFont3DFrm &f = *Frame();
    EXPECT_EQ(f.TextPreview->text(), QStringLiteral("Text"));
    EXPECT_EQ(f.WidthEdit->Value(), 0.1);
    EXPECT_EQ(f.OptimizationEdit->Value(), 1);
    EXPECT_EQ(f.KerningEdit->Value(), 0.1);
    EXPECT_EQ(f.FontSizeEdit->Value(), 1);
    ASSERT_GT(f.FontNameCombo->count(), 0) << "a TrueType face is installed";
    EXPECT_FALSE(f.FontNameCombo->currentText().isEmpty()) << "Arial or its closest face";
    EXPECT_EQ(f.TextPreview->font().family(), f.FontNameCombo->currentText());
    EXPECT_TRUE(f.CreateButton->isEnabled());
    EXPECT_FALSE(f.CreateButton->isChecked());
    const int before = Objects();
    PressInView();
    EXPECT_EQ(Objects(), before);
    EXPECT_FALSE(UndoRedo::CanUndo());
    // The preview takes only what a letter can be read from.
    TypeText(QStringLiteral("a\u4e2db"));
    EXPECT_EQ(f.TextPreview->text(), QStringLiteral("ab"));
}

TEST_F(Text3DWindow, ATypedTextBecomesOneObjectMoreAtThePressAsOneUndoStepAndIsSaved)
{
    OpenTextPage();
    const int before = Objects();
    const QImage empty = View0();
    TypeText(QStringLiteral("Кухня"));
    QTest::mouseClick(Frame()->CreateButton, Qt::LeftButton);
    ASSERT_TRUE(Frame()->CreateButton->isChecked());
    PressInView();
    ASSERT_EQ(Objects(), before + 1);
    EXPECT_FALSE(Frame()->CreateButton->isChecked()) << "one press places one text";
    EXPECT_EQ(Frame()->Letters().size(), 5u);
    const QImage shown = View0();
    EXPECT_NE(shown, empty) << "the text shows in the view";
    if (const QByteArray shots = qgetenv("NK3D_SHOT_DIR"); !shots.isEmpty()) {
        shown.save(QString::fromLocal8Bit(shots) + QStringLiteral("/text3d.png"));
        form->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/text3d_window.png"));
    }
    // A closed solid of one part, facing the camera: its depth runs along the view direction.
    CFurnitureNode *text = form->FurnitureTree()->GetFirst();
    while (text->GetNext()) text = text->GetNext();
    const shkaf &object = *text->GetData()->pData;
    ASSERT_EQ(object.NumFurn(), 0);
    const int faces = object.parts[0].FaceCount();  // the node goes with the undo below
    EXPECT_GT(faces, 100);
    // The corner of the text's box lies on the scene point under the press.
    D3DVECTOR click{};
    const QPoint at = ViewCentre();
    form->D3DApp()->ScreenToScenePoint(click, at.x(), at.y());
    D3DVECTOR lo, hi;
    object.GetBounds(-1, lo, hi);
    EXPECT_NEAR(lo.x, click.x, 1e-4);
    EXPECT_NEAR(lo.y, click.y, 1e-4);
    EXPECT_NEAR(lo.z, click.z, 1e-4);
    // A second press without "Создать" adds nothing.
    PressInView();
    EXPECT_EQ(Objects(), before + 1);

    ASSERT_TRUE(UndoRedo::CanUndo());
    EXPECT_EQ(UndoRedo::GetUndoName(), QStringLiteral("Создание 3D текста"));
    ASSERT_TRUE(UndoRedo::Undo());
    EXPECT_EQ(Objects(), before);
    EXPECT_EQ(View0(), empty);
    ASSERT_TRUE(UndoRedo::Redo());
    ASSERT_EQ(Objects(), before + 1);

    const QString file = dir.filePath(QStringLiteral("text.3di"));
    ASSERT_TRUE(form->SaveProjectFile(file));
    ASSERT_TRUE(form->OpenProject(file));
    ASSERT_EQ(Objects(), before + 1);
    CFurnitureNode *opened = form->FurnitureTree()->GetFirst();
    while (opened->GetNext()) opened = opened->GetNext();
    EXPECT_EQ(opened->GetData()->pData->parts[0].FaceCount(), faces);
}

TEST_F(Text3DWindow, ACharacterWithoutOutlineKeepsCreateDownAndPlacesNothing)
{
    OpenTextPage();
    const int before = Objects();
    TypeText(QStringLiteral("Ab\u00a0c"));  // the no-break space has no outline
    QTest::mouseClick(Frame()->CreateButton, Qt::LeftButton);
    PressInView();
    EXPECT_EQ(Objects(), before);
    EXPECT_TRUE(Frame()->CreateButton->isChecked());
    EXPECT_EQ(Frame()->Letters().size(), 2u) << "the letters read before it stay";
    EXPECT_FALSE(UndoRedo::CanUndo());
    // Only spaces: nothing to insert, yet the press is used up.
    TypeText(QStringLiteral("  "));
    PressInView();
    EXPECT_EQ(Objects(), before);
    EXPECT_FALSE(Frame()->CreateButton->isChecked());
}

// Any mouse button places the text; "Оптимизация" 0 reads one segment per curve piece like 1,
// more segments make more faces; bold and slanted show in the built object only, and the face
// chosen in the list reaches the preview at once.
TEST_F(Text3DWindow, EveryButtonPlacesAndTheStylesShowInTheBuiltObjectOnly)
{
    OpenTextPage();
    TFont3DFrm &f = *Frame();
    TypeText(QStringLiteral("O"));
    struct Built {
        int Faces;
        float Width, Height;
    };
    const auto place = [&](Qt::MouseButton button) {
        QTest::mouseClick(f.CreateButton, Qt::LeftButton);
        const QPoint at = ViewCentre();
        std::set<CFurnitureNode *> known;
        for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext()) known.insert(n);
        Send(QEvent::MouseButtonPress, at, button, button);
        Send(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_EQ(Objects(), int(known.size()) + 1) << "button " << int(button);
        CFurnitureNode *last = nullptr;
        for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
            if (!known.count(n)) last = n;
        if (!last) return Built{0, 0, 0};
        D3DVECTOR lo{}, hi{};
        last->GetData()->pData->GetBounds(-1, lo, hi);
        return Built{last->GetData()->pData->parts[0].FaceCount(), std::max(hi.x - lo.x, hi.z - lo.z), hi.y - lo.y};
    };
    const auto setEdit = [](TFloatEdit *edit, int value) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(value));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    const Built plain = place(Qt::LeftButton);
    EXPECT_EQ(place(Qt::RightButton).Faces, plain.Faces);
    EXPECT_EQ(place(Qt::MiddleButton).Faces, plain.Faces);
    setEdit(f.OptimizationEdit, 0);
    EXPECT_EQ(place(Qt::LeftButton).Faces, plain.Faces) << "0 reads like 1";
    setEdit(f.OptimizationEdit, 3);
    EXPECT_GT(place(Qt::LeftButton).Faces, plain.Faces);
    setEdit(f.OptimizationEdit, 1);

    const QFont preview = f.TextPreview->font();
    QTest::mouseClick(f.BoldBtn, Qt::LeftButton);
    EXPECT_FALSE(f.TextPreview->font().bold()) << "the preview stays plain";
    const Built bold = place(Qt::LeftButton);
    EXPECT_GT(bold.Width, plain.Width * 1.02f) << "bold letters are wider";
    QTest::mouseClick(f.BoldBtn, Qt::LeftButton);
    QTest::mouseClick(f.InclineBtn, Qt::LeftButton);
    EXPECT_FALSE(f.TextPreview->font().italic());
    const Built slanted = place(Qt::LeftButton);
    EXPECT_NE(slanted.Width, plain.Width) << "a slanted O leans out of the upright one's box";
    EXPECT_EQ(f.TextPreview->font(), preview);

    if (f.FontNameCombo->count() > 1) {
        // A key on the list chooses the next face as a user's choice does.
        f.FontNameCombo->setFocus();
        QTest::keyClick(f.FontNameCombo, f.FontNameCombo->currentIndex() + 1 < f.FontNameCombo->count() ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(f.TextPreview->font().family(), f.FontNameCombo->currentText());
    }
}


// A room of 4.2 x 3.4 m from File > New with a cabinet in it, the four views: a text placed by a
// press in each view shows in that view, read back from its pixels. In the perspective view it
// goes onto what the press meets, a wall, the cabinet's top or the floor, and stands out of it
// (the floor's point behind a wall or a cabinet left it out of sight, or hundreds of metres off).
TEST_F(Text3DWindow, ATextPlacedInEachViewOfARoomWithACabinetShowsThere)
{
    ASSERT_TRUE(NewRoomFromTheDialog(*form, 4200, 3400));
    // The room spans -2.1 to 2.1 across and -1.7 to 1.7 deep; the cabinet stands on its floor.
    const shkaf cabinet = ModellingBox(0.8f, 0, 0.6f, 0.7f, QStringLiteral("Дуб"));
    InsertObject(form->FurnitureTree(), &cabinet, nullptr, 0);
    form->ApplyLayoutWithViews(4);
    QApplication::processEvents();
    CMyD3DApp &app = *form->D3DApp();
    ASSERT_EQ(app.ViewCount, 4u);
    // The perspective view looks into the room from a corner.
    form->ViewCamera(3)->SetViewAndProjection(0, {-1.6f, 1.6f, -1.4f}, {0.6f, 0.7f, 1.0f}, {0, 1, 0}, 0.1f, 1000);
    OpenTextPage();
    TypeText(QStringLiteral("Кухня"));
    Frame()->FontSizeEdit->WriteValue(0.3);
    const struct {
        const char *what;
        int view;
        D3DVECTOR at;
    } presses[] = {{"the perspective view's floor", 3, {0.3f, 0, 0.3f}},
                   {"the perspective view's back wall", 3, {-0.2f, 1.1f, 1.7f}},
                   {"the perspective view's cabinet", 3, {1.15f, 0.7f, 0.95f}},
                   {"the plan", 0, {-1.2f, 0, -1.0f}},
                   {"the front view", 1, {-1.2f, 1.0f, 0}},
                   {"the side view", 2, {0, 1.0f, -1.0f}}};
    for (const auto &p : presses) {
        SCOPED_TRACE(p.what);
        C3DViewWidget *widget = nullptr;
        for (C3DViewWidget *w : form->DrawPanel()->findChildren<C3DViewWidget *>())
            if (w->View() == p.view) widget = w;
        ASSERT_TRUE(widget && widget->isVisible());
        app.SelectView(uint32_t(p.view));
        const QRect shown(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
        const QImage before = RenderedViews().copy(shown);
        std::set<CFurnitureNode *> known;
        for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext()) known.insert(n);
        QTest::mouseClick(Frame()->CreateButton, Qt::LeftButton);
        int32_t x = 0, y = 0;
        app.ProjectToScreenPoint(p.at, x, y);
        const QPointF local(QPoint(x, y) - widget->pos());
        ASSERT_TRUE(widget->rect().contains(local.toPoint())) << x << " " << y;
        for (const auto &[type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::LeftButton}, std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent e(type, local, widget->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(widget, &e);
        }
        QApplication::processEvents();
        CFurnitureNode *text = nullptr;
        for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
            if (!known.count(n)) text = n;
        ASSERT_TRUE(text);
        ASSERT_EQ(app.ActiveView, p.view);
        const QImage after = RenderedViews().copy(shown);
        // Where the text's box falls in the view, the letters change a good share of the pixels.
        D3DVECTOR lo{}, hi{};
        text->GetData()->pData->GetBounds(-1, lo, hi);
        QRect box;
        for (int c = 0; c < 8; ++c) {
            int32_t cx = 0, cy = 0;
            app.ProjectToScreenPoint({c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z}, cx, cy);
            box |= QRect(QPoint(cx, cy) - widget->pos(), QSize(1, 1));
        }
        box &= QRect(QPoint(0, 0), before.size()).adjusted(30, 30, -2, -2);  // not the caption
        int changed = 0;
        for (int py = box.top(); py <= box.bottom(); ++py)
            for (int px = box.left(); px <= box.right(); ++px) changed += before.pixel(px, py) != after.pixel(px, py);
        EXPECT_GT(changed, std::max(40, box.width() * box.height() / 30))
            << "the text does not show where it was placed: its box " << lo.x << " " << lo.y << " " << lo.z << " .. " << hi.x << " "
            << hi.y << " " << hi.z;
        if (const QByteArray shots = qgetenv("NK3D_SHOT_DIR"); !shots.isEmpty())
            RenderedViews().save(QString::fromLocal8Bit(shots) + QStringLiteral("/text3d-view%1.png").arg(p.view));
    }
}

} // namespace test_text3d_window
