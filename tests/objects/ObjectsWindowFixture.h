#pragma once
// The real main window over the default objects catalogue in a data root of its own: every
// message box answered "OK" and its text kept, the save question answered "No".
#include "controls/ui/MessageBox.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "objects/ObjectDatabases.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TObjectsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            messages << text;
            return int(QMessageBox::Ok);
        });
        Paths::SetProgramFolder(root.path());
        Objects::SeedDefaultObjects(Objects::DefaultObjectsFolder(), root.path());
        Objects::OpenObjectDatabases({}, {}, {});
        ASSERT_TRUE(Objects::ObjectDatabases());
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->resize(1000, 760);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        Objects::CloseObjectDatabases();
        SetMessageHook({});
        UndoRedo::ClearUndo();
    }
    QAction *Command(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }
    // A left click on a grid cell (row and column from 0), as the mouse gives it.
    static void ClickCell(QTableWidget *grid, int row, int column)
    {
        const QPoint at = grid->visualItemRect(grid->item(row, column)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &press);
        QApplication::sendEvent(grid->viewport(), &release);
    }

    QTemporaryDir root;
    std::unique_ptr<TSDIAppForm> form;
    QStringList messages;
};
