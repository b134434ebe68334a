#pragma once
// A core application object for model test programs whose code needs one (the script engine):
// registered by one source of the program with NK3D_CORE_APPLICATION_FOR_TESTS.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

class TCoreApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) FApp = std::make_unique<QCoreApplication>(FArgc, FArgv);
    }
    void TearDown() override { FApp.reset(); }

private:
    int FArgc = 1;
    char FName[5] = "test";
    char *FArgv[2] = {FName, nullptr};
    std::unique_ptr<QCoreApplication> FApp;
};

#define NK3D_CORE_APPLICATION_FOR_TESTS \
    static ::testing::Environment *const nk3dCoreApplicationEnvironment = \
        ::testing::AddGlobalTestEnvironment(new TCoreApplicationEnvironment)
