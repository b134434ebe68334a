// Rendering in the real main window: F9 renders the opened room at twice the size into the
// print picture and shows it halved; the window saves and prints it; "Окружение" sets the views'
// background, which the project keeps.
#include "DisplayTestMain.h"
#include "MainWindowFixture.h"
#include "controls/ui/FloatEdit.h"
#include "editing/SceneEdit.h"
#include "mainwindow/ui/NewProjectDlg.h"
#include "scene/Shkaf.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "framework/Error.h"
#include "framework/IniFile.h"
#include "infotree/InfoProgress.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "framework/Settings.h"
#include "project/ProjectFile.h"
#include "raytracer/RenderSettings.h"
#include "raytracer/ui/BackgroundFrame.h"
#include "raytracer/ui/RayDlg.h"
#include "raytracer/ui/RenderWindow.h"
#include "startup/ui/PictureLoading.h"
#include "TestShots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace main_window_render_test {

// A closed box of twelve triangles each way round, its faces' normals outwards.
shkaf Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    shkaf object;
    Obj part;
    part.name = QStringLiteral("Корпус");
    const auto corner = [&](int i) { return std::array<float, 3>{i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0}; };
    const struct {
        int q[4];
        float n[3];
    } quads[] = {{{0, 1, 3, 2}, {0, 0, -1}}, {{4, 6, 7, 5}, {0, 0, 1}}, {{0, 4, 5, 1}, {0, -1, 0}},
                 {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 5, 7, 3}, {1, 0, 0}}};
    fmat group;
    group.name = QStringLiteral("Дуб");
    for (const auto &quad : quads) {
        const int base = int(part.vertices.size());
        for (int k = 0; k < 4; ++k) {
            const auto p = corner(quad.q[k]);
            part.vertices.push_back({p[0], p[1], p[2], float(k & 1), float(k >> 1), quad.n[0], quad.n[1], quad.n[2]});
        }
        for (const auto &t : {std::array<int, 3>{0, 1, 2}, {0, 2, 3}, {2, 1, 0}, {3, 2, 0}}) {
            ObjFace f;
            f.a = base + t[0];
            f.b = base + t[1];
            f.c = base + t[2];
            group.indices.push_back(int(part.faces.size()));
            part.faces.push_back(f);
        }
    }
    part.materials.Add(group);
    object.parts.push_back(part);
    object.ApplyMaterialNames();
    return object;
}

// The printed PDF's first page as pixels at 72 per inch (pdftoppm); null when it cannot be read.
QImage RenderPrintedPage(const QString &pdf)
{
    const QString stem = pdf + QStringLiteral("-page");
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                              QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                              QStringLiteral("-singlefile"), pdf, stem});
    if (!raster.waitForFinished(30000) || raster.exitCode() != 0) return {};
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Where on the page the picture shows best, centred across the page at any width and height
// of its shape: the mean difference per channel (0..255) of 16 x 12 points read back there.
double PrintedPictureMismatch(const QImage &page, const QImage &picture)
{
    double best = 255;
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    for (int w = page.width() / 3; w <= page.width(); ++w) {
        const int h = int(std::lround(double(w) * source.height() / source.width()));
        const int x0 = (page.width() - w) / 2;
        for (int y0 = 0; y0 + h <= page.height(); ++y0) {
            double sum = 0;
            for (int j = 0; j < 12; ++j)
                for (int i = 0; i < 16; ++i) {
                    const double u = (i + 0.5) / 16, v = (j + 0.5) / 12;
                    const QRgb a = page.pixel(x0 + int(u * w), y0 + int(v * h));
                    const QRgb b = source.pixel(int(u * source.width()), int(v * source.height()));
                    sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                }
            best = std::min(best, sum / (16 * 12 * 3));
        }
    }
    return best;
}

