// The catalogue tree frame in a test window, driven with mouse and keys as a user would.
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/FolderScan.h"
#include "catalogue/ui/FrameABaseTree.h"
#include "catalogue/OnlineCatalog.h"
#include "catalogue/PriceList.h"
#include "catalogue/ui/PriceListDialog.h"
#include "controls/ui/MessageBox.h"
#include "CatalogueFrameApp.h"
#include "LoopbackServer.h"
#include "framework/IniFile.h"
#include "framework/Paths.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Catalogue;

#include <tuple>

namespace test_catalogue_frame {

// Waits for a condition while events run; QTest's own waiting macros do not report to gtest.
bool WaitFor(const std::function<bool()> &condition, int ms = 10000)  // generous: the suite runs in parallel
{
    // The condition is tested before the time limit, so one that already holds returns without
    // running any events, and one that comes true during the last wait still counts. With ms =
    // 10000 there are at most 1000 waits of 10 ms; waited adds up the nominal waits, so the real
    // time can be longer.
    for (int waited = 0; !condition(); waited += 10) {
        if (waited >= ms) return false;
        QTest::qWait(10);
    }
    return true;
}

QApplication &App() { return CatalogueFrameApp(); }

// Each test gets its own temporary folder, an open set of tables and a shown frame over them. The
// helpers speak in coordinates of the tree's viewport: Center and Empty give a point, Click and
// Menu use it. Message boxes are answered by timers that must be set before the action that opens
// the box.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first: no widget can be made before the application object exists.
        App();
        Set = Open(QStringLiteral("a"));
        Frame = MakeFrame(*Set);
    }
    void TearDown() override
    {
        // The frame holds pointers to the set's tables, so it goes before the set. A test that has
        // deleted the frame itself leaves nullptr here, and deleting that does nothing.
        delete Frame;
        Set.reset();
    }
    // Each sub is a catalogue of its own in the test's folder, and the same sub opens the same one
    // again. Tests use "a" for the fixture and "b" for a second catalogue.
    std::unique_ptr<TCatalogueDatabases> Open(const QString &sub)
    {
        auto set = std::make_unique<TCatalogueDatabases>(Dir.path() + QLatin1Char('/') + sub);
        set->Open();
        return set;
    }
    // The frame has no parent, so the caller deletes it, and does so before the set whose tables
    // it was given.
    TFrameABaseTree *MakeFrame(TCatalogueDatabases &set)
    {
        auto *f = new TFrameABaseTree;
        f->resize(300, 500);
        f->SetMenuMask(0x7F);
        f->SetTables(set.TablePlateDirectory, set.TablePlateMaterials);
        f->show();
        // EXPECT and not ASSERT: gtest's fatal checks return without a value, so they do not
        // compile in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        f->activateWindow();
        QTest::qWait(50);
        return f;
    }
    // Gives the middle of a row's node as it is placed now. Nodes move when rows are added, sorted
    // or scrolled, so the point is asked for anew before each use and not kept.
    QPoint Center(TFrameABaseTree *f, const TAFolderBase *row)
    {
        TRowNode *node = f->NodeOf(row);
        EXPECT_NE(node, nullptr);
        // The failure is already recorded; the point (0, 0) merely lets the test go on without
        // using a null node.
        if (!node) return {};
        // Scrolling comes before measuring, because visualItemRect is relative to the viewport and
        // changes with the scroll position.
        f->BaseTree->scrollToItem(node);
        return f->BaseTree->visualItemRect(node).center();
    }
    // Five pixels above the lower edge: a viewport 400 pixels high gives (10, 395). It is free of
    // rows only while the tree is short, so a test with many rows can't use it.
    QPoint Empty(TFrameABaseTree *f) { return QPoint(10, f->BaseTree->viewport()->height() - 5); }
    void Click(TFrameABaseTree *f, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // Item views take mouse events on their viewport, not on the view widget itself.
        QTest::mouseClick(f->BaseTree->viewport(), button, {}, at);
    }
    // Opens the popup menu at a place of the tree and picks an item by its name.
    void Menu(TFrameABaseTree *f, QPoint at, const char *item)
    {
        // The right click only starts the popup, so its visibility is waited for before an item is
        // looked up.
        Click(f, at, Qt::RightButton);
        ASSERT_TRUE(WaitFor([&] { return f->PopupTree->isVisible(); }));
        // The item is found by its object name, so the visible caption and its language play no
        // part.
        QAction *a = f->PopupTree->findChild<QAction *>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr);
        // A failed ASSERT leaves this helper only; the calling test goes on and has to notice
        // through its own checks.
        ASSERT_TRUE(a->isVisible() && a->isEnabled()) << item;
        // The command may run inside this click, including a modal box it opens. An answer for
        // such a box must therefore be scheduled before Menu is called.
        QTest::mouseClick(f->PopupTree, Qt::LeftButton, {}, f->PopupTree->actionGeometry(a).center());
        ASSERT_TRUE(WaitFor([&] { return !f->PopupTree->isVisible(); }));
    }
    // Types into the in-place editor that a command opened.
    void TypeName(const QString &text)
    {
        QLineEdit *editor = nullptr;
        // The result is not needed, since the null check below covers a timeout. Hidden editors
        // are passed over, as one from an earlier edit may not have been destroyed yet.
        WaitFor([&] {
            for (QLineEdit *e : Frame->BaseTree->findChildren<QLineEdit *>())
                if (e->isVisible()) editor = e;
            return editor != nullptr;
        });
        ASSERT_NE(editor, nullptr);
        // With the old name selected, the first typed character replaces it.
        editor->selectAll();
        // Typed character by character (Cyrillic letters carry their text, not an ASCII key).
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(editor, &press);
            QApplication::sendEvent(editor, &release);
        }
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets work queued by the key press run before the caller looks the row up by its new
        // name.
        QTest::qWait(20);
    }
    // Leaves a name as it was before editing: Escape drops the edit. The first wait gives an
    // editor time to appear, and having none open is no failure.
    void CloseEditor()
    {
        QTest::qWait(20);
        for (QLineEdit *e : Frame->BaseTree->findChildren<QLineEdit *>())
            if (e->isVisible()) QTest::keyClick(e, Qt::Key_Escape);
        QTest::qWait(20);
    }
    // Answers the next message box with a button and records its text.
    void AnswerNextBox(QMessageBox::StandardButton button)
    {
        // A modal box blocks its caller in an event loop of its own, and the timer fires inside
        // that loop. A call placed after the opening action would come too late.
        QTimer::singleShot(0, &Answering, [this, button] { Answer(button, 100); });
    }
    // Looks for a box every 20 ms, up to 100 more times, so for about two seconds. If none comes
    // it ends silently, which is why tests check BoxTexts. One call answers one box; a modal
    // dialog of another class does not count.
    void Answer(QMessageBox::StandardButton button, int tries)
    {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            BoxTexts << box->text();
            QAbstractButton *b = box->button(button);
            // A box without the wanted button gets its first one instead, for a box left open
            // would block the test. So the text, not the button, tells which box it was.
            if (!b) b = box->buttons().value(0);
            QTest::mouseClick(b, Qt::LeftButton);
        } else if (tries > 0) {
            QTimer::singleShot(20, &Answering, [this, button, tries] { Answer(button, tries - 1); });
        }
    }
    TAFolderBase *Folder(const QString &name) { return Set->TablePlateDirectory->FindByName(name); }
    // Names are listed in display order, which the sorting test depends on.
    QStringList TopLevel(TFrameABaseTree *f)
    {
        QStringList names;
        for (int i = 0; i < f->BaseTree->topLevelItemCount(); ++i) names << f->BaseTree->topLevelItem(i)->text(0);
        return names;
    }
    // A folder made through the menu and named in place.
    TAFolderBase *NewFolder(QPoint at, const QString &name)
    {
        // The place decides the parent: an empty spot gives a top-level folder, a folder's node
        // gives a child of it. The result is looked up by name, so names must differ within a
        // test, and it is null when the menu or the naming failed.
        Menu(Frame, at, "mnNewFolder");
        TypeName(name);
        return Folder(name);
    }

    // Declared before Set so that it is destroyed after it: the databases lie in this folder.
    QTemporaryDir Dir;
    std::unique_ptr<TCatalogueDatabases> Set;
    // Owned by the fixture and deleted in TearDown. A test that deletes it earlier must set it to
    // nullptr.
    TFrameABaseTree *Frame = nullptr;
    QStringList BoxTexts;
    // Holds the answering timers: one still waiting for a box goes with the test.
    QObject Answering;
};

