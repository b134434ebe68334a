#pragma once
// A new project of one closed room from File > New in the real main window: the "Новый проект"
// dialog answered with the room's length and width in millimetres (modal or not).
#include "mainwindow/ui/NewProjectDlg.h"
#include "mainwindow/ui/SDIAppForm.h"
#include "controls/ui/FloatEdit.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

// True once the dialog was filled and "Создать" pressed.
inline bool NewRoomFromTheDialog(TSDIAppForm &form, int length, int width)
{
    form.ShowNewProjectDialog = true;
    TNewProjectDlg *dialog = form.NewProjectDlg();
    if (!dialog) return false;
    bool filled = false;
    const auto fill = [&] {
        if (filled || !dialog->isVisible()) return;
        filled = true;
        QTest::mouseClick(dialog->Templ1, Qt::LeftButton);
        dialog->RoomLength->WriteValue(length);
        dialog->RoomWidth->WriteValue(width);
        QTest::mouseClick(dialog->CreateBtn, Qt::LeftButton);
    };
    QTimer::singleShot(0, dialog, fill);
    form.NewItemClick();
    fill();
    QApplication::processEvents();
    return filled;
}
