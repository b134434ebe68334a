// Nk3D: furniture design for showrooms and workshops.
#include "controls/MessageBox.h"
#include "framework/Paths.h"
#include "startup/Translation.h"
#include "startup/ui/NkApplication.h"
#include "startup/ui/StartupForm.h"
#include "startup/ui/StartupSequence.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenuBar>

namespace {
// The main window until the program's own arrives: the title and the language menu.
class TMainWindow : public QMainWindow {
public:
    TMainWindow()
    {
        setObjectName(QStringLiteral("SDIAppForm"));
        setWindowTitle(QStringLiteral("Nk3D"));
        resize(1280, 800);
        QMenu *language = menuBar()->addMenu(NkText("&Язык"));
        auto *group = new QActionGroup(this);
        const struct { const char *name; QString caption; int number; } items[] = {
            {"mmaRussian", NkText("&Русский"), UiRussian},
            {"mmaDeutch", NkText("&Немецкий"), UiGerman},
            {"mmaEnglish", NkText("&Английский"), UiEnglish},
        };
        for (const auto &item : items) {
            QAction *action = language->addAction(item.caption);
            action->setObjectName(QString::fromLatin1(item.name));
            action->setCheckable(true);
            group->addAction(action);
            const int number = item.number;
            connect(action, &QAction::triggered, this, [this, number] { ChooseLanguage(number); });
        }
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMainWindow::showEvent(event);
        if (TStartupForm *splash = StartupForm()) splash->hide();
    }

private:
    void ChooseLanguage(int number)
    {
        WriteLanguageFlag(number);
        ShowMessage(this, QMessageBox::Information, QStringLiteral("Nk3D"),
                    TranslateText("Язык будет изменён при следующем запуске программы."));
    }
};
}

int main(int argc, char *argv[])
{
    StartupBegin(argc, argv);
    TNkApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nk3D"));
    Paths::InitProgramFolder(QApplication::arguments());
    AddApplicationForm(1, QStringLiteral("TSDIAppForm"), [] { return new TMainWindow; });
    return RunProgram(app);
}