TEST_F(FrameTest, FoldersAndObjectsAreMadeNamedRenamedAndDeleted)
{
    TAFolderBase *wood = NewFolder(Empty(Frame), QStringLiteral("Дерево"));
    ASSERT_NE(wood, nullptr);
    // Zero stands for "no parent", that is a row at the top level.
    EXPECT_EQ(wood->ParentIndex, 0);
    EXPECT_EQ(TopLevel(Frame), QStringList{QStringLiteral("Дерево")});

    // Both objects are given the same name on purpose: the first keeps "Плита", the second has to
    // come out as "Плита_1".
    Frame->FOnNewObject = [](TAFolderBase *row) { row->Name = QStringLiteral("Плита"); };
    Click(Frame, Center(Frame, wood));
    Menu(Frame, Center(Frame, wood), "NewObject");
    CloseEditor();
    // The new object has become the current row, so the folder is selected again before the second
    // one is made.
    Click(Frame, Center(Frame, wood));
    Menu(Frame, Center(Frame, wood), "NewObject");
    CloseEditor();
    TAFolderBase *first = Set->TablePlateMaterials->FindByName(QStringLiteral("Плита"));
    TAFolderBase *second = Set->TablePlateMaterials->FindByName(QStringLiteral("Плита_1"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->ParentIndex, wood->Index);
    EXPECT_FALSE(Frame->IsFolder()); // the new object is current: no new folder under an item
    EXPECT_FALSE(Frame->findChild<QToolButton *>(QStringLiteral("NewFolderBtn"))->isEnabled());

    // Renaming the second object to the first one's name is refused and the node shows the old name.
    Click(Frame, Center(Frame, second));
    // The refusal comes while the new name is being committed, so the answer is armed before the
    // rename starts.
    AnswerNextBox(QMessageBox::Ok);
    Menu(Frame, Center(Frame, second), "mnRename");
    TypeName(QStringLiteral("Плита"));
    ASSERT_TRUE(WaitFor([&] { return BoxTexts.size() == 1; })) << BoxTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(BoxTexts.last(), QStringLiteral("Объект с таким именем уже существует в базе данных"));
    EXPECT_EQ(second->Name, QStringLiteral("Плита_1"));
    EXPECT_EQ(Frame->NodeOf(second)->text(0), QStringLiteral("Плита_1"));

    // A confirmed delete removes the row from the table and the database.
    Click(Frame, Center(Frame, second));
    AnswerNextBox(QMessageBox::Yes);
    Menu(Frame, Center(Frame, second), "mnDel");
    EXPECT_EQ(BoxTexts.last(), QStringLiteral("Подтверждаете удаление?"));
    EXPECT_EQ(Set->TablePlateMaterials->FindByName(QStringLiteral("Плита_1")), nullptr);
    // The current row was the deleted one; the frame must not go on pointing to it.
    EXPECT_EQ(Frame->Current(), nullptr);
    EXPECT_EQ(Set->ChangeCount(), 0);
}

TEST_F(FrameTest, FolderWithProtectedRowBelowIsRefusedAtOnce)
{
    TAFolderBase *a = NewFolder(Empty(Frame), QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    TDBRowPlateMaterial *locked = Set->TablePlateMaterials->NewRow(a);
    locked->SetName(QStringLiteral("locked"));
    // Property value 1 is what makes the row undeletable here, and with it each folder above.
    locked->SetRowProperties(1);
    locked->Post();
    Click(Frame, Center(Frame, a));
    // Yes would also confirm a deletion question, had one come first. Exactly one box is expected,
    // the refusal, so the protected row is found before the user is asked anything.
    AnswerNextBox(QMessageBox::Yes);
    Menu(Frame, Center(Frame, a), "mnDel");
    ASSERT_TRUE(WaitFor([&] { return BoxTexts.size() == 1; })) << BoxTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(BoxTexts.last(), QStringLiteral("Данный элемент не может быть удален!"));
    EXPECT_NE(Folder(QStringLiteral("A")), nullptr);
    EXPECT_NE(Frame->NodeOf(a), nullptr);
}

TEST_F(FrameTest, CopyIntoOwnSubfolderCopiesOnceAndCutThereIsRefused)
{
    TAFolderBase *a = NewFolder(Empty(Frame), QStringLiteral("A"));
    Click(Frame, Center(Frame, a));
    TAFolderBase *b = NewFolder(Center(Frame, a), QStringLiteral("B"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->ParentIndex, a->Index);
    TDBRowPlateMaterial *plate = Set->TablePlateMaterials->NewRow(a);
    plate->SetName(QStringLiteral("P"));
    plate->Post();

    Click(Frame, Center(Frame, a));
    Menu(Frame, Center(Frame, a), "mnCopy");
    Click(Frame, Center(Frame, b));
    Menu(Frame, Center(Frame, b), "mnPaste");
    // A copy of A (with its own B and P) now hangs below B; each row was copied once.
    EXPECT_EQ(Set->TablePlateDirectory->Count(), 4u);
    // Folders: A and B plus their two copies make 4. Plates: P plus its copy make 2. A copy that
    // also walked into the rows it had just added below B would exceed these counts.
    EXPECT_EQ(Set->TablePlateMaterials->Count(), 2u);
    int copiesUnderB = 0;
    for (auto *f : Set->TablePlateDirectory->Rows) copiesUnderB += f->ParentIndex == b->Index;
    EXPECT_EQ(copiesUnderB, 1);

    // Cutting A into its own subfolder B is refused: no parent-key loop.
    Click(Frame, Center(Frame, a));
    Menu(Frame, Center(Frame, a), "mnCut");
    Click(Frame, Center(Frame, b));
    AnswerNextBox(QMessageBox::Ok);
    Menu(Frame, Center(Frame, b), "mnPaste");
    ASSERT_TRUE(WaitFor([&] { return BoxTexts.size() == 1; })) << BoxTexts.join(QLatin1Char('|')).toStdString();
    // Had the move gone through, A's parent would be B and B's parent A, and neither could be
    // reached from the top level.
    EXPECT_EQ(a->ParentIndex, 0);
    // The frame and the first set are released before the same catalogue is opened again, so the
    // counts below come from what was stored and not from rows in memory.
    delete Frame;
    Frame = nullptr;
    Set.reset();
    Set = Open(QStringLiteral("a")); // the next start keeps everything
    EXPECT_EQ(Set->TablePlateDirectory->Count(), 4u);
    EXPECT_EQ(Set->TablePlateMaterials->Count(), 2u);
}

TEST_F(FrameTest, CutAndPasteMovesAndForgetsTheNode)
{
    TAFolderBase *a = NewFolder(Empty(Frame), QStringLiteral("A"));
    // Clears the current row, so that B is made beside A and not inside it.
    Click(Frame, Empty(Frame));
    TAFolderBase *b = NewFolder(Empty(Frame), QStringLiteral("B"));
    ASSERT_TRUE(a && b);
    Click(Frame, Center(Frame, a));
    Menu(Frame, Center(Frame, a), "mnCut");
    Click(Frame, Center(Frame, b));
    Menu(Frame, Center(Frame, b), "mnPaste");
    EXPECT_EQ(a->ParentIndex, b->Index);
    // A cut node is good for one paste; once moved it is no longer on the clipboard.
    EXPECT_EQ(Frame->ClipboardNode(), nullptr);
    EXPECT_EQ(TopLevel(Frame), QStringList{QStringLiteral("B")});
}

TEST_F(FrameTest, DeletedRowsLeaveNeitherClipboardNorCurrentBehind)
{
    TAFolderBase *a = NewFolder(Empty(Frame), QStringLiteral("A"));
    Click(Frame, Center(Frame, a));
    Menu(Frame, Center(Frame, a), "mnCopy");
    ASSERT_NE(Frame->ClipboardNode(), nullptr);
    // Deleted by someone else (another editor of the same table).
    Set->TablePlateDirectory->Delete(a);
    // The deletion went past the frame, straight to the table. The frame still has to drop the
    // node, which was both on the clipboard and current, or it would refer to a row that is gone.
    EXPECT_EQ(Frame->ClipboardNode(), nullptr);
    EXPECT_EQ(Frame->Current(), nullptr);
    Set->TablePlateDirectory->Save();
}

TEST_F(FrameTest, SortByNameOrdersFoldersAndSavesPriorities)
{
    // Made out of order, so that neither the order of creation nor its reverse passes for a sorted
    // list.
    for (const char *n : {"В", "А", "Б"}) {
        Click(Frame, Empty(Frame));
        NewFolder(Empty(Frame), QString::fromUtf8(n));
    }
    // With no current row the sort applies to the top level.
    Click(Frame, Empty(Frame));
    QTest::mouseClick(Frame->findChild<QToolButton *>(QStringLiteral("SortByNameBtn")), Qt::LeftButton);
    EXPECT_EQ(TopLevel(Frame), (QStringList{"А", "Б", "В"}));
    EXPECT_EQ(Set->ChangeCount(), 0);
    // Priorities follow the sorted places counted from 0, so the third folder gets 2.
    EXPECT_EQ(Folder(QStringLiteral("В"))->Priority, 2);
}

TEST_F(FrameTest, SubtreeSavedToAFileLoadsIntoAnotherCatalogue)
{
    TAFolderBase *a = NewFolder(Empty(Frame), QStringLiteral("Экспорт"));
    TDBRowPlateMaterial *plate = Set->TablePlateMaterials->NewRow(a);
    plate->SetName(QStringLiteral("Плита в файле"));
    plate->Post();
    const QString file = Dir.path() + QStringLiteral("/out");
    // Stands in for the file dialog. The extension comes without a dot, and the name is returned
    // without one: the frame appends ".pmaterials" itself when saving.
    Frame->ChooseFile = [&](bool save, const QString &ext) {
        EXPECT_TRUE(save);
        EXPECT_EQ(ext, QStringLiteral("pmaterials"));
        return file;
    };
    Click(Frame, Center(Frame, a));
    Menu(Frame, Center(Frame, a), "CopyToFile");
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral(".pmaterials")));

    auto other = Open(QStringLiteral("b"));
    TFrameABaseTree *second = MakeFrame(*other);
    // The row is added to the table after the frame was shown; Center can find its node only
    // because the frame follows the table.
    TDBRowPlateMaterialDir *target = other->TablePlateDirectory->NewRow(nullptr);
    target->SetName(QStringLiteral("Сюда"));
    target->Post();
    second->ChooseFile = [&](bool save, const QString &) {
        EXPECT_FALSE(save);
        return file + QStringLiteral(".pmaterials");
    };
    QTest::mouseClick(second->BaseTree->viewport(), Qt::LeftButton, {}, Center(second, target));
    Click(second, Center(second, target), Qt::RightButton);
    ASSERT_TRUE(WaitFor([&] { return second->PopupTree->isVisible(); }));
    QAction *load = second->PopupTree->findChild<QAction *>(QStringLiteral("LoadFromFile"));
    QTest::mouseClick(second->PopupTree, Qt::LeftButton, {}, second->PopupTree->actionGeometry(load).center());
    // Looked up without waiting, so the load has to be finished by the time the menu click
    // returns.
    TAFolderBase *loaded = other->TablePlateDirectory->FindByName(QStringLiteral("Экспорт"));
    ASSERT_NE(loaded, nullptr);
    // Keys belong to one catalogue, so the loaded folder's parent must be the target's key here
    // and not the one it had in the first catalogue.
    EXPECT_EQ(loaded->ParentIndex, target->Index);
    EXPECT_NE(other->TablePlateMaterials->FindByName(QStringLiteral("Плита в файле")), nullptr);
    EXPECT_NE(second->NodeOf(loaded), nullptr);
    second->grab().save(Dir.path() + QStringLiteral("/frame.png"));
    if (qEnvironmentVariableIsSet("NK3D_SHOT")) second->grab().save(qEnvironmentVariable("NK3D_SHOT"));
    // Deleted before other goes out of scope, since the frame uses its tables.
    delete second;
}

// The save command offers the folder table's exports after its own format; the export chosen
// gets the folder, both tables and the file name, and the own format still writes its file.
TEST_F(FrameTest, SaveOffersTheTablesExportsAfterItsOwnFormat)
{
    TAFolderBase *a = NewFolder(Empty(Frame), QStringLiteral("Экспорт"));
    std::vector<std::tuple<TAFolderBase *, TDBATableBase *, TDBATableBase *, QString>> calls;
    Set->TablePlateDirectory->Exports.push_back(
        {[&](TAFolderBase *f, TDBATableBase *folders, TDBATableBase *items, const QString &file) {
             calls.emplace_back(f, folders, items, file);
         },
         QStringLiteral("Модели"), QStringLiteral("*.3ds")});
    const QString file = Dir.path() + QStringLiteral("/out");
    QStringList offered;
    // The chooser below reads pick by reference, so changing it later switches the format without
    // a new handler.
    int pick = 1;
    Frame->ChooseSaveFile = [&](const QStringList &filters, int &chosen) {
        offered = filters;
        chosen = pick;
        return file;
    };
    Click(Frame, Center(Frame, a));
    Menu(Frame, Center(Frame, a), "CopyToFile");
    // Entry 0 is the frame's own format and the exports start at 1, which is why pick = 1 reaches
    // the one registered above.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("(*.pmaterials) (*.pmaterials)"), QStringLiteral("Модели (*.3ds)")}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<0>(calls[0]), a);
    EXPECT_EQ(std::get<1>(calls[0]), Set->TablePlateDirectory);
    EXPECT_EQ(std::get<2>(calls[0]), Set->TablePlateMaterials);
    // An export gets the name just as chosen, with no extension added.
    EXPECT_EQ(std::get<3>(calls[0]), file);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".pmaterials")));
    pick = 0;
    Menu(Frame, Center(Frame, a), "CopyToFile");
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".pmaterials")));
    // The registered export refers to locals of this test, so it is removed before they go.
    Set->TablePlateDirectory->Exports.clear();
}

