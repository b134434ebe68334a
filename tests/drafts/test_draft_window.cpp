// The draft window in a test window over two boxes: an object chosen, a view turned to the top,
// zoomed with the wheel, set to 1 : 10, the title block filled, printed to a PDF; the drafts
// written and read into a fresh window give the same documents, texts and view.
#include "DisplayTestMain.h"
#include "DraftFixture.h"
#include "DraftWindowFixture.h"

#include "dimensions/SizeGabarite.h"
#include "dimensions/SizeNote.h"
#include "dimensions/ui/FrameMechanic.h"
#include "drafts/SheetGeometry.h"
#include "drafts/ui/DraftWindowForm.h"
#include "scene/NodeGeometry.h"
#include "engine/Camera.h"
#include "engine/MyD3DApp.h"
#include "engine/ui/ViewHost.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Drafts;
using namespace DraftFixture;
using namespace DraftWindowFixture;

namespace test_draft_window {

TEST(DraftWindow, AnObjectIsDrawnFromTheTopScaledPrintedAndComesBackWithTheProject)
{
    QTemporaryDir dir;
    TTwoBoxes scene;
    TDraftState state;
    QByteArray saved;
    // Only the dimension placed by hand.
    state.Baze().AutoSize = false;
    {
        TDraftWindowDlg w(state, dir.path());
        w.show();
        QApplication::processEvents();
        ASSERT_TRUE(w.FillObjectsTree(&scene.Tree));
        ASSERT_EQ(w.Listing().FListedCount, 2);
        const int entry = EntryOf(w, scene.Tall);
        ASSERT_GE(entry, 0);
        w.ChooseEntry(entry);
        ASSERT_TRUE(w.DraftTree());
        EXPECT_EQ(w.DraftTree()->Count(), 1);
        // A single part shows in one pane (the part template), its tall face first: front.
        EXPECT_EQ(w.LayoutType(), 1);
        w.SetCurrentView(0);
        w.SetViewKind(ViewTop);
        w.FormMouseWheel(120);
        w.SetDrawingScale(0.1);
        EXPECT_NEAR(w.DrawingScale(0), 0.1, 1e-3);
        // The width of the part, dimensioned on the drawing: its two near top corners, then
        // where the line goes.
        D3DVECTOR max, min;
        GetNodeBounds(w.DraftTree()->GetFirst(), max, min);
        const QPoint a = HostPoint(w, {min.x, max.y, min.z}), b = HostPoint(w, {max.x, max.y, min.z});
        ASSERT_GT(std::abs(b.x() - a.x()), 20);
        w.FrameMechanic1->Button(QStringLiteral("AddLinRazmer"))->click();
        w.FrameMechanic1->Button(QStringLiteral("btnSingleDimension"))->click();
        ClickAt(w, a + QPoint(2, 1));
        ClickAt(w, b + QPoint(-1, 2));
        ClickAt(w, (a + b) / 2 + QPoint(0, 30));
        // The finished one; the toolbar goes on with the next.
        ASSERT_GE(state.Baze().Items().size(), 1u);
        auto *size = dynamic_cast<Dimensions::TSizeGabarite *>(state.Baze().Items()[0].get());
        ASSERT_TRUE(size);
        EXPECT_EQ(size->ValueText, QStringLiteral("400"));
        w.Cell_6_2->setText(QStringLiteral("Петров"));
        w.Cell_2_2->setText(QStringLiteral("Пенал 400"));
        QApplication::processEvents();
        const QImage sheet = w.GrabSheet();
        if (qEnvironmentVariableIsSet("NK3D_DRAFT_PICTURE")) sheet.save(qEnvironmentVariable("NK3D_DRAFT_PICTURE"));
        EXPECT_GT(DarkPixels(sheet), 20) << "the box's outline is drawn";

        const QString pdf = dir.filePath(QStringLiteral("drafts.pdf"));
        {
            QPdfWriter writer(pdf);
            ASSERT_TRUE(w.PrintTo(writer));
        }
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (text.waitForFinished(20000) && text.exitCode() == 0) {
            const QString out = QString::fromUtf8(text.readAllStandardOutput());
            EXPECT_TRUE(out.contains(QStringLiteral("Петров"))) << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("Пенал 400"))) << out.toStdString();
        }

