#pragma once
// The price dialog's tests in the real main window: the window with the default catalogue, and
// helpers that answer modal windows and type into grids.
#include "TestPaths.h"
#include "DisplayTestMain.h"
#include "MainWindowTest.h"
#include "catalogue/CatalogueDatabases.h"
#include "catalogue/CatalogueSetup.h"
#include "catalogue/Tables.h"
#include "controls/ui/FloatEdit.h"
#include "controls/ui/MessageBox.h"
#include "engine/ui/ViewHost.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ProjectDocument.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectTables.h"
#include "objects/VariantPriceFile.h"
#include "pricing/ui/CompositionTab.h"
#include "pricing/ui/PriceTables.h"
#include "pricing/ui/PricingForms.h"
#include "pricing/ui/SimplePriceMakingDlg.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace pricing_window_test {

using namespace Pricing;

class PricingWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        CatchMessages();
        Paths::SetProgramFolder(root.path());
        Catalogue::SeedDefaultCatalogue(TestPaths::Built("catalogue"), Paths::ProgramFolder());
        Catalogue::OpenCatalogueDatabases(nullptr, nullptr, nullptr);
        ASSERT_TRUE(Catalogue::CatalogueDatabases());
        OpenWindow(QSize(1000, 760));
    }
    void TearDown() override
    {
        TMainWindowTest::TearDown();
        Catalogue::CloseCatalogueDatabases();
    }

    CFurnitureNode *Add(const QString &article, const QString &name, double price, int16_t kind, double width)
    {
        CDataNode *leaf = form->FurnitureTree()->AddData(new CFurnitureBrush());
        PRODUCTDESCRIPTION &p = leaf->GetAbout()->m_Product;
        p.article = article;
        p.name = name;
        p.colour = QStringLiteral("Дуб");
        p.price = price;
        p.catalogueType = kind;
        p.height = width;  // the record's first size
        return leaf;
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // Runs `work` once the modal window of that type is up, then the command that opens it.
    template <class W> void WhileModal(const std::function<void(W *)> &work, const std::function<void()> &open)
    {
        bool ran = false;
        std::function<void()> poll;
        poll = [&] {
            if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
                ran = true;
                work(w);
                return;
            }
            QTimer::singleShot(20, poll);
        };
        QTimer::singleShot(0, poll);
        open();
        EXPECT_TRUE(ran);
    }
    // The form made the active window. The X server is shared with other tests' windows, and
    // any of them may take the activation after the request: it is asked for again until the
    // form holds it (a single request, waited for, was lost now and then).
    static bool Activate(QWidget &form)
    {
        QElapsedTimer t;
        t.start();
        while (!form.isActiveWindow() && t.elapsed() < 30000) {
            form.activateWindow();
            QTest::qWait(10);
        }
        return form.isActiveWindow();
    }
    // Key presses carrying the characters (Cyrillic too).
    static void SendText(QWidget *widget, const QString &text)
    {
        for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_A, QString(ch), Qt::NoModifier);
    }
    // Types into a cell of a grid, leaving its editor open; returns the editor.
    static QWidget *TypeKeys(QTableView *grid, int row, int column, const QString &text)
    {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
        // The first key opens the cell's editor, which takes the rest.
        SendText(grid, text.left(1));
        QWidget *editor = grid;
        for (QLineEdit *e : grid->findChildren<QLineEdit *>())
            if (e->isVisible()) editor = e;
        SendText(editor, text.mid(1));
        return editor;
    }
    // Types into a cell of a grid and presses Enter.
    static void TypeInto(QTableView *grid, int row, int column, const QString &text)
    {
        QWidget *editor = TypeKeys(grid, row, column, text);
        QTest::keyPress(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    static QString Cell(QTableView *grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }

    QTemporaryDir &root = dir;
};

}
