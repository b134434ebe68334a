// The start window and the new-project dialog on the real window, by mouse and keys.
#include "engine/ui/ViewHost.h"
#include "MainWindowFixture.h"
#include "engine/Camera.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "mainwindow/ui/NewProjectDlg.h"
#include "mainwindow/ui/StartDialog.h"
#include "mainwindow/ui/ToolPages.h"
#include "engine/MyD3DApp.h"
#include "editing/LightShkaf.h"
#include "viewtools/ui/LightFrames.h"
#include "walls/ui/RoomsMode.h"
#include "walls/ui/WallFrames.h"
#include "walls/ui/DecorChooser.h"
#include "walls/WallList.h"
#include "controls/ui/FloatEdit.h"

#include <QAction>
#include <QUrl>
#include <QFileInfo>
#include <QFile>
#include <QDir>
#include <functional>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace test_main_window_start {
class StartWindow : public MainWindow {
protected:
    void SetUp() override
    {
        before = Paths::ProgramFolder();
        Paths::SetProgramFolder(dir.path());
        CatchMessages();
        Reopen();
    }
    void TearDown() override
    {
        MainWindow::TearDown();
        Paths::SetProgramFolder(before);
    }
    // The program's window: the start window and the new-project dialog on; `restore`: at the
    // size and place of the last run, as the program starts it.
    void Reopen(bool restore = false)
    {
        form = std::make_unique<TSDIAppForm>();
        form->ShowNewProjectDialog = true;
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->ChooseFileHook = [this](bool) { return chosen; };
        if (restore) form->RestoreWindowPlace();
        else form->resize(1000, 700);
        form->show();
        QApplication::processEvents();
    }
    CWallList &Walls() { return form->Rooms()->List(); }
    void ExpectEye(float x, float y, float z)
    {
        const D3DVECTOR eye = form->ViewCamera(0)->m_vEye;
        EXPECT_NEAR(eye.x, x, 1e-4);
        EXPECT_NEAR(eye.y, y, 1e-4);
        EXPECT_NEAR(eye.z, z, 1e-4);
    }
    void Click(QWidget *w)
    {
        ASSERT_TRUE(w && w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    QString before;
};

TEST_F(StartWindow, TheStartWindowGivesTheFirstRoomAndCanBeTurnedOff)
{
    TFormNewProject *start = form->StartDialog();
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->isVisible());
    EXPECT_TRUE(start->isModal());
    EXPECT_EQ(Walls().GetWallCount(), 0); // no silent project under the start window
    EXPECT_TRUE(form->findChild<QAction *>(QStringLiteral("miNewProject"))->isChecked());

    Click(start->cbVisible);
    EXPECT_FALSE(TIniFile(dir.filePath(QStringLiteral("settings.ini"))).ReadBool(QStringLiteral("NewProject"), QStringLiteral("IsForm"), true));
    Click(start->sbNew);
    EXPECT_FALSE(start->isVisible());
    EXPECT_TRUE(form->isEnabled());
    // The dialog's first choice: three walls of 5 x 5 m, 2.7 m high, on one floor.
    ASSERT_EQ(Walls().GetWallCount(), 3);
    EXPECT_FLOAT_EQ(Walls().GetWall(0)->height, 2.7f);
    EXPECT_EQ(Walls().rooms.size(), 1u);
    ExpectEye(0, 1, -5);
    EXPECT_FALSE(form->findChild<QAction *>(QStringLiteral("miNewProject"))->isChecked());

    // Off for the next start: the first room comes without a question.
    form.reset();
    Reopen();
    EXPECT_FALSE(form->StartDialog()->isVisible());
    EXPECT_EQ(Walls().GetWallCount(), 3);
}

TEST_F(StartWindow, NewProjectDialogCanBeCancelledAndBuildsTheChosenRoom)
{
    Click(form->StartDialog()->sbNew);
    ASSERT_EQ(Walls().GetWallCount(), 3);
    const QString caption = form->windowTitle();
    form->NewItemClick();
    TNewProjectDlg *dialog = form->NewProjectDlg();
    ASSERT_TRUE(dialog->isVisible());
    // The current project stays until the new one is built.
    EXPECT_EQ(Walls().GetWallCount(), 3);

    // Esc in a size field, Esc on the dialog and its close button cancel it, the project and
    // the sizes as they were.
    const std::function<void()> cancels[] = {
        [&] {
            dialog->RoomWidth->setFocus();
            QTest::keyClick(dialog->RoomWidth, Qt::Key_Escape);
        },
        [&] { QTest::keyClick(dialog, Qt::Key_Escape); },
        [&] { dialog->close(); }};
    for (const auto &cancel : cancels) {
        if (!dialog->isVisible()) form->NewItemClick();
        ASSERT_TRUE(dialog->isVisible());
        cancel();
        QApplication::processEvents();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(form->isEnabled());
        EXPECT_EQ(Walls().GetWallCount(), 3);
        EXPECT_EQ(form->windowTitle(), caption);
        EXPECT_EQ(dialog->RoomWidth->Value(), 5000);
    }

    // A negative size is refused by the field itself; a size of 0 by "Создать", with a message
    // and nothing built.
    form->NewItemClick();
    messages.clear();
    dialog->RoomWidth->setFocus();
    dialog->RoomWidth->selectAll();
    QTest::keyClick(dialog->RoomWidth, Qt::Key_Minus);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QString::fromUtf8("Результат выходит за рамки допустимого значения (")));
    EXPECT_EQ(dialog->RoomWidth->Value(), 5000);
    messages.clear();
    dialog->RoomHeight->WriteValue(0);
    Click(dialog->CreateBtn);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QString::fromUtf8("Высота:"))) << messages.first().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Walls().GetWallCount(), 3);
    dialog->RoomHeight->WriteValue(2700);

    Click(dialog->Templ1);
    EXPECT_FALSE(dialog->Templ3->isChecked());
    dialog->RoomWidth->WriteValue(3000);
    dialog->RoomLength->WriteValue(4000);
    Click(dialog->CreateBtn);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(form->isEnabled());
    ASSERT_EQ(Walls().GetWallCount(), 4);
    EXPECT_NEAR(Walls().GetWall(0)->start.x, -2, 1e-5);
    EXPECT_NEAR(Walls().GetWall(0)->start.y, -1.5, 1e-5);
    ExpectEye(-1.5f, 1.2f, -1.0f);

    // "Без стен" with the corner chosen: no walls, the closed room's camera, the corner kept.
    form->NewItemClick();
    Click(dialog->Templ2);
    Click(dialog->CloseBtn);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Walls().GetWallCount(), 0);
    ExpectEye(-1.5f, 1.2f, -1.0f);
    EXPECT_TRUE(dialog->Templ2->isChecked());

    // "Открыть" leaves for the open command.
    form->NewItemClick();
    chosen.clear();
    Click(dialog->LoadBtn);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(form->isEnabled());
}