        saved = QByteArray(state.GetStreamSize(), '\0');
        auto c = InfoFurniture::TMemoryCursor::ForWrite(saved);
        state.Write(c);
    }

    // A new program run: the drafts are read before the window lists the scene again.
    TDraftState reopened;
    reopened.Baze().AutoSize = false;
    auto r = InfoFurniture::TMemoryCursor::ForRead(saved);
    reopened.Read(r, uint32_t(saved.size()), nullptr);
    TDraftWindowDlg w(reopened, dir.path());
    EXPECT_EQ(w.Cell_6_2->text(), QStringLiteral("Петров"));
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.FillObjectsTree(&scene.Tree));
    EXPECT_EQ(reopened.FDocuments.size(), state.FDocuments.size());
    const int entry = EntryOf(w, scene.Tall);
    w.ChooseEntry(entry);
    EXPECT_EQ(w.Cell_2_2->text(), QStringLiteral("Пенал 400"));
    const TViewPanel *d = nullptr;
    for (const TViewPanel &doc : reopened.FDocuments)
        if (doc.FTreeItem == entry) d = &doc;
    ASSERT_TRUE(d);
    EXPECT_EQ(d->FViewKind[0], ViewTop);
    EXPECT_NEAR(w.DrawingScale(0), 0.1, 1e-3);
    ASSERT_EQ(reopened.Baze().Items().size(), 1u);
    EXPECT_EQ(dynamic_cast<Dimensions::TSizeGabarite *>(reopened.Baze().Items()[0].get())->ValueText, QStringLiteral("400"));
    // The first document goes into "Plotter.dat" when the window closes.
}

}

int main(int argc, char **argv) { return RunDisplayTests(argc, argv, PrepareViewContexts); }

namespace test_draft_window {

// "Plotter.dat" takes the first document the window holds when it closes: the drafts of an
// opened project that no entry of the window took are no template of later runs.
// The window's own scene names materials as the catalogue it was given does.
TEST(DraftWindow, TheDraftSceneAsksTheCatalogueTheWindowWasGiven)
{
    QTemporaryDir dir;
    TTwoBoxes scene;
    TDraftState state;
    TMaterialCatalogue catalogue;
    catalogue.MaterialNameExists = [](const QString &name) { return name == QStringLiteral("Орех"); };
    TDraftWindowDlg w(state, dir.path(), nullptr, catalogue);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.FillObjectsTree(&scene.Tree));
    w.ChooseEntry(EntryOf(w, scene.Tall));
    ASSERT_TRUE(w.App());
    EXPECT_TRUE(w.App()->Materials.NameExists(QStringLiteral("Орех")));
    EXPECT_FALSE(w.App()->Materials.NameExists(QStringLiteral("Ясень")));
}

TEST(DraftWindow, OnlyADocumentTheWindowHoldsBecomesTheTemplateAtClose)
{
    QTemporaryDir dir;
    TTwoBoxes scene;
    TDraftState state;
    state.Baze().AutoSize = false;
    const QString dat = dir.filePath(QStringLiteral("Plotter.dat"));
    {
        TDraftWindowDlg w(state, dir.path());
        w.show();
        QApplication::processEvents();
        ASSERT_TRUE(w.FillObjectsTree(&scene.Tree));
        w.ChooseEntry(EntryOf(w, scene.Tall));
    }
    ASSERT_TRUE(QFile::exists(dat));
    QByteArray saved(state.GetStreamSize(), '\0');
    auto c = InfoFurniture::TMemoryCursor::ForWrite(saved);
    state.Write(c);
    ASSERT_TRUE(QFile::remove(dat));

    TDraftState reopened;
    reopened.Baze().AutoSize = false;
    auto r = InfoFurniture::TMemoryCursor::ForRead(saved);
    reopened.Read(r, uint32_t(saved.size()), nullptr);
    ASSERT_FALSE(reopened.FDocuments.empty());
    { TDraftWindowDlg unlisted(reopened, dir.path()); }
    EXPECT_FALSE(QFile::exists(dat));
    // Once the window lists the scene its entries take the documents, and the first is written.
    {
        TDraftWindowDlg w(reopened, dir.path());
        w.show();
        QApplication::processEvents();
        ASSERT_TRUE(w.FillObjectsTree(&scene.Tree));
    }
    EXPECT_TRUE(QFile::exists(dat));
}

