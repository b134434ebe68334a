#pragma once
// TFormNewProject ("Начальный экран"): the first actions after the start — a new project, a new
// project in the curve editor, opening a project, or leaving the program — over the main window;
// its help button opens the dialog's help page.
// A check box turns it off for later starts (settings.ini [NewProject] IsForm).
#include "startup/ui/NkForm.h"

#include <functional>

class QCheckBox;
class QToolButton;

struct TStartDialogHost {
    std::function<void()> NewProject;
    std::function<void()> NewSketch;
    std::function<void()> OpenProject;
    // Leaves the program through the main window (its save question included).
    std::function<void()> CloseProgram;
    // The help button: the dialog's help page; the dialog stays.
    std::function<void()> Help;
    // The dialog was hidden: the main window's "Показывать при запуске" follows the setting.
    std::function<void(bool showAtStart)> Hidden;
    QString Settings;
};

class TFormNewProject : public TNkForm {
    Q_OBJECT
public:
    TFormNewProject(TStartDialogHost host, QWidget *parent = nullptr);

    // settings.ini [NewProject] IsForm, default true.
    static bool ShowAtStart(const QString &settings);
    static bool SetShowAtStart(const QString &settings, bool show);

    QToolButton *sbNew = nullptr, *sbSketcher = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr;
    QToolButton *SpeedButton2 = nullptr;  // help
    QCheckBox *cbVisible = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Closes the dialog, then runs the command.
    void Leave(const std::function<void()> &command);

    TStartDialogHost FHost;
};