// A room size outside 0.5 to 30 m is a typing slip: "Создать" names the field and builds
// nothing; the limits themselves build. A click on the shape already chosen keeps it, so the
// room always gets its walls.
TEST_F(StartWindow, NewProjectDialogRefusesRoomsOutOfRangeAndKeepsOneShape)
{
    Click(form->StartDialog()->sbNew);
    ASSERT_EQ(Walls().GetWallCount(), 3);
    TNewProjectDlg *dialog = form->NewProjectDlg();
    struct TCase {
        TFloatEdit *TNewProjectDlg::*field;
        const char *label;
        double value;
        bool built;
    } const cases[] = {{&TNewProjectDlg::RoomWidth, "Длина:", 99999, false}, {&TNewProjectDlg::RoomLength, "Ширина:", 30001, false},
                       {&TNewProjectDlg::RoomHeight, "Высота:", 499, false},  {&TNewProjectDlg::RoomWidth, "Длина:", 30000, true},
                       {&TNewProjectDlg::RoomLength, "Ширина:", 500, true},   {&TNewProjectDlg::RoomHeight, "Высота:", 0, false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.value));
        form->NewItemClick();
        ASSERT_TRUE(dialog->isVisible());
        for (TFloatEdit *edit : {dialog->RoomWidth, dialog->RoomLength}) edit->WriteValue(4000);
        dialog->RoomHeight->WriteValue(2700);
        (dialog->*c.field)->WriteValue(c.value);
        Click(dialog->Templ1);
        messages.clear();
        Click(dialog->CreateBtn);
        EXPECT_EQ(dialog->isVisible(), !c.built);
        EXPECT_EQ(Walls().GetWallCount(), c.built ? 4 : 3);
        if (c.built) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
            // Back to the three walls for the next case.
            form->NewItemClick();
            Click(dialog->Templ3);
            Click(dialog->CreateBtn);
            ASSERT_EQ(Walls().GetWallCount(), 3);
            continue;
        }
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QString::fromUtf8("от 500 до 30000 мм"))) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().contains(QString::fromUtf8(c.label))) << messages.first().toStdString();
        dialog->close();
        QApplication::processEvents();
    }

    form->NewItemClick();
    dialog->RoomHeight->WriteValue(2700);
    for (QToolButton *shape : {dialog->Templ1, dialog->Templ2, dialog->Templ3}) {
        Click(shape);
        Click(shape);
        EXPECT_TRUE(shape->isChecked());
        for (QToolButton *other : {dialog->Templ1, dialog->Templ2, dialog->Templ3})
            if (other != shape) {
                EXPECT_FALSE(other->isChecked());
            }
    }
    Click(dialog->Templ1);
    Click(dialog->Templ1);
    messages.clear();
    Click(dialog->CreateBtn);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Walls().GetWallCount(), 4);
}