// The sheet's commands in a shown window: its share and orientation, the title block over the
// sheet's width, the scale patterns and "Сохранить в BMP" asking before it replaces a file.
TEST(DraftWindow, SheetCommandsTitleBlockScalePatternsAndTheBmpPicture)
{
    QTemporaryDir dir;
    TTwoBoxes scene;
    TDraftState state;
    TDraftWindowDlg w(state, dir.path());
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.FillObjectsTree(&scene.Tree));
    w.ChooseEntry(EntryOf(w, scene.Tall));
    auto *sheet = w.findChild<QWidget *>(QStringLiteral("PanelSheet"));
    auto *table = w.findChild<QWidget *>(QStringLiteral("TablePanel"));
    ASSERT_TRUE(sheet && table);

    // The share's steps keep their bounds; the sheet follows.
    state.ScaleSheet = 1.08;
    w.StepSheet(true);
    EXPECT_DOUBLE_EQ(state.ScaleSheet, 1.1);
    state.ScaleSheet = 0.12;
    w.StepSheet(false);
    EXPECT_DOUBLE_EQ(state.ScaleSheet, 0.1);
    state.ScaleSheet = 0.5;
    w.StepSheet(true);
    QApplication::processEvents();
    const int wide = sheet->width();
    // Taller than wide at a ratio above 1; "Альбомная" does nothing then, "Книжная" turns it.
    const double ratio = state.RatioSheet;
    ASSERT_GT(ratio, 1);
    EXPECT_NEAR(double(sheet->height()) / sheet->width(), ratio, 0.01);
    w.TurnSheet(true);
    EXPECT_DOUBLE_EQ(state.RatioSheet, ratio);
    w.TurnSheet(false);
    EXPECT_NEAR(state.RatioSheet, 1 / ratio, 1e-12);
    QApplication::processEvents();
    EXPECT_NE(sheet->width(), wide);
    EXPECT_TRUE(w.SpeedButton12->isChecked());

    // The title block across the sheet: its cells where the layout puts them.
    QApplication::processEvents();
    const TTitleLayout t = LayoutTitle(table->width(), std::min(sheet->width(), sheet->height()));
    EXPECT_EQ(table->height(), t.Height);
    for (const char *name : {"Cell_6_1", "Cell_1_2", "Cell_s_1", "Cell_s_4"}) {
        auto *cell = table->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_TRUE(cell) << name;
        const TTitleCell *c = t.Cell(QString::fromLatin1(name));
        EXPECT_EQ(cell->geometry(), QRect(c->Left, c->Top, c->Width, c->Height)) << name;
    }
    EXPECT_EQ(w.Cell_6_2->geometry().left(), t.Cell(QStringLiteral("Cell_6_2"))->Left);

    // The layout templates: four panes, then one again.
    auto *four = w.findChild<QToolButton *>(QStringLiteral("btnLayoutFourPanes"));
    auto *one = w.findChild<QToolButton *>(QStringLiteral("btnLayoutOnePane"));
    ASSERT_TRUE(four && one);
    four->click();
    EXPECT_EQ(w.LayoutType(), 4);
    EXPECT_TRUE(four->isChecked());
    EXPECT_FALSE(one->isChecked());
    one->click();
    EXPECT_EQ(w.LayoutType(), 1);
    EXPECT_TRUE(one->isChecked());
    EXPECT_FALSE(four->isChecked());

    // "1 : 10" from the patterns: the pane shows its drawing at that scale.
    w.SetCurrentView(0);
    QList<QAction *> patterns = w.ScalePatternPopup->actions();
    ASSERT_EQ(patterns.size(), 9);
    patterns[2]->trigger();
    EXPECT_EQ(w.Mtb1->text(), QStringLiteral("1"));
    EXPECT_EQ(w.Mtb2->text(), QStringLiteral("10"));
    EXPECT_NEAR(w.DrawingScale(0), 0.1, 1e-3);
    patterns[7]->trigger(); // "2 : 1"
    EXPECT_NEAR(w.DrawingScale(0), 2, 1e-2);
    // A zero counts as 1.
    w.Mtb2->setText(QStringLiteral("0"));
    EXPECT_EQ(w.Mtb2->text(), QStringLiteral("1"));

    // The active pane's picture as a BMP; an existing file is replaced only on Yes.
    const QString bmp = dir.filePath(QStringLiteral("pane.bmp"));
    QFile old(bmp);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    int asked = 0;
    bool replace = false;
    w.AskFileName = [&] { return bmp; };
    w.AskReplace = [&](const QString &text) {
        ++asked;
        EXPECT_TRUE(text.contains(QStringLiteral("Заменить файл?")));
        return replace;
    };
    EXPECT_FALSE(w.BMP1Click());
    EXPECT_EQ(asked, 1);
    QFile kept(bmp);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    kept.close();
    replace = true;
    ASSERT_TRUE(w.BMP1Click());
    QFile written(bmp);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.read(2), QByteArray("BM"));
    written.close();
    const QImage picture(bmp);
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) picture.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/pane-bmp.png"));
    ASSERT_FALSE(picture.isNull());
    const RECT r = w.App()->ActiveRect();
    auto *panel = w.findChild<QWidget *>(QStringLiteral("DrawPanel"));
    EXPECT_EQ(picture.width(), (r.right - r.left) * 1000 / panel->width());
    EXPECT_GT(DarkPixels(picture), 20);
    patterns[4]->trigger(); // "1 : 50"
    QApplication::processEvents();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) GrabWithViews(&w).save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft-sheet.png"));
}

}

