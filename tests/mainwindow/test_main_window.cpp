// The main window under a display: four views, New, Save, Save as and Open on real files, a file
// that cannot be read keeping the previous document and name, damaged projects, imported old
// projects, the save question before Open and at exit, the reserve copy, the logo, the view
// maximise of a new project and the golden file opening without a message.
#include "TestPaths.h"
#include "DisplayTestMain.h"
#include "DocumentFixture.h"
#include "MainWindowFixture.h"
#include "controls/ui/MessageBox.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "files3ds/Writer3DS.h"
#include "framework/Paths.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"
#include "mainwindow/ui/MainToolBar.h"
#include "mainwindow/ui/ObjectNameFrame.h"
#include "infotree/InfoRegistry.h"
#include "infotree/InfoTree.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"
#include "mainwindow/ui/OrderDialogs.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "mainwindow/ui/ToolPages.h"
#include "project/SafeSave.h"
#include "scene/ModelParts.h"
#include "startup/Translation.h"
#include "startup/ui/NkForm.h"
#include "startup/ui/StartupSequence.h"
#include "TestShots.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QCheckBox>
#include <QFrame>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include <gtest/gtest.h>

TEST_F(MainWindow, ShowsFourViewsAndSwapsThemBesideASplitter)
{
    ASSERT_TRUE(form->D3DApp());
    EXPECT_EQ(form->D3DApp()->ViewCount, 4u);
    EXPECT_EQ(form->Bars().Panes().size(), 4u);
    CCamera *top = form->ViewCamera(2);
    const QString caption2 = form->D3DApp()->GetViewName(2);
    form->SplitterReleased(true, 1, 1, 10, 2); // layout 4, left of the vertical splitter: views 0 and 2
    EXPECT_EQ(form->ViewCamera(0), top);
    EXPECT_EQ(form->D3DApp()->GetViewName(0), caption2);
    const int before = form->Bars().Vert[1].Left;
    form->SplitterReleased(false, 1, 0, 40, 0);
    EXPECT_EQ(form->Bars().Vert[1].Left, before + 40);
    EXPECT_EQ(form->D3DApp()->Views[0].Rect.right, before + 39);
    form->ApplyLayout(6);
    EXPECT_EQ(form->D3DApp()->ViewCount, 3u);
}

TEST_F(MainWindow, ToolBarShowsIconButtonsInTheirOrderOverTheViews)
{
    TMainToolBar *bar = form->MainToolBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->height(), 38);
    EXPECT_LE(bar->mapTo(form.get(), QPoint(0, bar->height())).y(), form->DrawPanel()->mapTo(form.get(), QPoint()).y());
    std::vector<QToolButton *> shown;
    // What does not fit waits beyond the bar's edge for the arrow's menu.
    for (QToolButton *b : bar->findChildren<QToolButton *>())
        if (b->isVisible() && b->x() < bar->width() && b->objectName() != QLatin1String("PanelBarMore")) shown.push_back(b);
    std::sort(shown.begin(), shown.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
    ASSERT_GE(shown.size(), 10u);
    qsizetype lastPlace = -1;
    for (size_t i = 0; i < shown.size(); ++i) {
        QToolButton *b = shown[i];
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->icon().isNull());
        // The play of every animation has no hint.
        if (b->objectName() != QLatin1String("AnimationAllSB")) { EXPECT_FALSE(b->toolTip().isEmpty()); }
        EXPECT_EQ(b->y(), 6);
        if (i > 0) { EXPECT_GE(b->x(), shown[i - 1]->x() + shown[i - 1]->width()); } // no overlap
        // The order's buttons come in its order, the others after them.
        const qsizetype place = ToolBarOrder().indexOf(b->objectName());
        EXPECT_GE(place < 0 ? ToolBarOrder().size() : place, lastPlace);
        lastPlace = place < 0 ? ToolBarOrder().size() : place;
    }
    // A click on an icon runs its command: group of nothing changes nothing, "Заказ" drops the order menu.
    QToolButton *order = bar->Button(QStringLiteral("btnNk3D"));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->width(), 72);
    ASSERT_TRUE(order->defaultAction()->menu());
    EXPECT_EQ(order->popupMode(), QToolButton::InstantPopup);
    // A hidden command leaves no gap: the buttons after it move back by its width.
    QToolButton *save = bar->Button(QStringLiteral("btnSave"));
    const int saveLeft = save->x();
    form->Command("OpenBtn")->setVisible(false);
    EXPECT_EQ(save->x(), saveLeft - 29);
    form->Command("OpenBtn")->setVisible(true);
    EXPECT_EQ(save->x(), saveLeft);
}

