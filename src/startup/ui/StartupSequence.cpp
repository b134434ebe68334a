#include "startup/ui/StartupSequence.h"

#include "controls/ui/MessageBox.h"
#include "controls/ui/SmallControls.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "startup/Hints.h"
#include "startup/StartupSteps.h"
#include "startup/TempFiles.h"
#include "startup/Translation.h"
#include "startup/ui/FormException.h"
#include "startup/ui/NkApplication.h"
#include "startup/ui/Setups.h"
#include "startup/ui/StartupForm.h"
#include "startup/ui/TrForm.h"

#include <QAction>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {
struct TFormEntry {
    int number;
    QString className;
    TFormFactory create;
};
std::vector<TFormEntry> &Forms()
{
    static std::vector<TFormEntry> forms;
    return forms;
}

QString gCommandLine;
// Follows the main window's life: a window closed and deleted leaves no dangling pointer.
QPointer<QWidget> gMainWindow;
TStartupForm *gSplash = nullptr;
TTr *gTr = nullptr;

}

void AddApplicationForm(int number, const QString &className, TFormFactory create)
{
    auto &forms = Forms();
    const auto at = std::upper_bound(forms.begin(), forms.end(), number,
                                     [](int n, const TFormEntry &e) { return n < e.number; });
    forms.insert(at, {number, className, std::move(create)});
}

void ClearApplicationForms() { Forms().clear(); }

QWidget *ApplicationMainWindow() { return gMainWindow; }
TStartupForm *StartupForm() { return gSplash; }
TTr *TrForm() { return gTr; }
QString CommandLineText() { return gCommandLine; }

QString ProductName() { return TranslateText(QStringLiteral("Нова-Крафт 3D")); }

QString ApplicationTitle() { return ProductName() + QStringLiteral(" " NK3D_VERSION); }

void NameApplication()
{
    // No display name: the window system would add it to every window's caption, cutting a
    // dialog's own caption to "Свойства ... 3D 0.1" and doubling the main window's.
    QApplication::setApplicationVersion(QStringLiteral(NK3D_VERSION));
}

void StartupBegin(int argc, char *argv[])
{
    LogHook();
    // The interface's locale is Russian; numbers keep going through our own ',' formatting and
    // the C locale stays untouched.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    CreateTranslationCoder();
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--data-dir")) ++i;               // the data root's option is ours
        else if (!a.startsWith(QStringLiteral("--data-dir="))) args << a;
    }
    gCommandLine = args.join(QLatin1Char(' '));
}

void LoadCatalogues()
{
    // The decimal separator is ',' throughout (NumberFormat); nothing to set.
    UndoRedo::CreateUndoStack(100);
    TempFiles::DeleteTempFiles();
    LogHook();
    LoadHintsLibrary(Paths::Join(QStringLiteral("\\Hints.dll")));
    TLoadProgress progress;
    if (gSplash) progress = gSplash->Progress();
    RunCatalogueLoaders(progress);
}

void CreateApplicationForms()
{
    LoadCatalogues();
    if (gSplash) {
        gSplash->BeginLoadStage(TranslateText("Создание форм"), FormStageCount);
        gSplash->StepLoadStage(0);
    }
    bool first = true;
    for (const TFormEntry &entry : Forms()) {
        QWidget *form = entry.create();
        // The first form is the main window; a later form never takes its place.
        if (first) {
            NK_CHECK_TEXT(form != nullptr, "MainForm");
            gMainWindow = form;
            first = false;
        } else if (form) {
            // Closing the main window ends the program whatever other forms are shown.
            form->setAttribute(Qt::WA_QuitOnClose, false);
        }
        if (gSplash) gSplash->StepLoadStage(entry.number);
    }
    if (gSplash) gSplash->EndLoadStage();
    SkinHookFormsCreated();
}

void MarkLanguageMenu(QWidget *mainWindow, int language)
{
    if (!mainWindow) return;
    const char *const names[] = {"mmaRussian", "mmaDeutch", "mmaEnglish"};
    for (int i = 0; i < 3; ++i)
        if (QAction *action = mainWindow->findChild<QAction *>(QString::fromLatin1(names[i]))) {
            action->setCheckable(true);
            action->setChecked(i == language);
        }
}

bool StartProgram(TNkApplication &app)
{
    // The exception window lives as long as the program runs.
    std::unique_ptr<TFormException> exceptionWindow;
    try {
        // The language chosen in the menu at the last run.
        ActivateUiLanguage(ReadLanguageFlag());
        InstallQtTranslations(UiLanguage());

        // The forms of a start live as long as the program; a second start in one process
        // (tests start the program many times) replaces the first one's.
        delete std::exchange(gSplash, new TStartupForm);
        SkinHookSplashCreated(gSplash);
        exceptionWindow = std::make_unique<TFormException>();
        gSplash->BeginLoadStage(TranslateText("Загрузка программы"), 0);
        delete std::exchange(gTr, new TTr);
        delete std::exchange(FSetups, new TFSetups);
        FSetups->ReadSetups();
        FSetups->ScanTextures();
        NameApplication();
        CreateApplicationForms();
        gSplash->BeginLoadStage(TranslateText("Запуск"), 0);
        MarkLanguageMenu(gMainWindow, UiLanguage());
        gSplash->StopAnimation();
        TranslateAllForms();
        InstallActiveFormTranslation();
        if (gMainWindow) gMainWindow->show();
    } catch (...) {
        const TCaughtError error = CurrentError();
        // The failure window's exit code is the program's: a failed start never goes on into
        // the event loop (it would run with no window).
        if (FormException) FormException->StartupFailure(error.Message.isEmpty() ? error.Type : error.Message);
        else app.HandleError(error);
        return false;
    }
    return true;
}

int RunProgram(TNkApplication &app)
{
    return StartProgram(app) ? QApplication::exec() : 1;
}