namespace test_draft_window {

// The holes of the fittings on the chosen object: collected through the owner's hook, clipped,
// drawn on the pane and offered to callouts, which read their size and count.
TEST(DraftWindow, TheFittingHolesOfTheChosenObjectAreDrawnAndFillACallout)
{
    QTemporaryDir dir;
    TTwoBoxes scene;
    TDraftState state;
    // The notes come from the button here.
    state.Baze().AutoSize = false;
    TDraftWindowDlg w(state, dir.path());
    D3DVECTOR max, min;
    GetNodeBounds(scene.Tall, max, min);
    const float cx = (max.x + min.x) / 2, cz = (max.z + min.z) / 2;
    int asked = 0;
    w.FittingHolesOf = [&](CFurnitureNode *node) {
        ++asked;
        std::vector<TFittingHole> holes;
        if (node != scene.Tall) return holes;
        // Four 5 mm holes 10 mm deep into the top from 2 mm above it, one of 8 mm, one beside.
        for (int i = 0; i < 6; ++i) {
            TFittingHole h;
            h.Point = {cx - 0.15f + 0.06f * float(i), max.y + 0.002f, cz};
            h.Direction = {0, -1, 0};
            h.Diameter = i == 4 ? 0.008 : 0.005;
            h.Length = 0.01;
            h.World = IdentityMatrix();
            if (i == 5) h.Point.x = max.x + 0.2f;
            holes.push_back(h);
        }
        return holes;
    };
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.FillObjectsTree(&scene.Tree));
    w.ChooseEntry(EntryOf(w, scene.Tall));
    EXPECT_GE(asked, 1);
    ASSERT_EQ(w.Holes().size(), 5u);
    EXPECT_NEAR(w.Holes()[0].Depth, 0.008, 1e-6);
    ASSERT_EQ(state.Baze().NoteTargets.size(), 5u);
    w.SetCurrentView(0);
    w.SetViewKind(ViewTop);
    w.ScalePatternPopup->actions()[2]->trigger(); // "1 : 10"
    QApplication::processEvents();
    const QImage sheet = w.GrabSheet();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) GrabWithViews(&w).save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft-holes.png"));
    EXPECT_EQ(w.Holes()[0].Visible[0], 1);
    // A callout placed on the third hole.
    Dimensions::TSizeNote note(&state.Baze(), 0, nullptr);
    const Dimensions::TSizeNote::TNode &target = state.Baze().NoteTargets[2];
    target.Placed(note, 2);
    const QLocale locale;
    EXPECT_EQ(note.Texts[0]->Text(), QString(QChar(0xC6)) + locale.toString(5.0, 'f', 1) + QStringLiteral("x") + locale.toString(8.0, 'f', 1));
    EXPECT_EQ(note.Texts[1]->Text(), QStringLiteral("4 отв."));
    // "Габаритные размеры" puts a note on each group of equal holes seen in the pane.
    w.findChild<QAction *>(QStringLiteral("AutoSize"))->trigger();
    QStringList notes;
    for (const auto &item : state.Baze().Items())
        if (item->Style == 2) notes << item->Texts[0]->Text();
    notes.sort();
    const auto text = [&](double d, int n, double l) {
        return locale.toString(d, 'f', 1) + "x" + QString::number(n) + "x" + locale.toString(l, 'f', 1);
    };
    EXPECT_EQ(notes, QStringList({text(5, 4, 8), text(8, 1, 8)}));
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) w.GrabSheet().save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft-notes.png"));
    // A root entry has none.
    for (size_t i = 0; i < w.Listing().Entries.size(); ++i)
        if (w.Listing().Entries[i].Root) {
            w.ChooseEntry(int(i));
            break;
        }
    EXPECT_TRUE(w.Holes().empty());
    EXPECT_TRUE(state.Baze().NoteTargets.empty());
}

}