TEST_F(StartWindow, ClosingTheProgramFromTheStartWindowGoesThroughTheMainWindow)
{
    bool asked = false;
    form->SafePromptHook = [&] {
        asked = true;
        return TSDIAppForm::SafeNo;
    };
    Click(form->StartDialog()->SpeedButton7);
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(asked); // nothing was changed: no question
}

// The decor chooser opened from the new-project dialog stops reporting to it once the dialog has
// closed: a later pick reaches nobody.
TEST_F(StartWindow, AClosedNewProjectDialogGetsNoMoreDecorPicks)
{
    Click(form->StartDialog()->sbNew);
    form->NewItemClick();
    TNewProjectDlg *dialog = form->NewProjectDlg();
    ASSERT_TRUE(dialog->isVisible());
    dialog->WallTextrClick();
    TFormDBSelWallMaterial *chooser = TFormDBSelWallMaterial::Existing();
    ASSERT_TRUE(chooser && chooser->isVisible());
    EXPECT_EQ(chooser->CallbackOwner(), dialog);
    static_cast<QDialog *>(dialog)->reject();  // "Отмена"
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(chooser->CallbackOwner(), nullptr);
    chooser->hide();
}

TEST_F(StartWindow, TheToolsPageStartsAProjectWithoutWallsAndThenItsTool)
{
    Click(form->StartDialog()->sbNew);
    TNewProjectDlg *dialog = form->NewProjectDlg();
    // The regime buttons carry their glyphs (their panel stays hidden: one regime is offered).
    for (QToolButton *b : {dialog->sb2DPlaner, dialog->sb3DPlaner, dialog->sb3DProduct})
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    EXPECT_EQ(dialog->pcPages->currentWidget(), dialog->tsWalls);
    // Tools this program does not have yet are not offered; "do nothing" is down at first.
    EXPECT_TRUE(dialog->SpeedButton1->isChecked());
    for (QToolButton *b : {dialog->sbCreateCupboard, dialog->sbCreateFrameMold, dialog->sbCreateShape})
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();

    struct Case {
        QToolButton *tool;
        const char *toolPage;  // the main window's tool page afterwards
    } cases[] = {{dialog->SpeedButton1, ""}, {dialog->sbSketcher, "tcSketcher"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool->objectName().toStdString());
        form->NewItemClick();
        ASSERT_TRUE(dialog->isVisible());
        dialog->ShowPage(dialog->tsCreator);
        ASSERT_EQ(dialog->pcPages->currentWidget(), dialog->tsCreator);
        Click(c.tool);
        EXPECT_TRUE(c.tool->isChecked());
        messages.clear();
        Click(dialog->CreateBtn);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(form->isEnabled());
        // Started from the tools' page the project has no walls.
        EXPECT_EQ(Walls().GetWallCount(), 0);
        EXPECT_EQ(dialog->Template(), TRoomTemplate::None);
        auto *pages = form->findChild<TToolPages *>(QStringLiteral("ToolPages"));
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->GetActiveToolTab(), QString::fromLatin1(c.toolPage));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        if (*c.toolPage) {
            // The curve editor in the top view, shown again beside the perspective.
            EXPECT_EQ(form->D3DApp()->ActiveView, 2);
            EXPECT_FALSE(form->ViewMaximized());
        }
        dialog->ShowPage(dialog->tsWalls);
    }
}