class Render : public MainWindow {
protected:
    // A new room of the new-project dialog with a cabinet in it.
    void RoomWithProduct()
    {
        form->NewItemClick();
        TNewProjectDlg *dialog = form->NewProjectDlg();
        ASSERT_TRUE(dialog);
        dialog->CreateBtn->click();
        QApplication::processEvents();
        const shkaf cabinet = Box(-0.4f, 0, 0.5f, 0.4f, 0.9f, 1.1f);
        ASSERT_TRUE(InsertObject(form->FurnitureTree(), &cabinet, 0));
        form->FurnitureTree()->DeselectAll();
        form->D3DApp()->RenderAllViews = true;
        form->D3DApp()->Render();
    }
    // The room with a product, to be rendered at width x height (twice that in the picture).
    void RoomToRender(int width, int height)
    {
        RoomWithProduct();
        TRayDlg *dialog = form->RayDlg();
        ASSERT_TRUE(dialog && form->RenderWindow());
        dialog->InitSizeLimits();
        dialog->WidthEdit->WriteValue(width);
        dialog->HeightEdit->WriteValue(height);
    }
    void PressF9()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
        QApplication::sendEvent(form->DrawPanel(), &press);
    }
    QByteArray AmbientOf(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const Project::TChunk &c : Project::SplitChunks(f.readAll()))
            if (c.Tag == Project::TAG_AMBIENT) return QByteArray(c.Payload.constData(), c.Payload.size());
        return {};
    }
    QRgb CornerPixel()
    {
        CMyD3DApp *app = form->D3DApp();
        app->RenderAllViews = true;
        app->Render();
        QApplication::processEvents();
        const QImage view = form->DrawPanel()->Device().ViewImage(0);
        return view.pixel(view.width() - 12, view.height() - 12);
    }
};