namespace test_draft_window {

// The two boxes in a shown window whose overall sizes come from the button alone.
struct TBoxesSizedByHand {
    QTemporaryDir Dir;
    TTwoBoxes Scene;
    TDraftState State;
    std::unique_ptr<TDraftWindowDlg> W;
    TBoxesSizedByHand()
    {
        State.Baze().AutoSize = false;
        W = std::make_unique<TDraftWindowDlg>(State, Dir.path());
        W->show();
        QApplication::processEvents();
    }
    // The overall sizes' values, sorted.
    QStringList Values() const
    {
        QStringList out;
        for (const auto &item : State.Baze().Items())
            if (auto *g = dynamic_cast<const Dimensions::TSizeGabarite *>(item.get())) out << g->ValueText;
        out.sort();
        return out;
    }
};

// "Габаритные размеры" on the cabinet seen from the top: its width and depth, once per layout;
// "Авторадиус" without arcs adds nothing.
TEST(DraftWindow, OverallDimensionsArePlacedOnceAndRadiiOnlyOnArcs)
{
    TBoxesSizedByHand shown;
    TTwoBoxes &scene = shown.Scene;
    TDraftState &state = shown.State;
    TDraftWindowDlg &w = *shown.W;
    ASSERT_TRUE(w.FillObjectsTree(&scene.Tree));
    w.ChooseEntry(EntryOf(w, scene.Wide));
    w.SetCurrentView(0);
    w.SetViewKind(ViewTop);
    QAction *overall = w.findChild<QAction *>(QStringLiteral("AutoSize"));
    ASSERT_TRUE(overall);
    overall->trigger();
    const auto values = [&] { return shown.Values(); };
    EXPECT_EQ(values(), QStringList({QStringLiteral("1200"), QStringLiteral("500")}));
    for (const auto &item : state.Baze().Items()) EXPECT_TRUE(item->IsInView(0));
    overall->trigger();
    EXPECT_EQ(values().size(), 2);
    const QImage sheet = w.GrabSheet();
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) sheet.save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft_overall.png"));
    w.findChild<QAction *>(QStringLiteral("AutoRadial"))->trigger();
    EXPECT_EQ(state.Baze().Items().size(), 2u);