// "Загрузить картинку": a BMP or JPEG goes to the selected row as its preview and the row is
// posted; a file of another kind changes nothing.
TEST_F(FrameTest, LoadPictureGivesTheRowItsPreview)
{
    TAFolderBase *a = NewFolder(Empty(Frame), QStringLiteral("Папка"));
    TDBRowPlateMaterial *plate = Set->TablePlateMaterials->NewRow(a);
    plate->SetName(QStringLiteral("С картинкой"));
    plate->Post();
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString bmp = Dir.path() + QStringLiteral("/red.bmp"), png = Dir.path() + QStringLiteral("/red.png");
    ASSERT_TRUE(red.save(bmp, "BMP"));
    ASSERT_TRUE(red.save(png, "PNG"));
    std::vector<TAFolderBase *> selected;
    Frame->OnSelectRow = [&](TAFolderBase *r) { selected.push_back(r); };
    for (const QString &file : {png, bmp}) {
        Frame->ChoosePicture = [file] { return file; };
        Click(Frame, Center(Frame, plate));
        // The click on the row reports a selection too. Clearing after it leaves only what the
        // menu command reports.
        selected.clear();
        Menu(Frame, Center(Frame, plate), "ChangePreviewPicture");
    }
    // The PNG was refused; the BMP reached the row (plates keep their render material's
    // picture, the objects catalogue's rows take it as their own).
    EXPECT_EQ(selected, std::vector<TAFolderBase *>{plate});
    EXPECT_FALSE(plate->IsModified);
    // The strip's picture button does the same.
    selected.clear();
    ASSERT_NE(Frame->ChangePreviewPictureBtn, nullptr);
    Frame->ChangePreviewPictureBtn->click();
    EXPECT_EQ(selected, std::vector<TAFolderBase *>{plate});
}

