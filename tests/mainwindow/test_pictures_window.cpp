// Scratch: what a designer sees.
#include "TestPaths.h"
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "engine/Camera.h"
#include "engine/D3DMesh.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "mainwindow/ui/NewProjectDlg.h"
#include "objects/ObjectDatabases.h"
#include "objects/ui/FrameABaseFolder.h"
#include "objects/ui/ObjectsBrowser.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"
#include "startup/TextureIndex.h"
#include "editing/LightShkaf.h"
#include "raytracer/ui/RayDlg.h"
#include "raytracer/ui/RenderWindow.h"
#include "controls/ui/FloatEdit.h"
#include "objects/ObjectTables.h"
#include "objects/ObjectRows.h"
#include "objects/ui/ObjectsDBForm.h"
#include "objects/ui/ProductEditor.h"
#include "catalogue/ui/PreviewFrame.h"
#include "catalogue/ui/FrameABaseTree.h"
#include <QKeyEvent>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <set>

namespace {

class Pictures : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        Paths::SetProgramFolder(dir.path());
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), dir.path());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        Catalogue::InstallMaterialLookups();
        TextureIndex().ScanTextures();
        Objects::SeedDefaultObjects(Objects::DefaultObjectsFolder(), dir.path());
        Objects::OpenObjectDatabases({}, {}, {});
        OpenWindow(QSize(1280, 800));
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        Objects::CloseObjectDatabases();
        Catalogue::CloseCatalogueDatabases();
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    Objects::TFrameObjectsFolderTree *Browser() { return form->findChild<Objects::TFrameObjectsFolderTree *>(); }
    QListWidget *List() { return Browser()->FrameABaseFolderTree1->List->ListView; }
    QListWidgetItem *ItemNamed(const QString &name)
    {
        for (int i = 0; i < List()->count(); ++i)
            if (List()->item(i)->text() == name) return List()->item(i);
        return nullptr;
    }
    void ListMouse(QEvent::Type type, QPoint p)
    {
        QMouseEvent e(type, p, List()->viewport()->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &e);
    }
    void OpenFolder(const QString &name)
    {
        QListWidgetItem *folder = ItemNamed(name);
        ASSERT_TRUE(folder) << name.toStdString();
        const QPoint at = List()->visualItemRect(folder).center();
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                          QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
            ListMouse(type, at);
    }
};

TEST_F(Pictures, Scratch)
{
    form->NewItemClick();
    TNewProjectDlg *dialog = form->NewProjectDlg();
    ASSERT_TRUE(dialog);
    dialog->CreateBtn->click();
    QApplication::processEvents();
    printf("lamps %zu\n", LightShkaf::List().size());
    Command("BtnRoomCatalogue")->trigger();
    QApplication::processEvents();
    OpenFolder(QStringLiteral("Кухня - нижние модули"));
    QListWidgetItem *item = ItemNamed(QStringLiteral("Стол-тумба 400"));
    ASSERT_TRUE(item);
    const QPoint at = List()->visualItemRect(item).center();
    ListMouse(QEvent::MouseButtonPress, at);
    ListMouse(QEvent::MouseButtonRelease, at);
    const QPoint centre = ViewWidget()->geometry().center();
    Send(QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseMove, centre + QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, centre + QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, centre + QPoint(1, 1), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    form->FurnitureTree()->DeselectAll();
    std::function<void(CFurnitureNode *, int)> dump = [&](CFurnitureNode *n, int depth) {
        for (; n; n = n->GetNext()) {
            printf("%*s%s\n", depth * 2, "", qPrintable(n->GetAbout()->m_Product.name));
            if (n->IsChild()) {
                if (n->GetData() && n->GetData()->m_pMesh) {
                    _COMPLEXMESH *m = AsComplexMesh(n->GetData()->m_pMesh);
                    for (int g = 0; g < m->MaterialCount(); ++g) {
                        const MeshMaterialData &md = m->GetMesh()->Materials[size_t(g)];
                        const TEXTURESTATE &s = m->TextureState(g);
                        printf("%*s  [%s] tex=%s diff=%.2f,%.2f,%.2f amb=%.2f tile=%.3f,%.3f word=%x\n", depth * 2, "",
                               qPrintable(md.Name), qPrintable(md.TextureName), md.Material.diffuse.r, md.Material.diffuse.g,
                               md.Material.diffuse.b, md.Material.ambient.r, s.TileSizeU, s.TileSizeV, s.MappingWord);
                    }
                }
            } else
                dump(n->GetChild(), depth + 1);
        }
    };
    dump(form->FurnitureTree()->GetFirst(), 0);
    CFurnitureNode *unit = nullptr;
    for (CFurnitureNode *n = form->FurnitureTree()->GetFirst(); n; n = n->GetNext())
        if (n->GetAbout()->m_Product.name == QStringLiteral("Стол-тумба 400")) unit = n;
    ASSERT_TRUE(unit);
    D3DVECTOR lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    unit->GetAbout()->AddCarriedBox(lo, hi);
    {
        D3DMATRIX m = unit->GetAbout()->m_mLocal;
        m(3, 0) += -0.2f - lo.x;
        m(3, 2) += -2.4f - lo.z;
        form->FurnitureTree()->SetNodeMatrix(unit, m);
        form->FurnitureTree()->ApplyMatrix(unit, nullptr);
        lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
        unit->GetAbout()->AddCarriedBox(lo, hi);
    }
    printf("box %.2f %.2f %.2f - %.2f %.2f %.2f\n", lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
    const D3DVECTOR c{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    form->ViewCamera(0)->SetViewAndProjection(0, {c.x + 0.9f, c.y + 0.9f, c.z + 1.6f}, c, {0, 1, 0}, 0.1f, 1000);
    const QImage shot = RenderedViews();
    shot.save(QStringLiteral("/tmp/pictures71-scratch.png"));
    TRayDlg *ray = form->RayDlg();
    TRenderDlg *window = form->RenderWindow();
    ray->InitSizeLimits();
    ray->WidthEdit->WriteValue(640);
    ray->HeightEdit->WriteValue(400);
    QTimer::singleShot(0, window, [&] { window->close(); });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QApplication::sendEvent(form->DrawPanel(), &press);
    window->ShownPicture().save(QStringLiteral("/tmp/pictures71-render.png"));
    Command("mmaObjects")->trigger();
    QApplication::processEvents();
    auto *editor = form->findChild<Objects::TObjectsDBForm *>();
    ASSERT_TRUE(editor);
    for (Objects::TDBRowObjectProduct *r : Objects::ObjectDatabases()->DBTableObjectProducts->Rows)
        if (r->GetName() == QStringLiteral("Стол-тумба 400")) editor->FrameABaseTree1->SelectRow(r);
    QApplication::processEvents();
    Catalogue::TD3DPreviewFrame *preview = editor->FrameDBRowObjectProduct1->D3DPreviewFrame1;
    preview->GrabPicture().save(QStringLiteral("/tmp/pictures71-preview.png"));
    editor->close();
}

}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