TEST_F(MainWindow, SavedProjectOpensWithTheSameObjectsCamerasAndCaptions)
{
    // Objects come from a project written by the document model.
    TDocumentScene scene;
    scene.Populate();
    const QString source = dir.filePath(QStringLiteral("source.3di"));
    ASSERT_TRUE(scene.Doc->Save(source));
    ASSERT_TRUE(form->OpenProject(source));
    EXPECT_EQ(form->FurnitureTree()->Count(), 3);
    EXPECT_EQ(form->ProjectFileName(), source);
    EXPECT_EQ(form->Bars().Layout, 6);

    // Save as under a new name: a preview picture is made; then New, then Open again.
    chosen = dir.filePath(QStringLiteral("saved.3di"));
    form->SaveItemClick();
    EXPECT_EQ(form->ProjectFileName(), chosen);
    Project::TProjectPreview preview;
    ASSERT_TRUE(Project::ReadProjectPreview(chosen, preview));
    EXPECT_FALSE(preview.Picture.isEmpty());
    EXPECT_EQ(preview.Order.OrderName, QStringLiteral("Кухня"));
    const D3DVECTOR eye = form->ViewCamera(2)->m_vEye;
    const QString caption = form->D3DApp()->GetViewName(1);

    form->NewItemClick();
    EXPECT_EQ(form->FurnitureTree()->Count(), 0);
    EXPECT_EQ(form->ProjectFileName(), form->DefaultProjectName());
    form->OpenPrjClick();
    EXPECT_EQ(form->FurnitureTree()->Count(), 3);
    EXPECT_FLOAT_EQ(form->ViewCamera(2)->m_vEye.x, eye.x);
    EXPECT_EQ(form->D3DApp()->GetViewName(1), caption);

    // Save (not as) writes without a dialog and keeps the previous file as ".bak".
    chosen.clear();
    form->mmaSaveClick();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("saved.3di.bak"))));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindow, FileThatCannotBeReadKeepsThePreviousDocumentAndName)
{
    TDocumentScene scene;
    scene.Populate();
    const QString good = dir.filePath(QStringLiteral("good.3di"));
    ASSERT_TRUE(scene.Doc->Save(good));
    ASSERT_TRUE(form->OpenProject(good));

    const QString wrong = dir.filePath(QStringLiteral("wrong.3di"));
    QFile file(wrong);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a project at all");
    file.close();
    for (const QString &bad : {wrong, dir.filePath(QStringLiteral("missing.3di")), dir.filePath(QStringLiteral("bad.txt"))}) {
        if (bad.endsWith(QStringLiteral(".txt"))) {
            QFile legacy(bad);
            ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
            legacy.write("INFORMATION a b\n");
        }
        messages.clear();
        EXPECT_FALSE(form->OpenProject(bad)) << bad.toStdString();
        EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(form->ProjectFileName(), good);
        EXPECT_EQ(form->FurnitureTree()->Count(), 3);
    }
    messages.clear();
    form->OpenProject(wrong);
    EXPECT_TRUE(messages.value(0).contains(QStringLiteral("wrong.3di"))) << messages.join(QLatin1Char('|')).toStdString();
}

namespace {
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}

