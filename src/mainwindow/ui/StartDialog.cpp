/*
 * Builds the modal start dialog from a table of buttons and hands the user's choice to callbacks
 * held in FHost. A command button goes through Leave, which closes the dialog before running its
 * callback, while the help button leaves it open. The check box mirrors the stored setting in
 * reverse: it is loaded at each show, saved at each click and reported to the host at each hide.
 */
#include "mainwindow/ui/StartDialog.h"

#include "framework/IniFile.h"
#include "mainwindow/ui/MainToolBar.h"
#include "startup/Translation.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

TFormNewProject::TFormNewProject(TStartDialogHost host, QWidget *parent)
    : TNkForm(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), FHost(std::move(host))
{
    setObjectName(QStringLiteral("FormNewProject"));
    setWindowTitle(NkText("Начальный экран"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QHBoxLayout;
    // Each row ties a button's member pointer to the host callback it runs, so a new command needs
    // only a row here and its two members.
    const struct {
        QToolButton **button;
        const char *name, *icon, *hint;
        std::function<void()> TStartDialogHost::*command;
    } buttons[] = {{&sbNew, "sbNew", "document-new-symbolic", "Новый проект", &TStartDialogHost::NewProject},
                   {&sbSketcher, "sbSketcher", "nk-curve", "Перейти к редактору кривых", &TStartDialogHost::NewSketch},
                   {&SpeedButton6, "btnOpenProject", "document-open-symbolic", "Открыть проект", &TStartDialogHost::OpenProject},
                   {&SpeedButton7, "btnCloseProgram", "system-log-out-symbolic", "Закрыть программу",
                    &TStartDialogHost::CloseProgram}};
    for (const auto &b : buttons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFixedSize(65, 65);
        button->setIcon(TMainToolBar::Icon(QString::fromLatin1(b.icon)));
        button->setIconSize(QSize(40, 40));
        button->setToolTip(NkText(b.hint));
        panel->addWidget(button);
        *b.button = button;
        // The member pointer is copied because the table ends with the constructor; the callback
        // itself is looked up in FHost at the click.
        connect(button, &QToolButton::clicked, this, [this, command = b.command] { Leave(FHost.*command); });
    }
    layout->addLayout(panel);
    cbVisible = new QCheckBox(NkText("Больше не показывать начальное окно при запуске"), this);
    cbVisible->setObjectName(QStringLiteral("cbVisible"));
    // Connected to clicked, not toggled, so the setChecked in showEvent doesn't write the setting
    // back. Ticking the box stores false.
    connect(cbVisible, &QCheckBox::clicked, this, [this](bool on) { SetShowAtStart(FHost.Settings, !on); });
    // The help button at the bottom right, beside the check box.
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("btnHelp"));
    SpeedButton2->setFixedSize(25, 25);
    SpeedButton2->setIcon(TMainToolBar::Icon(QStringLiteral("system-help-symbolic")));
    SpeedButton2->setToolTip(NkText("Помощь"));
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        if (FHost.Help) FHost.Help();
    });
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cbVisible, 1);
    bottom->addWidget(SpeedButton2);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FinishCreate();
}

bool TFormNewProject::ShowAtStart(const QString &settings)
{
    return TIniFile(settings).ReadBool(QStringLiteral("NewProject"), QStringLiteral("IsForm"), true);
}

bool TFormNewProject::SetShowAtStart(const QString &settings, bool show)
{
    return TIniFile(settings).WriteBool(QStringLiteral("NewProject"), QStringLiteral("IsForm"), show);
}

void TFormNewProject::showEvent(QShowEvent *event)
{
    // Read again at each show, since the setting may have changed while the dialog was hidden.
    cbVisible->setChecked(!ShowAtStart(FHost.Settings));
    TNkForm::showEvent(event);
}

void TFormNewProject::hideEvent(QHideEvent *event)
{
    TNkForm::hideEvent(event);
    // Runs however the dialog closes, with the box's state inverted: ticked reports false.
    if (FHost.Hidden) FHost.Hidden(!cbVisible->isChecked());
}

void TFormNewProject::Leave(const std::function<void()> &command)
{
    // Hiding comes first, so Hidden is called before the command and the modal, topmost dialog
    // doesn't block windows the command opens.
    accept();
    if (command) command();
}