TEST_F(FrameTest, PatchSavedFromTheMenuMergesWhereItWasLoaded)
{
    TAFolderBase *a = NewFolder(Empty(Frame), QStringLiteral("Патч"));
    TDBRowPlateMaterial *plate = Set->TablePlateMaterials->NewRow(a);
    plate->SetName(QStringLiteral("Плита"));
    plate->Post();
    const QString file = Dir.path() + QStringLiteral("/fix");
    QStringList asked;
    // One handler serves saving and loading: the save name goes without an extension, the load
    // name is the finished file. Each call records the extension asked for.
    Frame->ChooseFile = [&](bool save, const QString &ext) {
        asked << ext;
        return save ? file : file + QStringLiteral(".pmaterialspatch");
    };
    Click(Frame, Center(Frame, a));
    Menu(Frame, Center(Frame, a), "SavePatchToFile");
    ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral(".pmaterialspatch")));

    // Into another catalogue, twice.
    auto other = Open(QStringLiteral("b"));
    TFrameABaseTree *second = MakeFrame(*other);
    // The copy refers to the same asked list, so the calls of both frames are counted together.
    second->ChooseFile = Frame->ChooseFile;
    TDBRowPlateMaterialDir *target = other->TablePlateDirectory->NewRow(nullptr);
    target->SetName(QStringLiteral("Сюда"));
    target->Post();
    // Taken after the target was added: with one folder and no plates, both loads must end at 2
    // folders and 1 plate.
    const unsigned folders = other->TablePlateDirectory->Count(), plates = other->TablePlateMaterials->Count();
    for (int twice = 0; twice < 2; ++twice) {
        Click(second, Center(second, target));
        Menu(second, Center(second, target), "LoadPatchFromFile");
        // The first load adds the folder and its plate; the second finds them and adds nothing.
        EXPECT_EQ(other->TablePlateDirectory->Count(), folders + 1) << twice;
        EXPECT_EQ(other->TablePlateMaterials->Count(), plates + 1) << twice;
    }
    EXPECT_NE(other->TablePlateMaterials->FindByName(QStringLiteral("Плита")), nullptr);
    // One save and two loads.
    EXPECT_EQ(asked, (QStringList{"pmaterialspatch", "pmaterialspatch", "pmaterialspatch"}));
    EXPECT_EQ(other->ChangeCount(), 0);
    delete second;
}