// A damaged project opens what reads whole before the damage, says what was lost, and its first
// save under the same name keeps the damaged file beside it.
TEST_F(MainWindow, DamagedProjectOpensWhatReadsAndKeepsTheOriginalOnTheFirstSave)
{
    TDocumentScene scene;
    scene.Populate();
    const QString good = dir.filePath(QStringLiteral("good.3di"));
    ASSERT_TRUE(scene.Doc->Save(good));
    const QByteArray bytes = ReadAll(good);
    const QString cut = dir.filePath(QStringLiteral("cut.3di"));
    const QByteArray damaged = bytes.left(bytes.indexOf("GLOCAME.") + 20); // inside the cameras
    WriteAll(cut, damaged);

    EXPECT_FALSE(form->OpenProject(cut));
    EXPECT_EQ(form->ProjectFileName(), cut);
    EXPECT_EQ(form->FurnitureTree()->Count(), 3); // the objects came before the damage
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("камеры видов"))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("объекты"))) << messages[0].toStdString();
    // Parts this file never held before the damage are not named.
    EXPECT_FALSE(messages[0].contains(QStringLiteral("стены и комнаты"))) << messages[0].toStdString();

    const QString kept = dir.filePath(QStringLiteral("cut.damaged.3di"));
    form->mmaSaveClick();
    EXPECT_EQ(ReadAll(kept), damaged);
    const QByteArray saved = ReadAll(cut);
    ASSERT_TRUE(Project::LooksLikeProject(saved));
    EXPECT_FALSE(Project::WalkChunks(saved).Damaged);
    form->mmaSaveClick();
    EXPECT_EQ(ReadAll(kept), damaged); // never replaced by later saves

    // Damaged again while a kept original is there: a new name is asked for, the kept file stays.
    WriteAll(cut, damaged);
    messages.clear();
    EXPECT_FALSE(form->OpenProject(cut));
    chosen.clear();
    form->mmaSaveClick();
    EXPECT_EQ(ReadAll(cut), damaged);
    EXPECT_EQ(ReadAll(kept), damaged);
    chosen = dir.filePath(QStringLiteral("mended.3di"));
    form->mmaSaveClick();
    EXPECT_EQ(form->ProjectFileName(), chosen);
    EXPECT_FALSE(Project::WalkChunks(ReadAll(chosen)).Damaged);
    EXPECT_EQ(ReadAll(cut), damaged);
}

// An imported old text project has no file name: Save asks, proposing the same name with
// ".3di", and the text file is never overwritten.
TEST_F(MainWindow, ImportedOldProjectIsSavedUnderANewProjectName)
{
    const QString legacy = dir.filePath(QStringLiteral("kitchen.prj"));
    WriteAll(legacy, "INFORMATION a b c d e 1 2 3 15 f g h 0\nFURN -1\nLIGHT 0 0\nTEXT 0\nWALL 0\nROOF 0\n"
                     "CAMERA 1 2 3 4 5 6 7 8 9 x\n");
    const QByteArray original = ReadAll(legacy);
    ASSERT_TRUE(form->OpenProject(legacy)) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(form->ProjectFileName().isEmpty());
    EXPECT_EQ(form->ImportedFrom(), legacy);
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("kitchen.prj")));

    chosen.clear(); // the dialog is cancelled: nothing is written
    form->mmaSaveClick();
    EXPECT_EQ(form->DialogProposal(), dir.filePath(QStringLiteral("kitchen.3di")));
    EXPECT_EQ(ReadAll(legacy), original);
    EXPECT_FALSE(QFile::exists(legacy + QStringLiteral(".bak")));

    chosen = form->DialogProposal();
    form->mmaSaveClick();
    EXPECT_EQ(form->ProjectFileName(), chosen);
    EXPECT_TRUE(Project::LooksLikeProject(ReadAll(chosen)));
    EXPECT_EQ(ReadAll(legacy), original);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// Open and exit ask the save question when there are changes; "Yes" saves a named project