TEST_F(Render, F9RendersTheRoomAtTwiceTheSizeShowsItHalvedSavesAndPrintsIt)
{
    TRayDlg *dialog = form->RayDlg();
    TRenderDlg *window = form->RenderWindow();
    ASSERT_NO_FATAL_FAILURE(RoomToRender(400, 300));
    const QString saved = dir.filePath(QStringLiteral("room"));
    const QString pdf = dir.filePath(QStringLiteral("room.pdf"));
    window->ChooseSaveName = [&](QString &name, int &filter) {
        name = saved;
        filter = 2;
        return true;
    };
    form->RoomPrintPdf = pdf;
    bool shown = false, keptOnTop = false, timerRan = false, boxShown = false, rayBoxShown = true;
    bool saveLetGo = true;
    QTimer::singleShot(0, window, [&] {
        shown = window->isVisible();
        keptOnTop = window->KeepOnTop;
        timerRan = window->Timer1->isActive();
        boxShown = window->RenderBox->isVisible();
        rayBoxShown = window->RenderBoxRay->isVisible();
        window->findChild<QToolButton *>(QStringLiteral("btnSaveRender"))->click();
        saveLetGo = !window->KeepOnTop && !window->Timer1->isActive();
        window->findChild<QToolButton *>(QStringLiteral("btnPrintRender"))->click();
        window->findChild<QToolButton *>(QStringLiteral("btnCloseRender"))->click();
    });
    PressF9();
    EXPECT_TRUE(shown) << "the render window was shown";
    EXPECT_TRUE(keptOnTop && timerRan) << "a shown render stays on top";
    EXPECT_TRUE(boxShown && !rayBoxShown) << "the standard picture shows, not the traced one";
    EXPECT_TRUE(saveLetGo) << "saving lets go of the top";
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_FALSE(window->RenderBox->isVisible()) << "closing hides the picture";
    EXPECT_TRUE(window->HasRenderApp()) << "the render's application lives until the next render";
    ASSERT_TRUE(window->RenderApp());
    EXPECT_EQ(window->RenderTree, form->FurnitureTree());
    // A move tells the render's views where the window stands now.
    QMoveEvent moved(QPoint(37, 41), window->pos());
    QApplication::sendEvent(window, &moved);
    EXPECT_EQ(window->RenderApp()->Views[0].ScreenX, 37);
    EXPECT_EQ(window->RenderApp()->Views[0].ScreenY, 41);
    // The picture shown is the print picture read back at half size.
    EXPECT_EQ(window->ShownPicture(), LoadPictureHalfSize(TRenderDlg::PrintPicturePath()));
    EXPECT_TRUE(window->Error().isEmpty()) << window->Error().toStdString();
    const QImage print(TRenderDlg::PrintPicturePath());
    EXPECT_EQ(print.size(), QSize(800, 600));
    EXPECT_EQ(window->ShownPicture().size(), QSize(400, 300));
    // The room shows: the picture is not the background alone.
    const QImage &shown_ = window->ShownPicture();
    const QRgb corner = shown_.pixel(1, 1);
    int differing = 0;
    for (int y = 0; y < shown_.height(); y += 10)
        for (int x = 0; x < shown_.width(); x += 10) differing += shown_.pixel(x, y) != corner;
    EXPECT_GT(differing, 20);
    EXPECT_EQ(QImage(saved + QStringLiteral(".jpg")).size(), QSize(800, 600));
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(4) == "%PDF");
    printed.close();
    // The printed page carries the print picture under the order's lines.
    const QImage page = RenderPrintedPage(pdf);
    ASSERT_FALSE(page.isNull()) << "pdftoppm could not read the printed page";
    EXPECT_LT(PrintedPictureMismatch(page, print), 12.0);
    TestShots::Save(page, QStringLiteral("nk3d-render-print.png"));
    // Without antialiasing the W x H render is kept as made, not halved.
    dialog->SmoothDX->setChecked(false);
    QTimer::singleShot(0, window, [&] { window->close(); });
    PressF9();
    EXPECT_EQ(QImage(TRenderDlg::PrintPicturePath()).size(), QSize(400, 300));
    EXPECT_EQ(window->ShownPicture(), QImage(TRenderDlg::PrintPicturePath())) << "the print picture as read back";
    dialog->SmoothDX->setChecked(true);
    // "Render" in the view menu starts the same render.
    QAction *render1 = form->findChild<QAction *>(QStringLiteral("Render1"));
    ASSERT_TRUE(render1);
    bool shownAgain = false;
    QTimer::singleShot(0, window, [&] {
        shownAgain = window->isVisible();
        window->close();
    });
    render1->trigger();
    EXPECT_TRUE(shownAgain);
    // The main window's views draw as before.
    EXPECT_FALSE(form->DrawPanel()->Device().ViewImage(0).isNull());
}