// Saved where NK3D_SHOTS names a folder, to look at what a user sees.
void Shot(QWidget *w, const char *name)
{
    // Does nothing when the variable is not set. The folder must exist, since saving a picture
    // does not create it.
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) w->grab().save(qEnvironmentVariable("NK3D_SHOTS") + QLatin1Char('/') + QLatin1String(name));
}

TEST_F(FrameTest, PriceListOfAFolderOpensFromTheMenu)
{
    TAFolderBase *wood = NewFolder(Empty(Frame), QStringLiteral("Дерево"));
    for (const auto &[name, cost] : {std::pair{"Дуб 18", 2450.0}, std::pair{"Бук 16", 1990.5}}) {
        TDBRowPlateMaterial *plate = Set->TablePlateMaterials->NewRow(wood);
        plate->SetName(QString::fromUtf8(name));
        plate->Cost = cost;
        // Cost is written directly to the field, which by itself marks nothing, so the row is
        // flagged as changed before it is posted.
        plate->IsModified = true;
        plate->Post();
    }
    // The showroom's header comes from the program folder's settings.
    Paths::SetProgramFolder(Dir.path());
    {
        // The inner block ends the ini object before the price list reads the settings.
        TIniFile ini(Dir.path() + QStringLiteral("/settings.ini"));
        ini.WriteString(QStringLiteral("Info"), QStringLiteral("City"), QStringLiteral("Тверь"));
        ini.WriteString(QStringLiteral("Info"), QStringLiteral("Name"), QStringLiteral("Мебельный салон"));
        ini.WriteString(QStringLiteral("Info"), QStringLiteral("Telephone"), QStringLiteral("+7 4822 00-00-00"));
    }
    QString text;
    // The dialog is modal and holds up the Menu call below until it is closed, so this is
    // scheduled first. The cast is repeated after the wait because the wait may have timed out.
    QTimer::singleShot(0, [&] {
        WaitFor([] { return qobject_cast<TPriceListDialog *>(QApplication::activeModalWidget()) != nullptr; });
        if (auto *dialog = qobject_cast<TPriceListDialog *>(QApplication::activeModalWidget())) {
            // Copied out now, as the dialog is not available once Menu has returned.
            text = dialog->Text->toPlainText();
            Shot(dialog, "pricelist.png");
            dialog->reject();
        }
    });
    Click(Frame, Center(Frame, wood));
    Menu(Frame, Center(Frame, wood), "mnPriceList");
    EXPECT_TRUE(text.contains(QStringLiteral("Дуб 18"))) << text.toStdString();
    // Costs are shown with two decimals: 1990.5 becomes 1990.50.
    EXPECT_TRUE(text.contains(QStringLiteral("1990.50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Тверь, Мебельный салон"))) << text.toStdString();
    // The program folder is shared by the whole process, so it is reset for the tests that follow.
    Paths::SetProgramFolder(QString());
}