// under its name, and a save that does not happen stops the command.
TEST_F(MainWindow, OpenAndExitAskToSaveAndNeverDropUnsavedChanges)
{
    TDocumentScene scene;
    scene.Populate();
    const QString first = dir.filePath(QStringLiteral("first.3di")), second = dir.filePath(QStringLiteral("second.3di"));
    ASSERT_TRUE(scene.Doc->Save(first));
    scene.Tree->DeleteAll();
    ASSERT_TRUE(scene.Doc->Save(second));
    ASSERT_TRUE(form->OpenProject(first));
    const auto change = [&] {
        form->FurnitureTree()->SelectAt(0);
        form->DeleteMenuClick();
        ASSERT_TRUE(UndoRedo::CanUndo());
    };
    change();
    const int count = form->FurnitureTree()->Count();
    int asked = 0;
    TSDIAppForm::TSafeAnswer answer = TSDIAppForm::SafeCancel;
    form->SafePromptHook = [&] {
        ++asked;
        return answer;
    };

    chosen = second;
    form->OpenPrjClick(); // cancelled: the changes stay
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->ProjectFileName(), first);
    EXPECT_EQ(form->FurnitureTree()->Count(), count);

    answer = TSDIAppForm::SafeYes; // saved under its own name, without a dialog, then opened
    form->OpenPrjClick();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(QFile::exists(first + QStringLiteral(".bak")));
    EXPECT_EQ(form->ProjectFileName(), second);
    ASSERT_TRUE(form->OpenProject(first));
    EXPECT_EQ(form->FurnitureTree()->Count(), count);

    // Exit: "Yes" on a named project saves it and closes.
    change();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(asked, 3);
    form->show();
    ASSERT_TRUE(form->OpenProject(first));
    EXPECT_EQ(form->FurnitureTree()->Count(), count - 1);

    // A save that does not happen keeps the window open: here a folder took the file's name.
    change();
    ASSERT_TRUE(QFile::remove(first));
    ASSERT_TRUE(QDir().mkpath(first));
    messages.clear();
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(UndoRedo::CanUndo());
    // And so does a cancelled dialog for a project without a name of its own (an imported one).
    ASSERT_TRUE(QFile::copy(TestPaths::Source("tests/mainwindow/data/two_boxes.prj"), dir.filePath(QStringLiteral("two_boxes.prj"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("models")));
    Save3DS(*MakeBoxObject(1, 0, 0, 0), dir.filePath(QStringLiteral("models/box.3ds")));
    form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
    ASSERT_TRUE(form->OpenProject(dir.filePath(QStringLiteral("two_boxes.prj"))));
    ASSERT_TRUE(form->ProjectFileName().isEmpty());
    change();
    form->SafePromptHook = [&] { return answer; };
    chosen.clear();
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->DialogProposal().endsWith(QStringLiteral("two_boxes.3di")));
}

TEST_F(MainWindow, MissingReserveCopyLeavesTheProjectAsItWas)
{
    const QString before = Paths::ProgramFolder();
    Paths::SetProgramFolder(dir.path());
    TDocumentScene scene;
    scene.Populate();
    const QString good = dir.filePath(QStringLiteral("good.3di"));
    ASSERT_TRUE(scene.Doc->Save(good));
    ASSERT_TRUE(form->OpenProject(good));
    form->ReserveCopyMenuClick();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(form->ProjectFileName(), good);
    EXPECT_EQ(form->FurnitureTree()->Count(), 3);
    WriteAll(dir.filePath(QStringLiteral("rc.3di")), "not a project");
    form->ReserveCopyMenuClick();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(form->FurnitureTree()->Count(), 3);

    // A real reserve copy opens without renaming the project.
    TDocumentScene copy;
    copy.AddObjects(1);
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("rc.3di"))));
    ASSERT_TRUE(copy.Doc->Save(dir.filePath(QStringLiteral("rc.3di"))));
    form->ReserveCopyMenuClick();
    EXPECT_EQ(form->FurnitureTree()->Count(), 1);
    EXPECT_EQ(form->ProjectFileName(), good);
    EXPECT_EQ(messages.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
    Paths::SetProgramFolder(before);
}

