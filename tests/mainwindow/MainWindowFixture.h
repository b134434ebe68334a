#pragma once
// The main window shown under a display, its messages collected and its save question and file
// dialogs answered by the test.
#include "controls/ui/MessageBox.h"
#include "mainwindow/ui/SDIAppForm.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageHook([this](QMessageBox::Icon, const QString &, const QString &text) {
            messages << text;
            return int(QMessageBox::Ok);
        });
        form = std::make_unique<TSDIAppForm>();
        form->SafePromptHook = [] { return TSDIAppForm::SafeNo; };
        form->ChooseFileHook = [this](bool) { return chosen; };
        form->resize(1000, 700);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
        SetMessageHook({});
    }
    std::unique_ptr<TSDIAppForm> form;
    QStringList messages;
    QString chosen;
    QTemporaryDir dir;
};