TEST_F(FrameTest, PriceListIsNeverOfAnItem)
{
    TAFolderBase *wood = NewFolder(Empty(Frame), QStringLiteral("Дерево"));
    TDBRowPlateMaterial *plate = Set->TablePlateMaterials->NewRow(wood);
    plate->SetName(QStringLiteral("Дуб"));
    plate->Post();
    // The item's key also names a folder of the other table.
    ASSERT_NE(Set->TablePlateDirectory->FindByKeyBase(plate->Index), nullptr);
    int shown = 0;
    // Replaces the dialog with a counter, so that no modal window opens.
    SetPriceListViewer([&](const TPriceListSalon &, const QString &, const std::vector<TPriceLine> &) { ++shown; });
    Click(Frame, Center(Frame, plate));
    ASSERT_EQ(Frame->Current(), plate);
    Frame->N3Click();
    // Folders and plates are numbered separately, so a plate's key can equal a folder's. Looking
    // up the key alone would show the price list of an unrelated folder.
    EXPECT_EQ(shown, 0);
    Click(Frame, Center(Frame, wood));
    Frame->N3Click();
    EXPECT_EQ(shown, 1);
    // The counting viewer refers to a local variable and must be replaced before the test ends.
    InstallPriceListDialog(nullptr);
}

TEST_F(FrameTest, CatalogueListFromTheServerBecomesFolders)
{
    QSslCertificate cert;
    QSslKey key;
    if (!LoopbackTls::MakeCertificate(Dir.path(), cert, key)) GTEST_SKIP() << "openssl could not make a certificate";
    LoopbackTls::TLoopbackServer server(cert, key);
    server.Reply = [](const LoopbackTls::TRequest &) {
        return std::make_pair(200, LoopbackTls::CatalogListAnswer({{QStringLiteral("1"), QStringLiteral("Дерево")},
                                                                   {QStringLiteral("2"), QStringLiteral("Камень")},
                                                                   {QStringLiteral("3"), QStringLiteral("Однотонные")}}));
    };
    OnlineCatalog::TConnectionSettings settings;
    settings.ServerName = QStringLiteral("localhost:%1").arg(server.Port());
    // The certificate was made for this test and no known authority vouches for it, so the client
    // is told to accept it explicitly.
    settings.CaCertificates << cert;
    OnlineCatalog::SetClient(std::make_unique<OnlineCatalog::TOnlineCatalogClient>(settings));
    // Bears the same name as the first entry of the server's list. The result must be three
    // folders, not four.
    NewFolder(Empty(Frame), QStringLiteral("Дерево"));

    Click(Frame, Empty(Frame));
    Menu(Frame, Empty(Frame), "LoadFromOnlineCatalog");
    EXPECT_EQ(server.Requests.size(), 1u);
    QStringList names = TopLevel(Frame);
    // Sorted because the test makes no demand on the order of the new folders.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Дерево"), QStringLiteral("Камень"), QStringLiteral("Однотонные")}));
    Shot(Frame, "cataloguelist.png");

    // A refused request says why and adds nothing.
    server.Reply = [](const LoopbackTls::TRequest &) { return std::make_pair(500, LoopbackTls::Fault("нет доступа")); };
    Click(Frame, Empty(Frame));
    AnswerNextBox(QMessageBox::Ok);
    Menu(Frame, Empty(Frame), "LoadFromOnlineCatalog");
    ASSERT_TRUE(WaitFor([&] { return !BoxTexts.isEmpty(); }));
    EXPECT_EQ(BoxTexts.last(), QStringLiteral("нет доступа"));
    // Still the three folders from the first, successful request.
    EXPECT_EQ(TopLevel(Frame).size(), 3);
    // The client is shared by the process and points to a server that ends with this test.
    OnlineCatalog::SetClient(nullptr);
}