// The project's preview picture is the active view alone, without its caption and frame,
// though the save holds the render lock and the view on screen shows both.
TEST_F(MainWindow, ThePreviewPictureShowsNoCaptionOrFrame)
{
    OpenSavedObjects(2);
    CMyD3DApp &app = *form->D3DApp();
    const int view = app.ActiveView;
    app.Render();
    const QImage shown = form->DrawPanel()->Device().ViewImage(view);
    // Pixels of the active view's blue (its frame and the caption's ground), also half blended
    // into white or grey by the preview's scaling.
    const auto blue = [](const QImage &image, const QRect &area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.blue() > c.red() + 60 && c.blue() > c.green() + 60;
            }
        return n;
    };
    const auto caption = [](const QImage &image) { return QRect(0, 0, image.width() / 3, image.height() / 8); };
    const auto edges = [](const QImage &image) { return QRect(0, 0, image.width(), 1); };
    ASSERT_GT(blue(shown, caption(shown)), 20);
    ASSERT_GT(blue(shown, edges(shown)), shown.width() / 2);

    const QString before = Paths::ProgramFolder();
    Paths::SetProgramFolder(dir.path());
    const bool saved = form->SaveProjectFile(dir.filePath(QStringLiteral("preview.3di")));
    Paths::SetProgramFolder(before);
    ASSERT_TRUE(saved);
    const QImage preview(dir.filePath(QStringLiteral("PrintFile/preview.jpg")));
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview.size(), QSize(shown.width() / 2, shown.height() / 2));
    EXPECT_EQ(blue(preview, caption(preview)), 0);
    EXPECT_EQ(blue(preview, edges(preview)), 0);
    // The views show their captions again.
    EXPECT_EQ(form->DrawPanel()->Device().ViewImage(view), shown);
}

TEST_F(MainWindow, NewProjectStartsWithViewZeroMaximised)
{
    const int layout = form->Bars().Layout;
    form->NewItemClick();
    EXPECT_TRUE(form->ViewMaximized());
    EXPECT_EQ(form->Bars().Panes().size(), 1u);
    EXPECT_EQ(form->D3DApp()->ActiveView, 0);
    EXPECT_EQ(form->Bars().Layout, layout); // the document keeps its layout number
    form->BtnZoomWindowClick();
    EXPECT_FALSE(form->ViewMaximized());
    EXPECT_EQ(form->Bars().Panes().size(), form->Bars().Layout == 6 ? 3u : 4u);

    // Maximising another view shows its camera and caption in view 0, and restoring gives every
    // view back its own.
    form->D3DApp()->SelectView(2);
    const QString caption2 = form->D3DApp()->GetViewName(2), caption0 = form->D3DApp()->GetViewName(0);
    const float eye2 = form->ViewCamera(2)->m_vEye.y;
    form->BtnZoomWindowClick();
    EXPECT_EQ(form->D3DApp()->GetViewName(0), caption2);
    EXPECT_FLOAT_EQ(form->ViewCamera(0)->m_vEye.y, eye2);
    form->BtnZoomWindowClick();
    EXPECT_EQ(form->D3DApp()->GetViewName(0), caption0);
    EXPECT_EQ(form->D3DApp()->GetViewName(2), caption2);
    EXPECT_EQ(form->D3DApp()->ActiveView, 2);

    // The tips switch of the status bar.
    auto *tips = form->findChild<QCheckBox *>(QStringLiteral("HelpCBx"));
    ASSERT_TRUE(tips);
    EXPECT_TRUE(form->TipsEnabled());
    tips->click();
    EXPECT_FALSE(form->TipsEnabled());
}

// The project's own golden file opens in the program without a message.
TEST_F(MainWindow, GoldenFilesOpenWithoutAMessage)
{
    for (const char *name : {"current.3di", "version5.3di"}) {
        const QString copy = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(QFile::copy(TestPaths::Source("tests/mainwindow/data/") + QLatin1String(name), copy));
        messages.clear();
        EXPECT_TRUE(form->OpenProject(copy)) << name;
        EXPECT_TRUE(messages.isEmpty()) << name << ": " << messages.join(QLatin1Char('|')).toStdString();
    }
}

