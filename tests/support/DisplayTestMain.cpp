/*
 * Wraps a GoogleTest run in the process-wide state its windows need, and takes the undo stack down
 * while the application object and the temporary folder still exist.
 */
#include "DisplayTestMain.h"

#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int RunDisplayTests(int argc, char **argv, void (*prepare)())
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (prepare) prepare();
    QApplication application(argc, argv);
    UndoRedo::CreateUndoStack(100);
    QTemporaryDir root;
    Paths::SetProgramFolder(root.path());
    const int result = RUN_ALL_TESTS();
    UndoRedo::DestroyUndoStack();
    return result;
}
