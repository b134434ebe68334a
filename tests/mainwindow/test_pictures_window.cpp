// Pictures and colours as a designer meets them in the real main window over the shipped data
// (first start): a new room comes dressed with a white ceiling, bricks, parquet and a product's
// wood show at their texture sizes, the room is lit by its light scheme so that the render
// looks like the view with shadows added, fronts show near their colour, and the catalogue
// editor's preview shows a product in its colours.
#include "DisplayTestMain.h"
#include "ShippedCatalogues.h"
#include "MainWindowTest.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/ui/PreviewFrame.h"
#include "controls/ui/FloatEdit.h"
#include "editing/LightShkaf.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "mainwindow/ui/StartDialog.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"
#include "objects/ObjectTables.h"
#include "objects/ui/FrameABaseFolder.h"
#include "objects/ui/ObjectsBrowser.h"
#include "objects/ui/ObjectsDBForm.h"
#include "objects/ui/ProductEditor.h"
#include "raytracer/ui/RayDlg.h"
#include "raytracer/ui/RenderWindow.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "walls/ui/CoveringFrames.h"
#include "walls/ui/DecorChooser.h"
#include "walls/ui/RoomsMode.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

double Luminance(QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); }

class Pictures : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        // A first start: the data folder, the catalogue with its textures and light schemes,
        // the objects catalogue.
        Paths::SetProgramFolder(dir.path());
        Paths::SeedDataFolder(Paths::InstalledDataFolder(), dir.path());
        ASSERT_NO_FATAL_FAILURE(OpenShippedCatalogues(dir.path()));
        // The program's window: the start window and the new-project dialog on.
        form = std::make_unique<TSDIAppForm>();
        form->ShowNewProjectDialog = true;
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->resize(1280, 800);
        form->show();
        QApplication::processEvents();
        form->ApplyLayout(1);
        form->D3DApp()->CameraLightOn = false;
        QApplication::processEvents();
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        CloseShippedCatalogues();
    }

    CMyD3DApp &App() { return *form->D3DApp(); }
    CWallList &Walls() { return form->Rooms()->List(); }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }

    // "Новый проект" of the start window: the room of the new-project dialog's sizes (5 x 5 m,
    // 2.7 m high, its middle at the origin, the side towards -z open).
    void NewRoom()
    {
        TFormNewProject *start = form->StartDialog();
        ASSERT_TRUE(start && start->isVisible());
        QTest::mouseClick(start->sbNew, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(Walls().rooms.size(), 1u);
    }
    // The coverings page of the rooms mode.
    TRoomPropFrm *Coverings()
    {
        Command("BtnRoom")->setChecked(true);
        QApplication::processEvents();
        return form->Rooms()->CoveringsFrame();
    }
    void Dress(TUseWallMaterialFrm *frame, const QString &decor)
    {
        frame->MaterialCatBtn->click();
        TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
        ASSERT_TRUE(chooser && chooser->isVisible());
        chooser->SelectMaterial(decor);
        chooser->SelectButton->click();
        chooser->CloseButton->click();
        ASSERT_EQ(frame->ShownName().toStdString(), decor.toStdString());
    }

    // A product pressed in the objects browser, dropped in the view and set with its box's
    // lowest corner at (x, 0, z); nothing selected afterwards.
    CFurnitureNode *Furnish(const QString &folder, const QString &name, float x, float z)
    {
        Command("BtnRoomCatalogue")->trigger();
        QApplication::processEvents();
        auto *browser = form->findChild<Objects::TFrameObjectsFolderTree *>();
        QListWidget *list = browser ? browser->FrameABaseFolderTree1->List->ListView : nullptr;
        EXPECT_TRUE(list);
        if (!list) return nullptr;
        const auto press = [&](const QString &text, bool twice) {
            QListWidgetItem *item = nullptr;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == text) item = list->item(i);
            EXPECT_TRUE(item) << text.toStdString();
            if (!item) return;
            list->scrollToItem(item);
            const QPoint at = list->visualItemRect(item).center();
            std::vector<QEvent::Type> types{QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
            if (twice) types.insert(types.end(), {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
            for (QEvent::Type type : types) {
                QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(list->viewport(), &e);
            }
        };
        press(folder, true);
        press(name, false);
        std::set<CFurnitureNode *> old;
        for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext()) old.insert(n);
        const QPoint centre = ViewWidget()->geometry().center();
        Send(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseMove, centre + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, centre + QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, centre + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
        Command("BtnRoomCatalogue")->trigger();
        CFurnitureNode *node = form->FurnitureTree()->GetFirst();
        while (node && old.count(node)) node = node->GetNext();
        EXPECT_TRUE(node) << name.toStdString() << " was not placed";
        if (!node) return nullptr;
        D3DVECTOR lo, hi;
        Box(node, lo, hi);
        D3DMATRIX m = node->GetAbout()->m_mLocal;
        m(3, 0) += x - lo.x;
        m(3, 1) -= lo.y;
        m(3, 2) += z - lo.z;
        form->FurnitureTree()->SetNodeMatrix(node, m);
        form->FurnitureTree()->ApplyMatrix(node, nullptr);
        form->FurnitureTree()->DeselectAll();
        return node;
    }
    static void Box(CFurnitureNode *node, D3DVECTOR &lo, D3DVECTOR &hi)
    {
        lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
        node->GetAbout()->AddCarriedBox(lo, hi);
    }

    // View 0 textured, looking from `eye` at `target`, and its picture.
    QImage Look(const D3DVECTOR &eye, const D3DVECTOR &target, const D3DVECTOR &up = {0, 1, 0})
    {
        form->ViewCamera(0)->SetViewAndProjection(0, eye, target, up, 0.1f, 1000);
        App().SetViewRenderMode(0, 0);
        App().RenderAllViews = true;
        App().Render();
        QApplication::processEvents();
        return ViewWidget()->grabFramebuffer();
    }
    // Where a scene point shows in view 0's picture.
    QPointF At(const D3DVECTOR &p)
    {
        App().SelectView(0);
        float x = 0, y = 0;
        App().ProjectToScreen(p, x, y);
        return QPointF(x, y) - ViewWidget()->pos();
    }
    // The luminance along the picture's line from `a` to `b` (one sample a pixel, each the mean
    // of the band 40 pixels either side of the line), with the scene length one sample spans.
    struct TProfile {
        std::vector<double> Values;
        double MetresPerSample = 0;
    };
    TProfile Profile(const QImage &picture, const D3DVECTOR &a, const D3DVECTOR &b)
    {
        const QPointF pa = At(a), pb = At(b);
        const double length = std::hypot(pb.x() - pa.x(), pb.y() - pa.y());
        const int n = int(length);
        TProfile out;
        if (n < 2) return out;
        const QPointF across(-(pb.y() - pa.y()) / length, (pb.x() - pa.x()) / length);
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            int count = 0;
            for (int k = -40; k <= 40; ++k) {
                const QPoint at = (pa + (pb - pa) * (double(i) / n) + across * k).toPoint();
                if (picture.rect().contains(at)) sum += Luminance(picture.pixel(at)), ++count;
            }
            EXPECT_GT(count, 40) << "the line leaves the picture at sample " << i;
            out.Values.push_back(count ? sum / count : 0);
        }
        out.MetresPerSample = double(Length(b - a)) / n;
        return out;
    }
    // The length (metres) after which the profile repeats best, searched between two lengths:
    // the lag of the highest autocorrelation.
    static double Period(const TProfile &p, double shortest, double longest)
    {
        const std::vector<double> &v = p.Values;
        if (v.size() < 8 || p.MetresPerSample <= 0) return 0;
        double mean = 0;
        for (double x : v) mean += x;
        mean /= double(v.size());
        double best = -2, period = 0;
        const int from = std::max(1, int(shortest / p.MetresPerSample)), to = int(longest / p.MetresPerSample);
        for (int lag = from; lag <= to && lag < int(v.size()) / 2; ++lag) {
            double sum = 0, a2 = 0, b2 = 0;
            for (size_t i = 0; i + size_t(lag) < v.size(); ++i) {
                const double a = v[i] - mean, b = v[i + size_t(lag)] - mean;
                sum += a * b, a2 += a * a, b2 += b * b;
            }
            const double r = a2 > 0 && b2 > 0 ? sum / std::sqrt(a2 * b2) : 0;
            if (r > best) best = r, period = lag * p.MetresPerSample;
        }
        return best > 0.3 ? period : 0; // a pattern that hardly repeats has no period
    }

    // The period of a shipped texture picture down its rows (each row's mean), in metres when the
    // picture is `size` metres high; 0 when it does not repeat in the range.
    double TexturePeriod(const char *file, double size, double shortest, double longest)
    {
        const QImage texture(dir.filePath(QStringLiteral("Textures/")) + QLatin1String(file));
        EXPECT_FALSE(texture.isNull()) << file;
        TProfile column;
        for (int y = 0; y < texture.height(); ++y) {
            double sum = 0;
            for (int x = 0; x < texture.width(); ++x) sum += Luminance(texture.pixel(x, y));
            column.Values.push_back(sum / texture.width());
        }
        column.MetresPerSample = size / texture.height();
        const double period = Period(column, shortest, longest);
        EXPECT_GT(period, 0) << file << " shows no pattern";
        return period;
    }

    // The standard render (F9) at the view's size, as the render window shows it.
    QImage Render()
    {
        TRayDlg *ray = form->RayDlg();
        TRenderDlg *window = form->RenderWindow();
        EXPECT_TRUE(ray && window);
        if (!ray || !window) return {};
        ray->InitSizeLimits();
        ray->WidthEdit->WriteValue(ViewWidget()->width());
        ray->HeightEdit->WriteValue(ViewWidget()->height());
        QTimer::singleShot(0, window, [window] { window->close(); });
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
        QApplication::sendEvent(form->DrawPanel(), &press);
        EXPECT_TRUE(window->Error().isEmpty()) << window->Error().toStdString();
        return window->ShownPicture().convertToFormat(QImage::Format_RGB32);
    }
};

// A new room comes dressed, its ceiling white; bricks on the walls, the parquet's planks and a
// product's wood grain each repeat on screen as their picture does at the size the decor gives.
TEST_F(Pictures, CoveringsAndWoodShowAtTheirTextureSizesUnderAWhiteCeiling)
{
    ASSERT_NO_FATAL_FAILURE(NewRoom());
    TRoomPropFrm *page = Coverings();
    EXPECT_EQ(page->UseWallMaterialFrm2->ShownName().toStdString(), "Потолок белый");
    EXPECT_EQ(Walls().rooms[0]->ceilMaterial.Name.toStdString(), "Потолок белый");
    EXPECT_EQ(Walls().rooms[0]->floorMaterial.Name.toStdString(), "Паркет дуб");
    ASSERT_NO_FATAL_FAILURE(Dress(page->UseWallMaterialFrm3, QStringLiteral("Стена кирпич")));
    Command("BtnRoom")->setChecked(false);
    CFurnitureNode *unit = Furnish(QStringLiteral("Кухня - нижние модули"), QStringLiteral("Стол-тумба 400"), -1.2f, 0.6f);
    ASSERT_TRUE(unit);
    D3DVECTOR lo, hi;
    Box(unit, lo, hi);

    // The far wall of the new room (it has three) straight on: bricks of a 0.5 m picture.
    const double course = TexturePeriod("brick.jpg", 0.5, 0.04, 0.15);
    const float wall = 2.45f;
    QImage picture = Look({0.8f, 1.35f, wall - 1.6f}, {0.8f, 1.35f, wall});
    EXPECT_NEAR(Period(Profile(picture, {0.8f, 1.0f, wall}, {0.8f, 1.7f, wall}), 0.04, 0.15), course, course * 0.15)
        << "courses of bricks";
    // The floor from above: the planks of a 0.6 m picture.
    const double row = TexturePeriod("floor01.jpg", 0.6, 0.08, 0.22);
    picture = Look({0.57f, 1.4f, -0.8f}, {0.57f, 0, -0.8f}, {0, 0, 1});
    EXPECT_NEAR(Period(Profile(picture, {0.57f, 0, -1.1f}, {0.57f, 0, -0.5f}), 0.08, 0.22), row, row * 0.15) << "rows of planks";
    // The product's side straight on: the oak's grain of a 0.8 m picture across its depth.
    const double grain = TexturePeriod("wood01.jpg", 0.8, 0.03, 0.1);
    const float side = lo.x - 0.01f, y = (lo.y + hi.y) / 2, z = (lo.z + hi.z) / 2;
    picture = Look({side - 0.7f, y, z}, {side, y, z});
    EXPECT_NEAR(Period(Profile(picture, {side, y, lo.z + 0.03f}, {side, y, hi.z - 0.03f}), 0.03, 0.1), grain, grain * 0.15)
        << "grain lines";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// A new room takes the evenly lit light scheme: its lamps light the white front of a cabinet
// near its colour, brighter nearer the lamps above; the render shows the view's colours, not
// burnt out, and adds the lamps' shadows.
TEST_F(Pictures, ANewRoomIsLitByItsSchemeAndItsRenderLooksLikeTheViewWithShadows)
{
    ASSERT_NO_FATAL_FAILURE(NewRoom());
    EXPECT_EQ(form->Document()->Lamps.size(), 4u) << "the lamps of \"равномерно освещённая\"";
    // The lamps light the room unseen: the view as it shows now has none of their blue markers
    // (the caption's blue at the top and the active view's blue frame are left out).
    QApplication::processEvents();
    const QImage now = ViewWidget()->grabFramebuffer();
    int blue = 0;
    for (int j = 30; j < now.height() - 3; ++j)
        for (int i = 3; i < now.width() - 3; ++i) {
            const QRgb c = now.pixel(i, j);
            blue += qBlue(c) > 180 && qRed(c) < 80 && qGreen(c) < 80;
        }
    EXPECT_EQ(blue, 0) << "pixels of lamp markers";
    CFurnitureNode *unit = Furnish(QStringLiteral("Кухня - нижние модули"), QStringLiteral("Стол-тумба 400"), -0.2f, -2.3f);
    ASSERT_TRUE(unit);
    D3DVECTOR lo, hi;
    Box(unit, lo, hi);
    const float front = hi.z + 0.001f, x = (lo.x + hi.x) / 2;
    const QImage view = Look({x + 0.9f, 1.5f, front + 2.2f}, {x, 0.45f, front});
    const D3DVECTOR middle{x, 0.5f, front}, top{x, hi.y - 0.08f, front}, low{x, lo.y + 0.2f, front};
    const auto lum = [](const QImage &image, QPointF p) { return Luminance(image.pixel(p.toPoint())); };
    // The white of the front (0.957) at 0.7 of it or more, never burnt out, and not flat.
    const double shown = lum(view, At(middle));
    EXPECT_GE(shown, 0.7 * 0.957 * 255) << "the front in the view";
    EXPECT_LT(shown, 250) << "the front in the view";
    EXPECT_GT(lum(view, At(top)) - lum(view, At(low)), 3) << "the lamps above light the front's top more";

    const QImage render = Render();
    ASSERT_EQ(render.size(), view.size());
    EXPECT_NEAR(lum(render, At(middle)), shown, 12) << "the front in the render";
    const QPointF floor = At({x + 0.6f, 0, front + 0.4f});
    EXPECT_NEAR(lum(render, floor), lum(view, floor), 12) << "the floor in the render";
    // The same render without the lamps' shadows is lighter where the cabinet shades the room.
    for (LightShkaf *lamp : form->Document()->Lamps) lamp->SetCastShadows(false);
    const QImage unshaded = Render();
    int shaded = 0;
    for (int j = 0; j < render.height(); ++j)
        for (int i = 0; i < render.width(); ++i) shaded += Luminance(unshaded.pixel(i, j)) - Luminance(render.pixel(i, j)) > 20;
    EXPECT_GT(shaded, render.width() * render.height() / 200) << "pixels in a shadow";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// The objects catalogue's editor shows the chosen product in its colours: neither washed out
// to white nor black, its oak's colour visible.
TEST_F(Pictures, TheCatalogueEditorsPreviewShowsAProductInItsColours)
{
    ASSERT_NO_FATAL_FAILURE(NewRoom());
    Command("mmaObjects")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<Objects::TObjectsDBForm *>();
    ASSERT_TRUE(editor && editor->isVisible());
    for (Objects::TDBRowObjectProduct *r : Objects::ObjectDatabases()->DBTableObjectProducts->Rows)
        if (r->GetName() == QStringLiteral("Стол-тумба 400")) editor->FrameABaseTree1->SelectRow(r);
    QApplication::processEvents();
    Catalogue::TD3DPreviewFrame *preview = editor->FrameDBRowObjectProduct1->D3DPreviewFrame1;
    ASSERT_TRUE(preview->Tree() && preview->Tree()->GetFirst());
    const QImage picture = preview->GrabPicture().convertToFormat(QImage::Format_RGB32);
    const double background = Luminance(picture.pixel(1, 1));
    double sum = 0, red = 0, blue = 0;
    int product = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (std::abs(Luminance(c) - background) < 25) continue;
            ++product, sum += Luminance(c), red += qRed(c), blue += qBlue(c);
        }
    ASSERT_GT(product, picture.width() * picture.height() / 10) << "the product shows";
    EXPECT_GT(sum / product, 80) << "not black";
    EXPECT_LT(sum / product, 215) << "not washed out";
    EXPECT_GT(red / product, blue / product + 20) << "the oak's colour";
    editor->close();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