// The logo goes into the reports folder, created when missing; a copy that fails is reported.
TEST_F(MainWindow, LogoIsCopiedIntoANewReportsFolderOrTheFailureIsShown)
{
    const QString picture = dir.filePath(QStringLiteral("logo.png"));
    QImage image(196, 37, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    {
        TLogoDlg logo(settings, dir.filePath(QStringLiteral("Reports")));
        EXPECT_TRUE(logo.TakeLogo(picture));
    }
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("Reports/logo.png"))), ReadAll(picture));
    EXPECT_TRUE(messages.isEmpty());
    WriteAll(dir.filePath(QStringLiteral("NotAFolder")), "file");
    TLogoDlg blocked(settings, dir.filePath(QStringLiteral("NotAFolder")));
    EXPECT_FALSE(blocked.TakeLogo(picture));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(MainWindow, ObjectListPicksAndRecoloursTheListedObjectsAndRefreshesOncePerBracket)
{
    TfrmObjectName *list = form->ObjectNameFrame();
    ASSERT_TRUE(list);
    QComboBox *combo = list->ComboObjects;
    // An empty scene: only "Не выбран", and no colour to change.
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Не выбран"));
    EXPECT_FALSE(list->PanelColor->isEnabled());

    OpenSavedObjects(2);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_TRUE(combo->findText(QStringLiteral("Шкаф 1")) > 0 && combo->findText(QStringLiteral("Шкаф 2")) > 0);
    EXPECT_EQ(combo->currentIndex(), 0);
    // Choosing an entry selects its object; "Не выбран" clears the selection.
    list->ComboObjectsSelect(2);
    ASSERT_EQ((*form->FurnitureTree()).Selection().size(), 1u);
    CFurnitureNode *chosen = (*form->FurnitureTree()).Selection().front();
    EXPECT_EQ(chosen->GetKey(), combo->itemData(2).toInt());
    EXPECT_EQ(combo->currentIndex(), 2); // the list follows the selection
    EXPECT_TRUE(list->PanelColor->isEnabled());
    list->ChooseColour = [](const QColor &) { return QColor(255, 0, 51); };
    list->PanelColorClick();
    EXPECT_NEAR(chosen->GetAbout()->m_vColour.x, 1, 1e-6);
    EXPECT_NEAR(chosen->GetAbout()->m_vColour.z, 0.2f, 1e-6);
    list->ComboObjectsSelect(0);
    EXPECT_TRUE((*form->FurnitureTree()).Selection().empty());

    // Inside the tree's update bracket, changes only note a refresh: one when it closes.
    TInfoFurnitureTree *info = InfoFurniture::FindInfoTree(form->FurnitureTree());
    ASSERT_TRUE(info);
    const int before = list->RefreshCount();
    info->BeginUpdate();
    for (int i = 0; i < 10; ++i) list->ComboObjectsSelect(1 + i % 2);
    EXPECT_EQ(list->RefreshCount(), before);
    info->EndUpdate();
    EXPECT_EQ(list->RefreshCount(), before + 1);
    EXPECT_EQ(combo->currentIndex(), 2);

    // A deleted object leaves the list at once, and comes back with its undo.
    const QString gone = combo->itemText(2);
    form->DeleteMenuClick();
    QApplication::processEvents();
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->findText(gone), -1);
    EXPECT_EQ(combo->currentIndex(), 0);
    form->UndoMenuClick();
    QApplication::processEvents();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_GT(combo->findText(gone), 0);

    // A new project empties the list.
    form->NewItemClick();
    EXPECT_EQ(combo->count(), 1);
}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareOpenGLViews); }