// "Сохранить" of the render window: the extension typed decides the picture's type whatever
// filter is chosen; a name without one, or with one of no picture type, takes the filter's.
TEST_F(Render, TheTypedExtensionDecidesTheTypeOfTheSavedPicture)
{
    TRenderDlg *window = form->RenderWindow();
    ASSERT_NO_FATAL_FAILURE(RoomToRender(160, 120));
    const struct {
        const char *typed;
        int filter;
        const char *written;
        bool jpeg;
    } cases[] = {
        {"render.jpg", 1, "render.jpg", true},     {"shot.JPEG", 1, "shot.JPEG", true},
        {"plain.bmp", 2, "plain.bmp", false},      {"bare", 2, "bare.jpg", true},
        {"bare1", 1, "bare1.bmp", false},          {"odd.xyz", 2, "odd.xyz", true},
        {"odd1.xyz", 1, "odd1.xyz", false},
    };
    QTimer::singleShot(0, window, [&] {
        for (const auto &c : cases) {
            window->ChooseSaveName = [&](QString &name, int &filter) {
                name = dir.filePath(QString::fromLatin1(c.typed));
                filter = c.filter;
                return true;
            };
            window->findChild<QToolButton *>(QStringLiteral("btnSaveRender"))->click();
        }
        window->findChild<QToolButton *>(QStringLiteral("btnCloseRender"))->click();
    });
    PressF9();
    for (const auto &c : cases) {
        QFile f(dir.filePath(QString::fromLatin1(c.written)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.typed;
        const QByteArray head = f.read(2);
        EXPECT_EQ(head, c.jpeg ? QByteArray("\xff\xd8", 2) : QByteArray("BM")) << c.typed;
        EXPECT_EQ(QImage(f.fileName()).size(), QSize(320, 240)) << c.typed;
    }
}

// A progress window whose user cancels at the first step.
class TCancelAtOnce : public InfoFurniture::IInfoProgress {
public:
    int Steps = 0;
    QString StepText;
    bool Begin(uint32_t) override { return true; }
    void Step() override
    {
        ++Steps;
        StepText = ObjectName;
        throw NkError(QStringLiteral("cancelled"));
    }
    void End() override {}
};

// The render's own application names materials as the document's catalogue does.
TEST_F(Render, TheRendersApplicationAsksTheDocumentsCatalogue)
{
    RoomWithProduct();
    form->D3DApp()->Materials.MaterialNameExists = [](const QString &name) { return name == QStringLiteral("Орех"); };
    TRenderDlg *window = form->RenderWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->RenderPicture(200, 150)) << window->Error().toStdString();
    ASSERT_TRUE(window->RenderApp());
    EXPECT_TRUE(window->RenderApp()->Materials.NameExists(QStringLiteral("Орех")));
    EXPECT_FALSE(window->RenderApp()->Materials.NameExists(QStringLiteral("Ясень")));
}

TEST_F(Render, ACancelDuringTheLampShadowsEndsTheStartWithoutShowingTheWindow)
{
    RoomWithProduct();
    TRayDlg *dialog = form->RayDlg();
    TRenderDlg *window = form->RenderWindow();
    ASSERT_TRUE(dialog && window);
    dialog->InitSizeLimits();
    dialog->WidthEdit->WriteValue(200);
    dialog->HeightEdit->WriteValue(150);
    InfoFurniture::IInfoProgress *&shown = InfoFurniture::FindInfoTree(form->FurnitureTree())->Parts.Progress;
    InfoFurniture::IInfoProgress *before = shown;
    TCancelAtOnce cancel;
    shown = &cancel;
    const bool started = dialog->StartButtonClick();
    shown = before;
    EXPECT_FALSE(started);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(cancel.Steps, 1) << "nothing steps once the user cancelled";
    EXPECT_EQ(cancel.StepText, QStringLiteral("шаг 1 из 5"));
    // The main window's views still draw.
    EXPECT_FALSE(form->DrawPanel()->Device().ViewImage(0).isNull());
}

// The print picture's file cannot be made (a file stands where its folder should): the render
// ends with the message and shows nothing new; once the folder can be made, it renders again.
TEST_F(Render, APrintPictureThatCannotBeWrittenEndsTheRenderWithItsMessage)
{
    RoomWithProduct();
    TRenderDlg *window = form->RenderWindow();
    ASSERT_TRUE(window);
    const QString folder = QFileInfo(TRenderDlg::PrintPicturePath()).path();
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QImage before = window->ShownPicture();
    EXPECT_FALSE(window->RenderPicture(200, 150));
    EXPECT_EQ(window->Error(), QStringLiteral("Не удалось записать файл %1").arg(TRenderDlg::PrintPicturePath()));
    EXPECT_EQ(window->ShownPicture(), before) << "nothing new is shown";
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(window->RenderPicture(200, 150)) << window->Error().toStdString();
    EXPECT_EQ(window->ShownPicture(), LoadPictureHalfSize(TRenderDlg::PrintPicturePath()));
    window->close();
}

// Each render puts its print picture in the last one's place whole: the plain save's bytes of the
// full picture, the permissions the file had, nothing else left in the folder.
TEST_F(Render, ARenderReplacesThePrintPictureWholeKeepingItsPermissions)
{
    RoomWithProduct();
    TRenderDlg *window = form->RenderWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->RenderPicture(200, 150)) << window->Error().toStdString();
    const QString path = TRenderDlg::PrintPicturePath();
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, own));
    ASSERT_TRUE(window->RenderPicture(160, 120)) << window->Error().toStdString();
    EXPECT_EQ(QFile::permissions(path) & ~QFileDevice::Permissions(0x0F00), own); // the running user's rights aside
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
    const QString plain = QFileInfo(path).path() + QStringLiteral("/../plain.jpg");
    ASSERT_TRUE(SaveRenderPicture(window->FullPicture(), plain, "JPG"));
    QFile written(path), expected(plain);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected.readAll());
    EXPECT_EQ(QImage(path).size(), QSize(320, 240));
    QFile::remove(plain);
    window->close();
}

