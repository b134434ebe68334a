// Widget tests run inside the program's own application object.
#include "startup/ui/NkApplication.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Test discovery runs without the test's environment: never ask for an X display then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TNkApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