TEST(MainWindowTranslation, EveryVisibleTextIsTranslatedAndTheToolBarFollowsTheMenu)
{
    CreateTranslationCoder();
    const struct {
        int language;
        const char *undo, *redo, *group, *title;
    } cases[] = {
        {UiEnglish, "Undo", "Redo", "Group", "Nova-Kraft 3D"},
        {UiGerman, "Rückgängig", "Wiederholen", "Gruppieren", "Nova-Kraft 3D"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(ActivateUiLanguage(c.language));
        TSDIAppForm form;
        TranslateWidgetTexts(&form);
        // Every text of the window's commands and widgets, also those built from menu captions.
        for (QAction *a : form.findChildren<QAction *>())
            for (const QString &text : {a->text(), a->toolTip(), a->statusTip()})
                EXPECT_FALSE(HasCyrillic(text)) << c.language << " " << a->objectName().toStdString() << ": "
                                                << text.toStdString();
        for (QWidget *w : form.findChildren<QWidget *>())
            EXPECT_FALSE(HasCyrillic(w->windowTitle()) || HasCyrillic(w->toolTip()))
                << c.language << " " << w->objectName().toStdString();
        const auto text = [&](const char *name) { return form.findChild<QAction *>(QString::fromLatin1(name))->text(); };
        EXPECT_EQ(text("BtnUndo"), QString::fromUtf8(c.undo));
        EXPECT_EQ(text("BtnRedo"), QString::fromUtf8(c.redo));
        EXPECT_EQ(text("BtnGroup"), QString::fromUtf8(c.group));
        // One product name: the application's title and the save question's caption.
        EXPECT_EQ(ProductName(), QString::fromUtf8(c.title));
        EXPECT_TRUE(ApplicationTitle().startsWith(ProductName() + QLatin1Char(' '))) << ApplicationTitle().toStdString();
    }
    ActivateUiLanguage(UiRussian);
    EXPECT_EQ(ProductName(), QStringLiteral("Нова-Крафт 3D"));
    DestroyTranslationCoder();
}

// With a dock page open beside the views the tool bar is narrower than its buttons: none is cut
// off, each lies wholly on the bar or is offered by the arrow's menu, and closing the page brings
// them back.
TEST_F(MainWindow, ToolBarKeepsEveryCommandReachableBesideADockPage)
{
    TMainToolBar *bar = form->MainToolBar();
    const auto reachable = [&] {
        const QRect room = bar->MoreButton()->isVisible() ? QRect(0, 0, bar->MoreButton()->x(), bar->height()) : bar->rect();
        for (QToolButton *b : bar->findChildren<QToolButton *>()) {
            if (b == bar->MoreButton() || b->isHidden()) continue;
            const bool onBar = room.contains(b->geometry());
            const bool offered = std::find(bar->Overflow().begin(), bar->Overflow().end(), b) != bar->Overflow().end();
            EXPECT_TRUE(onBar != offered) << b->objectName().toStdString() << " at " << b->x() << ".." << b->geometry().right()
                                          << " of " << bar->width();
        }
        EXPECT_EQ(bar->MoreButton()->isVisible(), !bar->Overflow().empty());
    };
    reachable();
    form->findChild<QAction *>(QStringLiteral("BtnRoomLight"))->trigger();
    QApplication::processEvents();
    auto *dock = form->findChild<TToolPages *>();
    ASSERT_TRUE(dock && dock->isVisible());
    form->resize(900, 700);
    QApplication::processEvents();
    ASSERT_LT(bar->width(), bar->sizeHint().width());
    reachable();
    QToolButton *lamp = bar->Button(QStringLiteral("virtualLightBtn"));
    ASSERT_TRUE(lamp);
    EXPECT_NE(std::find(bar->Overflow().begin(), bar->Overflow().end(), lamp), bar->Overflow().end());
    TestShots::Save(GrabWithViews(form.get()), QStringLiteral("toolbar-narrow.png"));
    // The arrow's menu runs the command: the virtual light switches.
    QMenu *menu = bar->MoreButton()->menu();
    menu->popup(bar->MoreButton()->mapToGlobal(QPoint(0, bar->MoreButton()->height())));
    QApplication::processEvents();
    ASSERT_TRUE(menu->actions().contains(lamp->defaultAction()));
    const bool light = lamp->defaultAction()->isChecked();
    menu->actions()[menu->actions().indexOf(lamp->defaultAction())]->trigger();
    EXPECT_NE(lamp->defaultAction()->isChecked(), light);
    menu->hide();
    form->findChild<QAction *>(QStringLiteral("BtnRoomLight"))->trigger();
    form->resize(1600, 700);
    QApplication::processEvents();
    reachable();
}