TEST_F(Render, TheBackgroundColourReachesTheViewsAndStaysWithTheProject)
{
    const QRgb before = CornerPixel();
    bool done = false;
    QTimer::singleShot(0, form.get(), [&] {
        TBackPropForm *dialog = form->BackPropForm();
        dialog->RayTraceBackFrm1->ChooseColour = [](const QColor &) { return QColor(200, 30, 40); };
        dialog->findChild<QToolButton *>(QStringLiteral("BackColor"))->click();
        done = true;
        dialog->reject();
    });
    form->findChild<QAction *>(QStringLiteral("mmaBackground"))->trigger();
    ASSERT_TRUE(done);
    const QRgb after = CornerPixel();
    EXPECT_NE(after, before);
    EXPECT_EQ(qRed(after), 200);
    EXPECT_EQ(qGreen(after), 30);
    EXPECT_EQ(qBlue(after), 40);
    // The next new project starts with it.
    EXPECT_EQ(TIniFile(Settings::SettingsFileName()).ReadInteger(QStringLiteral("NewProject"), QStringLiteral("BackColor"), 0),
              0x281EC8);

    const QString first = dir.filePath(QStringLiteral("colour.3di")), second = dir.filePath(QStringLiteral("again.3di"));
    ASSERT_TRUE(form->SaveProjectFile(first));
    const QByteArray ambient = AmbientOf(first);
    EXPECT_EQ(ambient.left(4).toHex(), QByteArray("c81e2800"));
    ASSERT_EQ(ambient.size(), 40);
    // The file's colour, not the new projects' one, comes back on opening.
    TIniFile(Settings::SettingsFileName()).WriteInteger(QStringLiteral("NewProject"), QStringLiteral("BackColor"), 16777215);
    ASSERT_TRUE(form->OpenProject(first));
    EXPECT_EQ(qRed(CornerPixel()), 200);
    ASSERT_TRUE(form->SaveProjectFile(second));
    EXPECT_EQ(AmbientOf(second).toHex(), ambient.toHex());
    TIniFile(Settings::SettingsFileName()).WriteInteger(QStringLiteral("NewProject"), QStringLiteral("BackColor"), 16777215);
}

// "Изображение" ticked with a picture from outside the textures folder: the window says where
// the picture belongs, no picture is taken and the box stays ticked.
TEST_F(Render, APictureOutsideTheTexturesFolderIsRefusedWithAMessage)
{
    QTemporaryDir outside;
    const QString file = outside.filePath(QStringLiteral("nowhere-in-textures.bmp"));
    QImage(4, 4, QImage::Format_RGB32).save(file, "BMP");
    bool ticked = false, noPicture = false;
    QTimer::singleShot(0, form.get(), [&] {
        TBackPropForm *dialog = form->BackPropForm();
        TRayTraceBackFrm *frame = dialog->RayTraceBackFrm1;
        frame->ChoosePicture = [&] { return file; };
        auto *box = frame->findChild<QCheckBox *>(QStringLiteral("IsPictureBox"));
        box->click();
        ticked = box->isChecked();
        noPicture = frame->Picture().isNull();
        box->click(); // off again: the next tests start without a picture
        dialog->reject();
    });
    messages.clear();
    form->findChild<QAction *>(QStringLiteral("mmaBackground"))->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Поместите файл в папку Textures!")});
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(noPicture);
}