// "Загрузить из папки" hands the scanned folder to the host with the current folder row.
TEST_F(FrameTest, LoadFromFolderHandsTheScannedTreeToTheHost)
{
    QDir(Dir.path()).mkpath(QStringLiteral("pictures/Old"));
    for (const char *name : {"pictures/Oak.jpg", "pictures/Old/Elm.jpg", "pictures/Pine.jpeg"}) {
        // The files stay empty, since only their names are checked.
        QFile f(Dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Paths::SetProgramFolder(Dir.path());
    // Pine.jpeg has neither of these extensions and must be left out: ".jpg" does not cover
    // ".jpeg".
    Frame->SetLoadExtensions({".bmp", ".jpg"});
    QString start;
    Frame->ChooseFolder = [&](const QString &from) {
        start = from;
        return Dir.filePath(QStringLiteral("pictures"));
    };
    QStringList got;
    TAFolderBase *into = nullptr;
    // Names are copied during the call, so nothing here depends on how long the scanned tree
    // lives.
    Frame->OnLoadFolder = [&](TFolders &root, TAFolderBase *folder) {
        into = folder;
        got << root.Name;
        for (const auto &child : root.Items) got << child->Name;
    };
    Frame->LoadFromFolderClick(); // no current row: nothing
    EXPECT_TRUE(got.isEmpty());

    TDBRowPlateMaterialDir *wood = Set->TablePlateDirectory->NewRow(nullptr);
    wood->SetName(QStringLiteral("Дерево"));
    wood->Post();
    Frame->SetTables(Set->TablePlateDirectory, Set->TablePlateMaterials);
    Frame->SelectRow(wood);
    Frame->LoadFromFolderClick();
    EXPECT_TRUE(start.endsWith(QStringLiteral("Textures")));
    EXPECT_EQ(into, wood);
    // The root carries its absolute path, its children only their short names. Elm.jpg is missing
    // because it lies inside Old and just the first level is listed.
    EXPECT_EQ(got, QStringList({QFileInfo(Dir.filePath("pictures")).absoluteFilePath(), "Oak.jpg", "Old"}));

    // An empty path means that the user cancelled, and the host must not be called.
    Frame->ChooseFolder = [](const QString &) { return QString(); }; // cancelled
    got.clear();
    Frame->LoadFromFolderClick();
    EXPECT_TRUE(got.isEmpty());
    Paths::SetProgramFolder(QString());
}

// The catalogue's refusals and errors reach the user through the program's message box (its
// translated caption and buttons), never through a plain box of the toolkit's.
TEST_F(FrameTest, ErrorsGoThroughTheProgramsMessageBox)
{
    struct TShown {
        QMessageBox::Icon Icon;
        QString Caption, Text;
    };
    std::vector<TShown> shown;
    // The hook takes each message in place of a box and reports Ok as the pressed button. The
    // previous hook is kept to be put back at the end.
    const TMessageHook previous = SetMessageHook([&](QMessageBox::Icon icon, const QString &caption, const QString &text) {
        shown.push_back({icon, caption, text});
        return int(QMessageBox::Ok);
    });
    // A plain box, if one still opens, is answered and its text kept.
    const auto closePlainBoxes = [this] {
        // Three answers for two commands, as one call answers a single box. Without them an
        // unexpected box would block the test instead of failing it.
        for (int i = 0; i < 3; ++i) AnswerNextBox(QMessageBox::Ok);
    };

    TDBRowPlateMaterialDir *target = Set->TablePlateDirectory->NewRow(nullptr);
    target->SetName(QStringLiteral("Сюда"));
    target->Post();
    Frame->SetTables(Set->TablePlateDirectory, Set->TablePlateMaterials);
    Frame->SelectRow(target);
    // A file of the catalogue's kind that is damaged.
    const QString damaged = Dir.filePath(QStringLiteral("broken.pmaterials"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a catalogue file at all");
    }
    // Both load commands get the same damaged file.
    Frame->ChooseFile = [&](bool, const QString &) { return damaged; };
    closePlainBoxes();
    Frame->LoadFromFileClick();
    Frame->LoadPatchFromFileClick();
    // Gives a late plain box time to be answered and recorded before the list is checked for being
    // empty.
    QTest::qWait(100);

    EXPECT_TRUE(BoxTexts.isEmpty()) << BoxTexts.join(QLatin1Char('\n')).toStdString();
    // One message for each of the two commands.
    ASSERT_EQ(shown.size(), 2u);
    for (const TShown &s : shown) {
        EXPECT_EQ(s.Icon, QMessageBox::Warning);
        EXPECT_EQ(s.Caption, QStringLiteral("Предупреждение"));
        EXPECT_FALSE(s.Text.isEmpty());
    }
    // The failed loads leave the rows that were there before.
    EXPECT_NE(Set->TablePlateDirectory->FindByName(QStringLiteral("Сюда")), nullptr);
    // The hook refers to the local list, so it must be gone before the test returns.
    SetMessageHook(previous);
}

} // namespace test_catalogue_frame
