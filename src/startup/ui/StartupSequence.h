#pragma once
// The start-up of the program, in its fixed order: translation coder, command line, application,
// data root and UI language, splash, exception window, translation form, setups dialog with the
// texture scan, catalogues, the forms of the program, the language check mark, the translation
// pass over every form, and the event loop.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TNkApplication;
class TStartupForm;
class TTr;

// A form of the program, created at start in the order of its number (1 is the main window);
// the splash's form stage steps to the number after each form.
using TFormFactory = std::function<QWidget *()>;
void AddApplicationForm(int number, const QString &className, TFormFactory create);
void ClearApplicationForms();

// Steps 1 to 3, before the application object exists: the log hook, the locale, the translation
// coder and the command line.
void StartupBegin(int argc, char *argv[]);
// The command line as given (the project to open), without the program's own options.
QString CommandLineText();

// The rest of the start-up (the data root must be set), then the event loop with the main window
// shown; returns the exit code. A failure the start-up cannot go on from is shown in the start-up
// failure window, and the exit code is then 1.
int RunProgram(TNkApplication &app);
// Everything of RunProgram before the event loop; false after a failure it has reported.
bool StartProgram(TNkApplication &app);

// Step 12: the catalogues, then every registered form with the stage "Создание форм".
void LoadCatalogues();
void CreateApplicationForms();

// Step 14: the check mark of the language menu (actions named mmaRussian, mmaDeutch, mmaEnglish
// on the main window).
void MarkLanguageMenu(QWidget *mainWindow, int language);

QWidget *ApplicationMainWindow();
TStartupForm *StartupForm();
TTr *TrForm();
// The product's name in the active language, the one name the program shows for itself.
QString ProductName();
// The product's name and version (the application's title, window captions, file filters).
QString ApplicationTitle();
// The application's version; the windows' captions stay their own.
void NameApplication();
// The splash stage count of the form stage.
inline constexpr int FormStageCount = 123;
