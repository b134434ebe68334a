// The pages "Примитивы", "Рамочные объекты" and "Купе" of the node property panel: their forms'
// boxes, captions and fields, and that working every control of them changes neither the node nor
// the panel, whose tabs for them stay hidden.
#include "BoardMeshes.h"
#include "NodeShapes.h"
#include "PanelFixture.h"

#include "controls/ui/FloatEdit.h"
#include "controls/ui/SmallControls.h"
#include "infotree/InfoTree.h"
#include "nodeframes/ui/FrameFrameMold.h"
#include "nodeframes/ui/FrameMatShape.h"
#include "nodeframes/ui/FrameMatSystemCoupe.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "scene/FurnitureAbout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace test_inert_pages {

// Gives a test its own panel over the fixture's tree. The pages under test are reached through the
// panel's public members, and the two static helpers turn a group box into plain string lists that
// can be compared with a table row.
class InertPages : public PanelFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the panel is handed `tree` in the state that set-up
        // leaves it.
        PanelFixture::SetUp();
        panel = std::make_unique<TFrameNodeMaterials>();
        panel->SetTree(tree);
    }
    void TearDown() override
    {
        // The panel goes before the base tears down, so it is no longer alive holding the tree
        // while the fixture is dismantled.
        panel.reset();
        PanelFixture::TearDown();
    }
    // The texts of the labels directly in `box`, in creation order, and the names of its fields.
    static QStringList Labels(QWidget *box)
    {
        QStringList out;
        // The direct-children option keeps out labels of nested widgets. Unit labels count like
        // captions, so a box with three sizes gives six texts: "Длина:", "мм", "Ширина:", "мм",
        // "Высота:", "мм".
        for (QLabel *l : box->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) out << l->text();
        return out;
    }
    static QStringList Fields(QWidget *box)
    {
        QStringList out;
        // Number edits and combo boxes count as fields; other kinds of control are passed over.
        // The names come in child order, so swapping two fields in a form's construction changes
        // the result.
        for (QWidget *w : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (qobject_cast<TFloatEdit *>(w) || qobject_cast<QComboBox *>(w)) out << w->objectName();
        return out;
    }
    // Owns the pages too: the raw page pointers taken in the tests are good until TearDown resets
    // this.
    std::unique_ptr<TFrameNodeMaterials> panel;
};

// Table-driven: each table pairs live widgets with the texts expected of them, and a loop compares
// them. After that the pages are shown to check their layout. No node is set here, so the figures
// are those the forms are built with.
TEST_F(InertPages, TheFormsHoldTheirBoxesCaptionsAndFields)
{
    TFrameMatShape *shape = panel->FrameMatShape1;
    TFrameFrameMold *mold = panel->FrameFrameMold1;
    TFrameMatSystemCoupe *coupe = panel->FrameMatSystemCoupe1;
    TFrameMatFrontCoupeSimple *simple = coupe->FrameMatFrontCoupeSimple1;
    TFrameMatFrontCoupeFrame *framed = coupe->FrameMatFrontCoupeFrame1;
    // One row per group box. Both lists must match exactly in content and order, so a label added
    // to a box needs its row changed as well. An empty Fields list states that the box has no
    // number edit or combo box directly in it.
    const struct {
        const char *Where;
        QGroupBox *Box;
        const char *Title;
        QStringList Labels, Fields;
    } boxes[] = {
        {"box size", shape->FrameShapeBox1->grpSize, "Размер", {"Длина:", "мм", "Ширина:", "мм", "Высота:", "мм"}, {"feLength", "feWidth", "feHeight"}},
        {"box segments", shape->FrameShapeBox1->grpSegment, "Количество сегментов", {"По длине:", "По ширине:", "По высоте:"}, {}},
        {"box info", shape->FrameShapeBox1->grpInfo, "Информация", {"1111", "1111", "Кол-во вершин:", "Кол-во полигонов:"}, {}},
        {"sphere size", shape->FrameShapeSphere1->grpSize, "Размеры", {"Радиус:", "мм", "Высота:", "%"}, {"feRadius", "feHeight"}},
        {"sphere segments", shape->FrameShapeSphere1->grpSegment, "Сегменты", {"по широте:", "по долготе:"}, {"feCircleSegment", "feHeightSegment"}},
        {"cylinder size", shape->FrameShapeCylinder1->grpSize, "Размеры", {"Высота", "мм", "Радиус", "мм"}, {"feHeight", "feRadius"}},
        {"cylinder segments", shape->FrameShapeCylinder1->grpSegment, "Сегменты", {"По высоте:", "По окружности:", "По радиусу:"},
         {"feSegHeight", "feSegCircle", "feSegRadius"}},
        {"cone size", shape->FrameShapeCone1->grpSize, "Размеры", {"Высота", "мм", "Радиус1", "мм", "Радиус2", "мм"}, {"feHeight", "feRadius1", "feRadius2"}},
        {"cone segments", shape->FrameShapeCone1->grpSegment, "Сегменты", {"По высоте:", "По окружности:", "По радиусу:"},
         {"feSegHeight", "feSegCircle", "feSegRadius"}},
        {"torus size", shape->FrameShapeTorus1->grpSize, "Радиус", {"Внешний:", "мм.", "Внутрений:", "мм.", "Сечения:", "мм."},
         {"feRadiusOuter", "feRadiusInner", "feRadius"}},
        {"torus segments", shape->FrameShapeTorus1->grpSegment, "Сегменты", {"По окружности:", "По сечению:"}, {"feSegCircle", "feSegSection"}},
        {"torus info", shape->FrameShapeTorus1->grpInfo, "Информация", {"1111", "1111", "Кол-во вершин:", "Кол-во полигонов:"}, {}},
        {"profile", mold->grpMain, "Профиль", {"Высота", "мм", "Ширина", "мм"}, {"feHeight", "feWidth"}},
        {"insert", mold->grpFraming, "Вставка", {"Высота", "мм", "Ширина", "мм"}, {"feFramingHeight", "feFramingWidth"}},
        {"plain front size", simple->grpSize, "", {"Высота:", "мм", "Ширина:", "мм"}, {"feHeight", "feWidth"}},
        {"plain front overlap", simple->grpGap, "", {"Слева:", "мм", "Справа:", "мм"}, {"feGapLeft", "feGapRight"}},
        {"plain front rollers", simple->GroupBox1, "Фурнитура", {"Верхние ролики", "Нижние ролики"}, {"cbUpRollers", "cbDownRollers"}},
        {"framed front size", framed->grpSize, "", {"Высота:", "мм", "Ширина:", "мм"}, {"feHeight", "feWidth"}},
        {"framed front rollers", framed->GroupBox1, "Ролики", {"Верхние", "Нижние"}, {"cbUpRollers", "cbDownRollers"}},
        {"framed front profiles", framed->GroupBox2, "Профили", {"Верхний", "Нижний", "Левый", "Правый"},
         {"cbUpFrame", "cbDownFrame", "cbLeftFrame", "cbRightFrame"}},
    };
    for (const auto &b : boxes) {
        // Adds the row's name to a failure in the checks below, which would otherwise not tell
        // which of the boxes differs.
        SCOPED_TRACE(b.Where);
        // An assertion rather than an expectation, because the next lines dereference the box; a
        // null one ends the test here.
        ASSERT_NE(b.Box, nullptr);
        EXPECT_EQ(b.Box->title(), QString::fromUtf8(b.Title));
        EXPECT_EQ(Labels(b.Box), b.Labels);
        EXPECT_EQ(Fields(b.Box), b.Fields);
    }
    // The box's segment counts sit on the frame itself.
    for (TFloatEdit *e : {shape->FrameShapeBox1->feSegLength, shape->FrameShapeBox1->feSegWidth, shape->FrameShapeBox1->feSegHeight})
        EXPECT_EQ(e->parentWidget(), shape->FrameShapeBox1) << e->objectName().toStdString();

    // Held as QAbstractButton, so check boxes and push buttons share one table and are read
    // through the same text().
    const struct {
        const char *Where;
        QAbstractButton *Button;
        const char *Caption;
    } buttons[] = {
        {"cube", shape->FrameShapeBox1->chkBox, "Куб"},
        {"box polygons", shape->FrameShapeBox1->chkIsPolygon, "Полигоны"},
        {"sphere smooth", shape->FrameShapeSphere1->chkSmooth, "Сглаживать"},
        {"torus polygons", shape->FrameShapeTorus1->chkIsPolygon, "Полигоны"},
        {"group button", shape->sbApplyGroup, "Применить для всей группы"},
        {"by type", shape->chkFilter, "Группировать по типу"},
        {"by name", mold->chkGroup, "Группировать по наименованию и артикулу"},
        {"profile", mold->btnSelect, "Сменить профиль"},
        {"insert", mold->chkFraming, "Вставка"},
        {"system", coupe->btnSelect, "Сменить систему"},
        {"present", coupe->chkFrontVisible, "Присутствует"},
        {"sizes", simple->IsCustomSize, "Размеры"},
        {"overlap", simple->IsCustomGap, "Нахлёст"},
        {"sizes to all", simple->btnApplySizeToAll, "Применить ко всем фасадам системы"},
        {"overlap to all", framed->btnApplyGapToAll, "Применить ко всем фасадам системы"},
    };
    for (const auto &b : buttons) {
        ASSERT_NE(b.Button, nullptr) << b.Where;
        EXPECT_EQ(b.Button->text(), QString::fromUtf8(b.Caption)) << b.Where;
    }
    // The box form has no smoothing control and leaves this pointer null, while the sphere's is
    // present in the table above. Code using it must allow for that.
    EXPECT_EQ(shape->FrameShapeBox1->chkSmooth, nullptr);

    // The visible texts of the tabs, in order. Some are plain identifiers such as "tsBox", and
    // that is what the forms are expected to show.
    const struct {
        const char *Where;
        QTabWidget *Pages;
        QStringList Tabs;
    } tabs[] = {
        {"shape types", shape->pgcFrames, {"tsBox", "tsCylinder", "tsCone", "tsSphere", "tsTorus"}},
        {"front kinds", coupe->pcFront, {"tsSimple", "tsFrame"}},
        {"framed front", framed->pcParam, {"Размеры", "Фурнитура"}},
    };
    for (const auto &t : tabs) {
        QStringList shown;
        for (int i = 0; i < t.Pages->count(); ++i) shown << t.Pages->tabText(i);
        EXPECT_EQ(shown, t.Tabs) << t.Where;
    }
    // The search goes down from the tab page, so it proves that the frame sits on its own tab and
    // not just that the member is set.
    EXPECT_EQ(shape->tsTorus->findChild<TFrameShapeTorus *>(), shape->FrameShapeTorus1);
    EXPECT_EQ(coupe->tsFrame->findChild<TFrameMatFrontCoupeFrame *>(), framed);

    // The order counts as well as the wording, since the entries are compared position by
    // position.
    QStringList types;
    for (int i = 0; i < coupe->cbFrontType->count(); ++i) types << coupe->cbFrontType->itemText(i);
    EXPECT_EQ(types, (QStringList{"Безрамочный", "Рамочный", "Импорт..."}));
    EXPECT_EQ(coupe->FrontsCount->text(), QStringLiteral("3"));
    const struct {
        QWidget *Control;
        const char *Hint;
    } hints[] = {
        {coupe->btnSelect, "Сменить систему"},           {coupe->FrontsCount, "Изменить количество фасадов"},
        {coupe->imgPreview, "!!!"},                      {coupe->chkFrontVisible, "Наличие выделенного фасада"},
        {coupe->cbUpGuide, "Заменить верхние ролики"},   {coupe->cbDownGuide, "Заменить нижние ролики"},
    };
    for (const auto &h : hints) EXPECT_EQ(h.Control->toolTip(), QString::fromUtf8(h.Hint)) << h.Control->objectName().toStdString();
    // These captions are looked for by text at any depth of the page, so they may move to another
    // container without breaking the check.
    for (const char *caption : {"Кол-во фасадов:", "Верхняя направляющая", "Нижняя направляющая"}) {
        bool found = false;
        for (QLabel *l : coupe->findChildren<QLabel *>()) found = found || l->text() == QString::fromUtf8(caption);
        EXPECT_TRUE(found) << caption;
    }
    // Laid out, no two controls of a shown box cover each other, on any page of the tabs.
    int checked = 0;
    // Compares each pair of a box's direct children once, with j starting after i. Their
    // geometries share the box's coordinates, so they can be compared as they are. Touching is
    // allowed: a control 10 wide at x = 0 and its neighbour at x = 10 do not intersect.
    const auto checkShown = [&checked](QWidget *page) {
        for (QGroupBox *box : page->findChildren<QGroupBox *>()) {
            // False for a box on a tab that is not current, whose layout may not have been worked
            // out yet. It also needs the panel and the page to be shown, hence the steps before
            // the loop below.
            if (!box->isVisible()) continue;
            // Counts visits, not distinct boxes: a box seen again under another tab choice is
            // counted again.
            ++checked;
            const QList<QWidget *> controls = box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            for (int i = 0; i < controls.size(); ++i)
                for (int j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                        << box->objectName().toStdString() << ": " << controls[i]->objectName().toStdString() << " / "
                        << controls[j]->objectName().toStdString();
        }
    };
    // Tabs[0] is the page's outer tab widget and Tabs[1] one nested inside it; an empty list means
    // a single pass. That makes 5 passes for the shapes, 1 for the profile and 2 x 2 = 4 for the
    // fronts.
    const struct {
        QWidget *Page;
        std::vector<QTabWidget *> Tabs;
    } laidOut[] = {{shape, {shape->pgcFrames}}, {mold, {}}, {coupe, {coupe->pcFront, framed->pcParam}}};
    // Sized before it is shown, so the layouts are tested at this narrow width.
    panel->resize(360, 1000);
    panel->show();
    // Without a node the panel hides its pages; shown here for the look only.
    panel->Pages->show();
    for (const auto &l : laidOut) {
        // The tab is shown for the look only.
        const int tab = panel->Pages->indexOf(l.Page);
        panel->Pages->setTabVisible(tab, true);
        panel->Pages->setCurrentIndex(tab);
        const int pages = l.Tabs.empty() ? 1 : l.Tabs[0]->count();
        for (int i = 0; i < pages; ++i) {
            if (!l.Tabs.empty()) l.Tabs[0]->setCurrentIndex(i);
            for (int k = 0; k < (l.Tabs.size() > 1 ? l.Tabs[1]->count() : 1); ++k) {
                if (l.Tabs.size() > 1) l.Tabs[1]->setCurrentIndex(k);
                // Switching tabs posts layout requests; they have to be handled before the
                // geometries are read, or old positions would be compared.
                QApplication::processEvents();
                checkShown(l.Page);
            }
        }
        panel->Pages->setTabVisible(tab, false);
    }
    panel->hide();
    // Guards against an empty success: with no box visible, checkShown would compare nothing and
    // the test would still pass.
    EXPECT_GT(checked, 20);
    // Building the pages and showing them without a node must not fill their group lists.
    EXPECT_TRUE(shape->FGroups.empty() && shape->FTypeGroups.empty());
    EXPECT_TRUE(mold->FGroups.empty() && mold->FNameGroups.empty());
}

// Typing into every field, ticking every box, pressing every button and choosing in every list of
// the three pages leaves the node as it was; the pages answer no node, so their tabs stay hidden.
TEST_F(InertPages, WorkingEveryControlChangesNothingAndTheTabsStayHidden)
{
    CDataNode *shelf = Board(Extrude(RectCap(0.6f, 0.4f), T, false, 0), QStringLiteral("shelf"));
    TInfoFurnitureNode *node = Info(shelf);
    panel->SetActive(true);
    panel->SetNode(node, false);
    // Matrix, name and current tab are taken after the panel has received the node, so the
    // comparisons at the end measure what working the controls did and not what SetNode did.
    const D3DMATRIX matrix = node->GetMatrix();
    const QString name = node->GetName();
    const std::vector<TNodeFrame *> pages{panel->FrameMatShape1, panel->FrameFrameMold1, panel->FrameMatSystemCoupe1};
    const QWidget *current = panel->Pages->currentWidget();
    for (TNodeFrame *page : pages) {
        SCOPED_TRACE(page->objectName().toStdString());
        // False is the page's answer that it has nothing to offer for this node; the panel is
        // expected to keep its tab hidden to match.
        EXPECT_FALSE(page->SetNode(node));
        EXPECT_FALSE(panel->Pages->isTabVisible(panel->Pages->indexOf(page)));
        page->resize(330, 720);
        page->show();
        // With NK3D_SCREENSHOTS naming an existing folder, a picture of the page is saved there
        // under its object name. It is taken before the controls are worked, so it shows the
        // untouched form.
        if (!qgetenv("NK3D_SCREENSHOTS").isEmpty())
            page->grab().save(QString::fromLocal8Bit(qgetenv("NK3D_SCREENSHOTS")) + QLatin1Char('/') + page->objectName() + QStringLiteral(".png"));
        // Covers both usual moments of accepting a typed value: the Return key and the loss of
        // focus.
        for (TFloatEdit *e : page->findChildren<TFloatEdit *>()) {
            e->setFocus();
            QTest::keyClicks(e, QStringLiteral("25"));
            QTest::keyClick(e, Qt::Key_Return);
            e->clearFocus();
        }
        // Reaches buttons at any depth; click() does nothing on a disabled one. A handler that
        // opened a modal dialog would hold the test here.
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) b->click();
        for (QComboBox *c : page->findChildren<QComboBox *>()) {
            // Two entries, so that even an empty list gets a real change: the first one added
            // becomes current at index 0, and the next line moves on to index 1. A list of three
            // ends at index 4.
            c->addItems({QStringLiteral("a"), QStringLiteral("b")});
            c->setCurrentIndex(c->count() - 1);
        }
        for (QTableWidget *g : page->findChildren<QTableWidget *>()) {
            g->setRowCount(3);
            g->setCurrentCell(2, 0);
            // A table takes its mouse events through the viewport, so the click is sent there;
            // without a position it lands in the middle.
            QTest::mouseClick(g->viewport(), Qt::LeftButton);
        }
        page->hide();
    }
    // The panel asks again after the controls were worked. A page that had begun to accept the
    // node would now show its tab or take over the current one.
    panel->SetNode(node, false);
    for (TNodeFrame *page : pages) EXPECT_FALSE(panel->Pages->isTabVisible(panel->Pages->indexOf(page))) << page->objectName().toStdString();
    EXPECT_EQ(panel->Pages->currentWidget(), current);
    EXPECT_EQ(node->GetName(), name);
    const D3DMATRIX now = node->GetMatrix();
    // Walks the sixteen consecutive floats from _11, so indices 12 to 14 are the translation _41
    // to _43.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ((&now._11)[i], (&matrix._11)[i]) << i;
}

// The fronts' count steps with its up-down, from 0 to 100.
TEST_F(InertPages, TheFrontCountStepsWithinItsRange)
{
    TFrameMatSystemCoupe *coupe = panel->FrameMatSystemCoupe1;
    const struct {
        const char *Start;
        bool Up;
        const char *After;
    } steps[] = {{"3", true, "4"}, {"3", false, "2"}, {"0", false, "0"}, {"100", true, "100"}, {"", true, "1"}};
    // Rows do not depend on each other, as each writes its own start text. The limits hold their
    // value: "0" down stays "0" and "100" up stays "100". An empty text counts as 0, so up gives
    // "1".
    for (const auto &s : steps) {
        coupe->FrontsCount->setText(QString::fromLatin1(s.Start));
        // The up-down's signal is emitted directly, true for up, which tests the handler without
        // needing to hit the arrows with the mouse.
        emit coupe->UpDownFrontsCount->Click(s.Up);
        EXPECT_EQ(coupe->FrontsCount->text(), QString::fromLatin1(s.After)) << s.Start << (s.Up ? " up" : " down");
    }
}

}
