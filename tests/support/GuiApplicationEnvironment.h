#pragma once
// A GUI application object for model test programs that paint texts (fonts need one: without it
// Qt's font engines are never released): registered by one source of the program with
// NK3D_GUI_APPLICATION_FOR_TESTS. The tests run on the offscreen platform.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <memory>

class TGuiApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) FApp = std::make_unique<QGuiApplication>(FArgc, FArgv);
    }
    void TearDown() override { FApp.reset(); }

private:
    int FArgc = 1;
    char FName[5] = "test";
    char *FArgv[2] = {FName, nullptr};
    std::unique_ptr<QGuiApplication> FApp;
};

#define NK3D_GUI_APPLICATION_FOR_TESTS \
    static ::testing::Environment *const nk3dGuiApplicationEnvironment = \
        ::testing::AddGlobalTestEnvironment(new TGuiApplicationEnvironment)
