#pragma once
// The main window's own tests: the shared window fixture with its file dialogs answered by the
// test (`chosen`).
#include "MainWindowTest.h"

#include <QString>

class MainWindow : public TMainWindowTest {
protected:
    void SetUp() override
    {
        TMainWindowTest::SetUp();
        form->ChooseFileHook = [this](bool) { return chosen; };
    }
    QString chosen;
};