TEST_F(StartWindow, TheWindowComesBackAtTheSizeAndPlaceOfTheLastRun)
{
    Click(form->StartDialog()->sbNew);
    form->setGeometry(QRect(70, 60, 900, 640));
    QApplication::processEvents();
    const QRect left = form->geometry();
    form->close();
    form.reset();
    Reopen(true);
    EXPECT_EQ(form->geometry(), left);
    EXPECT_FALSE(form->isMaximized());

    // Maximised, it starts maximised, its normal place kept for later.
    form->StartDialog()->hide();
    form->showMaximized();
    QApplication::processEvents();
    form->close();
    form.reset();
    Reopen(true);
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
}

TEST_F(StartWindow, FileDialogsStartInTheFolderOfTheLastProject)
{
    Click(form->StartDialog()->sbNew);
    QDir(dir.path()).mkpath(QStringLiteral("projects/kitchen"));
    const QString kitchen = dir.filePath(QStringLiteral("projects/kitchen/kitchen.3di"));
    ASSERT_TRUE(form->SaveProjectFile(kitchen));
    // The open dialog, shown for real and cancelled: the folder it started in.
    const auto startFolder = [this](const std::function<void()> &command) {
        form->ChooseFileHook = nullptr;
        QString seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                seen = d->directory().absolutePath();
                d->reject();
            }
        });
        poll.start(20);
        command();
        return seen;
    };
    const QString folder = QFileInfo(kitchen).absolutePath();
    EXPECT_EQ(startFolder([this] { form->OpenPrjClick(); }), folder);
    // The next run too, for opening and for saving a new project.
    form->close();
    form.reset();
    Reopen();
    Click(form->StartDialog()->sbNew);
    EXPECT_EQ(startFolder([this] { form->OpenPrjClick(); }), folder);
    EXPECT_EQ(startFolder([this] { form->SaveItemClick(); }), folder);
}