    // A label typed into: double click, keys through the window's key edit, Enter.
    w.FrameMechanic1->Button(QStringLiteral("RedaktRazmer"))->click();
    Dimensions::TText3D &text = *state.Baze().Items()[0]->Texts.front();
    const RECT r = w.App()->ActiveRect();
    const QPointF centre = (text.TextQuad[0] + text.TextQuad[2]) / 2;
    QPoint at(int(centre.x()) + r.left, int(centre.y()) + r.top);
    for (C3DViewWidget *view : w.findChildren<C3DViewWidget *>()) {
        if (view->View() != 0) continue;
        const QPointF p(at - view->pos());
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, p, view->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &dbl);
    }
    ASSERT_EQ(Dimensions::GetSizeState(), 3);
    EXPECT_TRUE(w.EditOnKey->hasFocus() || !w.isActiveWindow());
    for (const auto &[key, typed] : {std::pair{Qt::Key_Home, QString()}, std::pair{Qt::Key_L, QStringLiteral("L")},
                                     std::pair{Qt::Key_Equal, QStringLiteral("=")}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QApplication::sendEvent(w.EditOnKey, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w.EditOnKey, &enter);
    EXPECT_TRUE(text.Text().startsWith(QStringLiteral("L="))) << text.Text().toStdString();
    EXPECT_TRUE(w.EditOnKey->text().isEmpty());
    if (qEnvironmentVariableIsSet("NK3D_SHOTS")) w.GrabSheet().save(qEnvironmentVariable("NK3D_SHOTS") + QStringLiteral("/draft_typed.png"));
    // The templates button is down exactly when none of the three layouts' is.
    const bool any = w.findChild<QToolButton *>(QStringLiteral("btnLayoutOnePane"))->isChecked() ||
                     w.findChild<QToolButton *>(QStringLiteral("btnLayoutFourPanes"))->isChecked() ||
                     w.findChild<QToolButton *>(QStringLiteral("btnLayoutThreeAndOne"))->isChecked();
    EXPECT_EQ(w.TemplatesButton->isChecked(), !any);
    EXPECT_TRUE(w.isMaximized());
}

// Overall sizes placed on an object's drawing follow the object when it is changed in the scene
// and the entry is chosen again: the drafted copy is a new scene each time, and the sizes' ends
// must find the copied parts again.
TEST(DraftWindow, OverallSizesFollowAnObjectChangedInTheSceneAtTheNextChoice)
{
    TBoxesSizedByHand shown;
    TTwoBoxes &scene = shown.Scene;
    TDraftWindowDlg &w = *shown.W;
    ASSERT_TRUE(w.FillObjectsTree(&scene.Tree));
    const int wide = EntryOf(w, scene.Wide);
    w.ChooseEntry(wide);
    w.SetCurrentView(0);
    w.SetViewKind(ViewTop);
    w.findChild<QAction *>(QStringLiteral("AutoSize"))->trigger();
    const auto values = [&] { return shown.Values(); };
    ASSERT_EQ(values(), QStringList({QStringLiteral("1200"), QStringLiteral("500")}));
    // Another entry, then the box made wider and deeper in the scene, then the box once more.
    w.ChooseEntry(EntryOf(w, scene.Tall));
    scene.Wide->GetAbout()->m_vScale = {1.8f, 0.6f, 0.6f};
    scene.Wide->GetAbout()->UpdateMatrix();
    scene.Tree.ApplyAllMatrices();
    w.ChooseEntry(wide);
    EXPECT_EQ(values(), QStringList({QStringLiteral("1800"), QStringLiteral("600")}));
    // Moved in the scene, the box keeps its lengths.
    scene.Wide->GetAbout()->m_vPosition = {0, 0, -3};
    scene.Wide->GetAbout()->UpdateMatrix();
    scene.Tree.ApplyAllMatrices();
    w.ChooseEntry(0);
    w.ChooseEntry(wide);
    EXPECT_EQ(values(), QStringList({QStringLiteral("1800"), QStringLiteral("600")}));
}

}
