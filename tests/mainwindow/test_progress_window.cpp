// The progress window holds the application's exception handler while a stage runs.
#include "mainwindow/ui/ProgressWindow.h"

#include <gtest/gtest.h>

// The tests take TInfoProgress through its stages and hand errors straight to the application,
// counting which handler receives them. Each sets its handler before the stage starts, because
// that is the one the window has to give back.
TEST(ProgressWindow, ErrorDuringAStageEndsItBeforeTheReport)
{
    TNkApplication *app = TNkApplication::Instance();
    ASSERT_NE(app, nullptr);
    int reported = 0;
    int stateWhenReported = -1;
    TInfoProgress window;
    app->SetExceptionHandler([&](const TCaughtError &) {
        ++reported;
        stateWhenReported = window.Progress.State();
    });

    ASSERT_TRUE(window.ProgressStart(TProgressState::ShowObjectPart));
    window.ProgressStep(TProgressState::PhaseBegin);
    EXPECT_EQ(window.Progress.State(), TProgressState::Begun);
    app->HandleError({QStringLiteral("boom"), QStringLiteral("NkError")});
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(stateWhenReported, TProgressState::Idle); // the stage ended first
    EXPECT_FALSE(window.isVisible());

    // After the stage the previous handler is back.
    app->HandleError({QStringLiteral("again"), QStringLiteral("NkError")});
    // A count of 2 means one report for each error, so the first was not passed on twice.
    EXPECT_EQ(reported, 2);
}

TEST(ProgressWindow, AHandlerReplacedDuringTheStageStays)
{
    TNkApplication *app = TNkApplication::Instance();
    int first = 0, second = 0;
    app->SetExceptionHandler([&](const TCaughtError &) { ++first; });
    TInfoProgress window;
    window.ProgressStart(0);
    window.ProgressStep(TProgressState::PhaseBegin);
    // Set between begin and end, so the window finds a handler that is not its own when the stage
    // ends. Restoring the earlier one regardless would give first 1 and second 0.
    app->SetExceptionHandler([&](const TCaughtError &) { ++second; });
    window.ProgressStep(TProgressState::PhaseEnd);
    app->HandleError({QStringLiteral("x"), QStringLiteral("NkError")});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}