// A schemes file laid out by hand: one scheme "равномерно освещённая" (its name in code page
// 1251) of one point lamp at (1, 2, 1.5), captured in a room of 2 x 2.5 x 4 metres.
static QByteArray EvenlyLitSchemes()
{
    QByteArray b;
    auto put = [&b](const auto &v) { b.append(reinterpret_cast<const char *>(&v), sizeof v); };
    put(int32_t(1));  // schemes
    put(int32_t(1));  // lamps
    put(int32_t(1));  // a point lamp
    for (int colour = 0; colour < 3; ++colour)
        for (float v : {1.0f, 0.9f, 0.8f, 1.0f}) put(v);
    for (float v : {1.0f, 2.0f, 1.5f, 1.0f, 0.0f, 1.5f}) put(v); // position, target point
    for (float v : {100.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.75f}) put(v);
    b.append(3, '\0');  // cones, shadows
    put(int32_t(0));
    put(int32_t(0));
    for (double v : {2.0, 2.5, 4.0}) put(v);
    b += QByteArray::fromHex("f0e0e2edeeece5f0edee20eef1e2e5f9b8edede0ff");
    b.append('\0');
    return b;
}

TEST_F(StartWindow, ANewProjectIsLitByTheEvenlyLitScheme)
{
    QDir(dir.path()).mkpath(QStringLiteral("DATA"));
    QFile file(dir.filePath(QStringLiteral("DATA/lightschemes.info")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EvenlyLitSchemes());
    file.close();
    // The window read the schemes when it was made: again, now that the file is there.
    auto *lamps = form->findChild<TLightCreate *>();
    ASSERT_TRUE(lamps);
    lamps->LoadSchemes();
    Click(form->StartDialog()->sbNew);
    // The start window's new project is lit already; the dialog's next one afresh.
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    form->NewItemClick();
    TNewProjectDlg *dialog = form->NewProjectDlg();
    Click(dialog->Templ1);
    dialog->RoomWidth->WriteValue(4000);
    dialog->RoomLength->WriteValue(4000);
    dialog->RoomHeight->WriteValue(2500);
    Click(dialog->CreateBtn);
    ASSERT_EQ(form->Document()->Lamps.size(), 1u);
    const LightShkaf *lamp = form->Document()->Lamps[0];
    EXPECT_EQ(lamp->GetType(), D3DLIGHT_POINT);
    // Scaled to the new room: twice the scheme's smaller side, the same height and larger side.
    EXPECT_NEAR(lamp->Light.dvPosition.x, 2.0f, 1e-5);
    EXPECT_NEAR(lamp->Light.dvPosition.y, 2.0f, 1e-5);
    EXPECT_NEAR(lamp->Light.dvPosition.z, 1.5f, 1e-5);
    EXPECT_NE(lamp->GetBodyKey(), 0);
    if (const QString shots = qEnvironmentVariable("NK3D_SHOTS"); !shots.isEmpty()) {
        form->D3DApp()->Render();
        QApplication::processEvents();
        GrabWithViews(form.get()).save(shots + QStringLiteral("/window-new-project-lit.png"));
    }
}

// The help button opens the start window's own page and leaves the window up; without the page
// it says the help file is missing.
TEST_F(StartWindow, HelpButtonOpensTheStartPageOrSaysItIsMissing)
{
    TFormNewProject *start = form->StartDialog();
    ASSERT_TRUE(start && start->isVisible());
    ASSERT_NE(start->SpeedButton2, nullptr);
    QList<QUrl> opened;
    form->OpenUrlHook = [&](const QUrl &url) { opened << url; };
    messages.clear();
    Click(start->SpeedButton2);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(), QStringLiteral("Не найден файл помощи !"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("HELP")));
    QFile page(dir.filePath(QStringLiteral("HELP/NewProject.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    Click(start->SpeedButton2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened.front().toLocalFile()).canonicalFilePath(), QFileInfo(page.fileName()).canonicalFilePath());
    EXPECT_TRUE(start->isVisible());
    form->OpenUrlHook = nullptr;
}

// With the data folder the program ships, every help page the program opens is there: the
// start window's help button and "Справка" open their pages, no "Не найден файл помощи !", and
// the drafts window's page (which it opens without the window) is shipped too.
TEST_F(StartWindow, TheShippedDataFolderHoldsEveryHelpPageTheProgramOpens)
{
    Paths::SeedDataFolder(Paths::InstalledDataFolder(), dir.path());
    QList<QUrl> opened;
    form->OpenUrlHook = [&](const QUrl &url) { opened << url; };
    TFormNewProject *start = form->StartDialog();
    ASSERT_TRUE(start && start->isVisible());
    const struct {
        const char *page;
        std::function<void()> open;
    } pages[] = {{"HELP/NewProject.html", [&] { Click(start->SpeedButton2); }},
                 {"HELP/help.html", [&] { form->findChild<QAction *>(QStringLiteral("mmaGeneralHelp"))->trigger(); }},
                 {"HELP/Plotter.html", nullptr}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.page);
        const QString file = dir.filePath(QString::fromLatin1(p.page));
        QFile page(file);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("lang=\"ru\"")));
        EXPECT_GT(text.count(QStringLiteral("<p>")), 2);
        if (!p.open) continue;
        messages.clear();
        opened.clear();
        p.open();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(QFileInfo(opened.front().toLocalFile()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    }
    form->OpenUrlHook = nullptr;
}

// The first room's back wall made a metre shorter on the wall page: the left wall joined at its
// moved end shifts with it, and the floor of this open room keeps its corners on the walls' ends
// (detection finds no loop to fit it to).
TEST_F(StartWindow, ShorteningTheFirstRoomsBackWallTakesItsFloorAlong)
{
    Click(form->StartDialog()->sbNew);
    ASSERT_EQ(Walls().GetWallCount(), 3);
    ASSERT_EQ(Walls().rooms.size(), 1u);
    CWallList &list = Walls();
    const float backLength = list.GetWallLength(1);
    // The back wall's side that faces the room (the lower of its long sides in the plan).
    int inner = -1;
    float lowest = 1e9f;
    for (int edge : {1, 3}) {
        const SLine s = list.GetEdgeSegment(1, edge, 0);
        if ((s.y1 + s.y2) / 2 < lowest) lowest = (s.y1 + s.y2) / 2, inner = edge;
    }
    ASSERT_GE(inner, 0);
    list.SelectWall(1, true);
    list.GetWall(1)->rect.SelectPart(inner, 0);
    TWallPropertiesFrame *page = form->Rooms()->PropertiesFrame();
    ASSERT_TRUE(page);
    page->UpdateFromSelection();
    const double shown = page->wallLength->Value();
    page->wallLength->WriteValue(shown - 1000);
    QTest::keyClick(page->wallLength, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NEAR(list.GetWallLength(1), backLength - 1.0f, 2e-3);
    ASSERT_EQ(list.rooms.size(), 1u);
    const std::vector<FPOINT> &floor = list.rooms[0]->contour;
    ASSERT_EQ(floor.size(), 4u);
    // Every corner of the floor lies on an end of a wall, and it is a metre narrower.
    for (const FPOINT &p : floor) {
        bool onEnd = false;
        for (int i = 0; i < list.GetWallCount(); ++i)
            onEnd = onEnd || SamePoint(p, list.GetWall(i)->start) || SamePoint(p, list.GetWall(i)->end);
        EXPECT_TRUE(onEnd) << p.x << " " << p.y;
    }
    EXPECT_NEAR(std::fabs(ContourArea(floor)), 4 * 5, 1e-2);
    if (!qEnvironmentVariable("NK3D_SCREENSHOTS").isEmpty())
        GrabWithViews(form.get()).save(qEnvironmentVariable("NK3D_SCREENSHOTS") + QStringLiteral("/first-room-shorter.png"));
    // Undo gives the room and its floor back as they were.
    form->UndoMenuClick();
    EXPECT_NEAR(list.GetWallLength(1), backLength, 2e-3);
    ASSERT_EQ(list.rooms.size(), 1u);
    EXPECT_NEAR(std::fabs(ContourArea(list.rooms[0]->contour)), 5 * 5, 1e-2);
}

} // namespace test_main_window_start