// The trace's road is the render dialog with its (hidden) type set to the ray tracer, as the
// catalogue preview sets it.
TEST_F(Render, AKitchenTracedInTheRenderWindowSavedAndPrinted)
{
    RoomWithProduct();
    // A kitchen row: base cabinets with a worktop, wall cabinets above.
    const shkaf pieces[] = {Box(0.45f, 0, 0.5f, 1.05f, 0.85f, 1.1f), Box(1.1f, 0, 0.5f, 1.7f, 0.85f, 1.1f),
                            Box(-0.45f, 0.86f, 0.5f, 1.75f, 0.9f, 1.15f), Box(-0.4f, 1.4f, 0.75f, 1.7f, 2.1f, 1.1f)};
    for (const shkaf &piece : pieces)
        ASSERT_TRUE(InsertObject(form->FurnitureTree(), &piece, 0));
    form->FurnitureTree()->DeselectAll();
    form->D3DApp()->CameraLightOn = true;
    form->D3DApp()->Render();
    QApplication::processEvents();

    TRayDlg *dialog = form->RayDlg();
    TRenderDlg *window = form->RenderWindow();
    ASSERT_TRUE(dialog && window);
    dialog->InitSizeLimits();
    dialog->RenderingType->setCurrentIndex(1);
    dialog->WidthEdit->WriteValue(320);
    dialog->HeightEdit->WriteValue(240);
    ASSERT_TRUE(dialog->StartButtonClick());
    EXPECT_TRUE(window->isVisible());
    const QImage traced = dialog->Picture();
    ASSERT_EQ(traced.size(), QSize(320, 240));
    EXPECT_EQ(window->RayPicture(), traced);
    // Cabinets, walls and floor: many colours, not the background alone.
    QSet<QRgb> colours;
    for (int y = 0; y < traced.height(); y += 4)
        for (int x = 0; x < traced.width(); x += 4) colours.insert(traced.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
    window->grab().save(dir.filePath(QStringLiteral("traced-window.png")));
    {
        TestShots::Save(traced, QStringLiteral("nk3d-kitchen-traced.png"));
        TestShots::Save(window->grab().toImage(), QStringLiteral("nk3d-kitchen-window.png"));
        TestShots::Save(form->DrawPanel()->Device().ViewImage(0), QStringLiteral("nk3d-kitchen-view.png"));
    }

    // The render window saves and prints the traced picture.
    const QString saved = dir.filePath(QStringLiteral("kitchen"));
    const QString pdf = dir.filePath(QStringLiteral("kitchen.pdf"));
    window->ChooseSaveName = [&](QString &name, int &filter) {
        name = saved;
        filter = 1;
        return true;
    };
    form->RoomPrintPdf = pdf;
    EXPECT_TRUE(window->RenderBoxRay->isVisible() && !window->RenderBox->isVisible());
    QFile::remove(TRenderDlg::PrintPicturePath());
    window->findChild<QToolButton *>(QStringLiteral("btnSaveRender"))->click();
    window->findChild<QToolButton *>(QStringLiteral("btnPrintRender"))->click();
    EXPECT_EQ(QImage(saved + QStringLiteral(".bmp")), traced.convertToFormat(QImage(saved + QStringLiteral(".bmp")).format()));
    // Printing a traced picture writes it as the print picture first.
    EXPECT_EQ(QImage(TRenderDlg::PrintPicturePath()).size(), traced.size());
    QFile printed(pdf);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(4) == "%PDF");
    printed.close();
    const QImage page = RenderPrintedPage(pdf);
    ASSERT_FALSE(page.isNull()) << "pdftoppm could not read the printed page";
    EXPECT_LT(PrintedPictureMismatch(page, traced), 12.0);
    window->close();
    dialog->RenderingType->setCurrentIndex(0);
    RenderSettings().RenderType = 0;
}

}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }
