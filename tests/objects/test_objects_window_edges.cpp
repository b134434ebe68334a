// The page "Кромка" over the shipped catalogue in the running main window: a catalogue cabinet's
// panels as they arrive, the bands "Создание панели" offers for each shipped plate thickness,
// and a panel made with one of them, listed with the band's sizes through a save and a reopen.
#include "CabinetsWindowFixture.h"

#include "catalogue/Tables.h"
#include "catalogue/ui/MaterialChooserFrame.h"
#include "catalogue/ui/PanelMaterialFrame.h"
#include "mainwindow/ui/MainToolBar.h"
#include "nodeframes/ui/FrameMatEdge.h"
#include "nodeframes/ui/FrameNodeMaterials.h"
#include "sketcher/ui/PanelDialog.h"

#include <QAbstractButton>
#include <QTabBar>
#include <QTabWidget>
#include <QMessageBox>
#include <QTimer>

#include <set>

namespace test_objects_window_edges {

using TEdgeRow = std::array<QString, 3>;
}
namespace std {
// A row of the page as its texts (the namespace of the array, for the test's messages).
inline void PrintTo(const std::array<QString, 3> &row, std::ostream *out)
{
    *out << (row[0] + QStringLiteral(" | ") + row[1] + QStringLiteral(" | ") + row[2]).toStdString();
}
}
namespace test_objects_window_edges {

using test_objects_window_cabinets::CabinetsWithMaterials;

class EdgePage : public CabinetsWithMaterials {
protected:
    TFrameNodeMaterials *Panel() { return form->NodeMaterials(); }
    static void Click(QWidget *widget, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
        QApplication::processEvents();
    }
    // The object selected, "Панель объекта" on the tool bar, its tab "Кромка" grouped by name:
    // name, width and thickness of each row.
    std::vector<std::array<QString, 3>> EdgeRows(CFurnitureNode *object)
    {
        // Out of the catalogue, a click on the middle of the object in view 0.
        if (Browser() && Browser()->isVisible()) Command("BtnRoomCatalogue")->trigger();
        QApplication::processEvents();
        D3DVECTOR lo{3e38f, 3e38f, 3e38f}, hi{-3e38f, -3e38f, -3e38f};
        object->GetAbout()->AddCarriedBox(lo, hi);
        form->D3DApp()->SelectView(0);
        int32_t x = 0, y = 0;
        form->D3DApp()->ProjectToScreenPoint({(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2}, x, y);
        ViewMouse(QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::NoButton);
        ViewMouse(QEvent::MouseButtonPress, {x, y}, Qt::LeftButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, {x, y}, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_TRUE(form->FurnitureTree()->IsSelected(object));
        if (!Panel()->IsActive()) Click(form->MainToolBar()->Button(QStringLiteral("btnSettingsMaterial")), {5, 5});
        EXPECT_TRUE(Panel()->IsActive());
        EXPECT_EQ(Panel()->Node(), GetInfoNode(object));
        QTabBar *bar = Panel()->Pages->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == QStringLiteral("Кромка") && bar->isTabVisible(i)) Click(bar, bar->tabRect(i).center());
        TFrameMatEdge *page = Panel()->FrameMatEdge1;
        EXPECT_TRUE(page->isVisible());
        if (!page->cbIsGrouping->isChecked()) page->cbIsGrouping->click();
        std::vector<std::array<QString, 3>> rows;
        for (int r = 0; r < page->sgEdges->rowCount(); ++r)
            rows.push_back({page->sgEdges->item(r, 0)->text(), page->sgEdges->item(r, 1)->text(), page->sgEdges->item(r, 2)->text()});
        return rows;
    }
    // The project saved, closed and opened again.
    void Reopen()
    {
        const QString file = root.filePath(QStringLiteral("edges.3di"));
        ASSERT_TRUE(form->SaveProjectFile(file));
        form->ClearProject();
        ASSERT_TRUE(form->OpenProject(file));
    }
    void Press(const char *name)
    {
        QAbstractButton *b = nullptr;
        for (QAbstractButton *c : form->findChildren<QAbstractButton *>(QString::fromLatin1(name)))
            if (c->isVisible()) b = c;
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        Click(b, b->rect().center());
        QApplication::processEvents();
    }
    void ViewClick(QPoint at)
    {
        ViewMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        ViewMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        ViewMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // The shipped bands as wide as a plate is thick.
    static QStringList BandsOf(double thickness)
    {
        QStringList bands;
        const Catalogue::TCatalogueDatabases *db = Catalogue::CatalogueDatabases();
        for (unsigned k = 0; k < db->TableEdgeMaterials->Count(); ++k)
            if (const auto *band = db->TableEdgeMaterials->At(int(k)); std::fabs(band->SizeZ - thickness) < 0.0001) bands << band->GetName();
        bands.sort();
        return bands;
    }
    // The top-level object that is not the cabinet "Тумба с полкой 600".
    CFurnitureNode *NotTheCabinet()
    {
        for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
            if (n->GetAbout()->m_Product.article != QStringLiteral("КТ600")) return n;
        return nullptr;
    }
};

// A catalogue cabinet's boards carry no band of the catalogue: every row of their page shows no
// band sizes. "Создание панели" over a drawn rectangle offers, for each shipped plate thickness a
// panel can have (16, 18 and 22 mm), exactly the shipped bands as wide; a panel made of the
// cabinet's carcass plate with one of them lists that band with its width and thickness on its
// page "Кромка", and so after a save and a reopen.
TEST_F(EdgePage, TheShippedBandsOfEveryThicknessReachAPanelAndItsEdgePage)
{
    Drop("Тумба с полкой 600");
    ASSERT_EQ(TopCount(), 1);
    Reopen();
    ASSERT_EQ(TopCount(), 1);
    const std::vector<std::array<QString, 3>> cabinet = EdgeRows(form->FurnitureTree()->GetFirst());
    ASSERT_FALSE(cabinet.empty());
    for (const auto &row : cabinet) {
        EXPECT_EQ(row[1], QStringLiteral("---")) << row[0].toStdString();
        EXPECT_EQ(row[2], QStringLiteral("---")) << row[0].toStdString();
    }
    // Which plates the catalogue holds of each thickness.
    const Catalogue::TCatalogueDatabases *db = Catalogue::CatalogueDatabases();
    const auto className = [db](int32_t key) { return db->TableClasses->FindByKey(key)->GetName(); };
    const struct {
        const char *plate;
        const char *width;
        double thickness;
    } plates[] = {{"Дуб сонома 16 мм", "16", 0.016}, {"Белый 18 мм", "18", 0.018}, {"Мрамор белый 22 мм", "22", 0.022}};

    // The curve editor over a top view, a rectangle drawn.
    form->ApplyLayout(1);
    QApplication::processEvents();
    form->D3DApp()->SelectView(0);
    form->ViewCamera(0)->SetViewAndProjection(1, {3, 20, 3}, {3, 0, 3}, {0, 0, 1}, 0.1f, 1000);
    form->D3DApp()->Render();
    form->findChild<QAction *>(QStringLiteral("mmaSketcher"))->trigger();
    QApplication::processEvents();
    Press("sbDrawMode");
    Press("sbPolygonCreation");
    ViewClick({200, 150});
    ViewClick({450, 350});
    Press("sbObjectMode");
    const QString chosen = QStringLiteral("Кромка Дуб сонома 16x0,4 мм");
    for (const auto &p : plates) {
        SCOPED_TRACE(p.plate);
        const auto *row = db->TablePlateMaterials->FindByName(QString::fromUtf8(p.plate));
        ASSERT_NE(row, nullptr);
        ASSERT_NEAR(row->SizeZ, p.thickness, 1e-6);
        const bool make = p.thickness == 0.016;
        QStringList offered;
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = dynamic_cast<TFMake3DPanel *>(QApplication::activeModalWidget());
            auto *frame = dialog ? dynamic_cast<Catalogue::TFrameDBSelPanelMaterial *>(dialog->MaterialChooser()) : nullptr;
            // A message instead of the dialog fails the test, not hangs it.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << box->text().toStdString();
                box->reject();
            }
            if (!frame) return;
            answered = true;
            Catalogue::TFrameDBSelPlateMaterial *plate = frame->FrameDBSelPlateMaterial1;
            plate->ClassList->setCurrentIndex(plate->ClassList->findText(className(row->Class)));
            plate->WidthList->setCurrentIndex(plate->WidthList->findText(QString::fromUtf8(p.width)));
            plate->MaterialList->setCurrentIndex(plate->MaterialList->findText(QString::fromUtf8(p.plate)));
            if (!frame->cbIsEdge->isChecked()) frame->cbIsEdge->click();
            // Every band the edge picker offers, class by class.
            Catalogue::TFrameDBSelEdgeMaterial *edge = frame->FrameDBSelEdgeMaterial1;
            for (int c = 0; c < edge->ClassList->count(); ++c) {
                edge->ClassList->setCurrentIndex(c);
                for (const QString &name : edge->Lists().Names)
                    if (!name.isEmpty()) offered << name;
            }
            offered.sort();
            if (make) {
                edge->ClassList->setCurrentIndex(edge->ClassList->findText(className(db->TableEdgeMaterials->FindByName(chosen)->Class)));
                edge->MaterialList->setCurrentIndex(edge->MaterialList->findText(chosen));
            }
            dialog->Button(make ? QStringLiteral("bnOK") : QStringLiteral("bnCancel"))->click();
        });
        const int before = TopCount();
        Press("sbMaking3DPanel");
        ASSERT_TRUE(answered);
        EXPECT_EQ(offered, BandsOf(p.thickness));
        EXPECT_FALSE(offered.isEmpty());
        EXPECT_EQ(TopCount(), before + (make ? 1 : 0));
    }

    // The panel made, saved and opened again (twice): its page lists the band on every edge,
    // with the band's width and thickness.
    form->findChild<QAction *>(QStringLiteral("mmaSketcher"))->trigger();
    QApplication::processEvents();
    const std::vector<std::array<QString, 3>> expected{{chosen, QStringLiteral("16"), QStringLiteral("0,4")}};
    for (int i = 0; i < 2; ++i) {
        Reopen();
        ASSERT_EQ(TopCount(), 2);
        ASSERT_NE(NotTheCabinet(), nullptr);
        EXPECT_EQ(EdgeRows(NotTheCabinet()), expected);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}
