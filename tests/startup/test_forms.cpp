// Forms of the start-up: the translation pass, the splash, the exception window, the setups
// dialog and the form stage of the start-up sequence.
#include "controls/ui/MessageBox.h"
#include "controls/ui/NkAnimation.h"
#include "controls/ui/SmallControls.h"
#include "framework/Error.h"
#include "startup/DictionaryFile.h"
#include "startup/ErrorLog.h"
#include "startup/TextureIndex.h"
#include "startup/Translation.h"
#include "startup/ui/FormException.h"
#include "startup/ui/NkApplication.h"
#include "startup/ui/NkForm.h"
#include "startup/ui/Setups.h"
#include "startup/ui/StartupForm.h"
#include "startup/ui/StartupSequence.h"
#include "startup/StartupSteps.h"

#include "TestDataRoot.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace test_forms {

// A German dictionary of a few texts, active.
class FormTest : public TDataRootTest {
protected:
    void SetUp() override
    {
        TDataRootTest::SetUp();
        DictionaryFile::TDictionary d;
        d.languages = {QStringLiteral("German"), QStringLiteral("English")};
        const char *const rows[][2] = {{"Окно", "Fenster"},     {"Метка", "Etikett"},   {"Подсказка", "Hinweis"},
                                       {"Первый", "Erster"},    {"Второй", "Zweiter"},  {"Узел", "Knoten"},
                                       {"Ветка", "Zweig"},      {"Столбец", "Spalte"},  {"Файл", "Datei"},
                                       {"Группа", "Gruppe"},    {"Вкладка", "Reiter"},  {"Кнопка", "Knopf"},
                                       {"Загрузка базы материалов", "Materialien werden geladen"}};
        for (const auto &r : rows) d.entries.push_back({U(r[0]), {U(r[1]), U(r[1])}});
        CreateTranslationCoder();
        ASSERT_TRUE(TranslationCoder()->Load(DictionaryFile::Write(d)));
        ASSERT_TRUE(TranslationCoder()->Activate(0));
        FPrevHook = SetMessageHook([this](QMessageBox::Icon, const QString &caption, const QString &text) {
            FMessages << caption + QStringLiteral(": ") + text;
            return int(QMessageBox::Ok);
        });
    }
    void TearDown() override
    {
        SetMessageHook(FPrevHook);
        DestroyTranslationCoder();
    }
    QStringList FMessages;
    TMessageHook FPrevHook;
};

struct TSmallForm : QWidget {
    QLabel *label, *kept;
    QPushButton *button;
    QComboBox *combo;
    QTreeWidget *tree, *keptTree;
    QTableWidget *table;
    QTabWidget *tabs;
    QAction *action;
    QMenuBar *menu;

    TSmallForm()
    {
        setWindowTitle(U("Окно"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(label = new QLabel(U("Метка")));
        label->setToolTip(U("Подсказка"));
        layout->addWidget(kept = new QLabel(U("Метка")));
        kept->setProperty(KeepTextsProperty, true);
        layout->addWidget(button = new QPushButton(U("Кнопка")));
        layout->addWidget(combo = new QComboBox);
        combo->addItems({U("Первый"), U("Второй"), QStringLiteral("Other")});
        combo->setCurrentIndex(1);
        tree = new QTreeWidget;
        keptTree = new QTreeWidget;
        for (QTreeWidget *t : {tree, keptTree}) {
            auto *node = new QTreeWidgetItem(t, {U("Узел")});
            new QTreeWidgetItem(node, {U("Ветка")});
            layout->addWidget(t);
        }
        keptTree->setProperty(TagProperty, KeepTreeTextsTag);
        layout->addWidget(table = new QTableWidget(2, 2));
        table->setHorizontalHeaderLabels({U("Столбец"), QStringLiteral("B")});
        table->setItem(0, 0, new QTableWidgetItem(U("Узел")));           // a data cell: not ours to translate
        layout->addWidget(tabs = new QTabWidget);
        auto *page = new QWidget;
        tabs->addTab(page, U("Вкладка"));
        auto *group = new QGroupBox(U("Группа"), page);
        new QLabel(U("Метка"), group);
        menu = new QMenuBar(this);
        QMenu *file = menu->addMenu(U("Файл"));
        action = file->addAction(U("Окно"));
    }
};

TEST_F(FormTest, TranslationPassOverASmallForm)
{
    auto form = std::make_unique<TSmallForm>();
    TranslateForm(form.get());
    EXPECT_EQ(form->windowTitle(), U("Fenster"));
    EXPECT_EQ(form->label->text(), U("Etikett"));
    EXPECT_EQ(form->label->toolTip(), U("Hinweis"));
    EXPECT_EQ(form->kept->text(), U("Метка"));                          // opted out
    EXPECT_EQ(form->button->text(), U("Knopf"));
    EXPECT_EQ(form->combo->itemText(0), U("Erster"));
    EXPECT_EQ(form->combo->itemText(1), U("Zweiter"));
    EXPECT_EQ(form->combo->currentIndex(), 1);                          // selection kept
    EXPECT_EQ(form->tree->topLevelItem(0)->text(0), U("Knoten"));
    EXPECT_EQ(form->tree->topLevelItem(0)->child(0)->text(0), U("Zweig"));
    EXPECT_EQ(form->keptTree->topLevelItem(0)->text(0), U("Узел"));     // tag 100
    EXPECT_EQ(form->keptTree->topLevelItem(0)->child(0)->text(0), U("Ветка"));
    EXPECT_EQ(form->table->horizontalHeaderItem(0)->text(), U("Spalte"));
    EXPECT_EQ(form->table->item(0, 0)->text(), U("Узел"));
    EXPECT_EQ(form->tabs->tabText(0), U("Reiter"));
    EXPECT_EQ(form->tabs->findChild<QGroupBox *>()->title(), U("Gruppe"));
    EXPECT_EQ(form->tabs->findChild<QLabel *>()->text(), U("Etikett"));
    EXPECT_EQ(form->action->text(), U("Fenster"));
    EXPECT_EQ(form->menu->actions().at(0)->text(), U("Datei"));
    EXPECT_TRUE(IsFormTranslated(form.get()));

    // A second pass does nothing; RetranslateForm runs it again.
    form->label->setText(U("Метка"));
    TranslateForm(form.get());
    EXPECT_EQ(form->label->text(), U("Метка"));
    RetranslateForm(form.get());
    EXPECT_EQ(form->label->text(), U("Etikett"));

    // A destroyed form leaves the table: a new form at its address is not taken as translated.
    QWidget *address = form.get();
    form.reset();
    EXPECT_FALSE(IsFormTranslated(address));
}

TEST_F(FormTest, BaseFormTranslatesItsTextsWhenBuilt)
{
    struct TDialog : TNkForm {
        QLabel *label;
        TDialog()
        {
            setWindowTitle(U("Окно"));
            label = new QLabel(U("Метка"), this);
            FinishCreate();
        }
    } dialog;
    EXPECT_EQ(dialog.windowTitle(), U("Fenster"));
    EXPECT_EQ(dialog.label->text(), U("Etikett"));
    EXPECT_FALSE(IsFormTranslated(&dialog));   // the activation pass still runs once
}

// A second pass over a form (the main window after its first showing) keeps what an editable
// combo shows typed, as a wall's thickness of 365 among the items 100 and 240.
TEST_F(FormTest, ASecondPassKeepsAComboBoxsTypedText)
{
    QWidget form;
    auto *combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->addItems({QStringLiteral("100"), QStringLiteral("240")});
    combo->setEditText(QStringLiteral("365"));
    QStringList seen;
    QObject::connect(combo, &QComboBox::editTextChanged, [&](const QString &t) { seen << t; });
    TranslateForm(&form);
    RetranslateForm(&form);
    EXPECT_EQ(combo->currentText(), QStringLiteral("365"));
    EXPECT_FALSE(seen.contains(QStringLiteral("100"))) << seen.join(QLatin1Char(',')).toStdString();
}

TEST_F(FormTest, SplashStepsAtMostOnceIn200Ms)
{
    qint64 now = 1000;
    TStartupForm::SetTickSource([&] { return now; });
    TStartupForm splash;
    ASSERT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.GetProgramFolder(), Root());
    EXPECT_TRUE(splash.Animation->Animating());
    // The program's name and version, the stage's caption and its gauge show with the
    // animation (once only a 64 x 64 animation showed, the rest of the window cut away).
    EXPECT_TRUE(splash.mask().isEmpty());
    for (QWidget *w : std::initializer_list<QWidget *>{splash.ImageZas, splash.lbName, splash.brProgress, splash.Animation})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_GT(splash.width(), 64);
    EXPECT_GT(splash.height(), 64 + splash.brProgress->height());
    EXPECT_TRUE(splash.lbName->text().endsWith(QStringLiteral(" " NK3D_VERSION))) << splash.lbName->text().toStdString();
    // The name is drawn into the picture: dark pixels below the animation.
    const QImage picture = splash.ImageZas->pixmap().toImage();
    int dark = 0;
    for (int y = 72; y < picture.height() - 2; ++y)
        for (int x = 2; x < picture.width() - 2; ++x) dark += qGray(picture.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);

    splash.BeginLoadStage(QStringLiteral("Materials"), 50);
    EXPECT_EQ(splash.lbNameProgress->text(), U("Materialien werden geladen"));
    EXPECT_EQ(splash.brProgress->maximum(), 50);
    now = 1100;
    splash.StepLoadStage(5);                 // 100 ms after the stage began: not shown
    EXPECT_EQ(splash.brProgress->value(), 0);
    now = 1201;
    splash.StepLoadStage(7);
    EXPECT_EQ(splash.brProgress->value(), 7);
    now = 1300;
    splash.StepLoadStage(9);                 // 99 ms after the last shown step
    EXPECT_EQ(splash.brProgress->value(), 7);
    splash.EndLoadStage();
    EXPECT_EQ(splash.brProgress->value(), 50);

    splash.BeginLoadStage(U("Загрузка базы: Плиты"), 0);   // other captions are set unchanged
    EXPECT_EQ(splash.lbNameProgress->text(), U("Загрузка базы: Плиты"));
    EXPECT_TRUE(splash.lbNameProgress->isVisible());

    // Hidden, the operations change nothing.
    splash.hide();
    EXPECT_FALSE(splash.Animation->Animating());
    now = 5000;
    splash.BeginLoadStage(QStringLiteral("X"), 10);
    splash.StepLoadStage(3);
    splash.EndLoadStage();
    EXPECT_EQ(splash.lbNameProgress->text(), U("Загрузка базы: Плиты"));
    EXPECT_EQ(splash.brProgress->maximum(), 0);
    TStartupForm::SetTickSource({});
}

// Counts the paints a widget gets.
struct TPaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        Paints += e->type() == QEvent::Paint;
        return false;
    }
};

// The catalogue's tables begin and end their stages milliseconds apart: each stage sets its
// caption and gauge, but the splash goes to the screen at most once in 200 ms.
// The splash asks the start-up's questions as a question box with "Yes" and "No": the answer
// is the user's.
TEST_F(FormTest, TheSplashAsksItsQuestionsOfTheUser)
{
    TStartupForm splash;
    const TLoadProgress progress = splash.Progress();
    ASSERT_TRUE(progress.Ask);
    for (const int answer : {int(QMessageBox::Yes), int(QMessageBox::No)}) {
        QStringList asked;
        SetMessageHook([&](QMessageBox::Icon icon, const QString &, const QString &text) {
            EXPECT_EQ(icon, QMessageBox::Question);
            asked << text;
            return answer;
        });
        EXPECT_EQ(progress.Ask(QStringLiteral("Выполнить очистку каталога?")), answer == QMessageBox::Yes);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Выполнить очистку каталога?")});
    }
    SetMessageHook({});
}

TEST_F(FormTest, SplashIsDrawnAtMostOnceIn200MsWhateverItsStages)
{
    qint64 now = 1000;
    TStartupForm::SetTickSource([&] { return now; });
    TStartupForm splash;
    TPaintCounter counter;
    splash.lbNameProgress->installEventFilter(&counter);
    splash.brProgress->installEventFilter(&counter);
    const struct {
        qint64 at;
        bool drawn;   // the caption or the gauge is painted in the stage's calls
    } calls[] = {{1000, true}, {1001, false}, {1150, false}, {1200, false}, {1201, true}, {1250, false}, {1500, true}};
    int stage = 0;
    for (const auto &call : calls) {
        now = call.at;
        const int before = counter.Paints;
        const QString caption = QStringLiteral("Stage %1").arg(++stage);
        splash.BeginLoadStage(caption, 10);
        splash.EndLoadStage();
        EXPECT_EQ(splash.lbNameProgress->text(), caption);
        EXPECT_EQ(splash.brProgress->value(), 10);
        EXPECT_EQ(counter.Paints > before, call.drawn) << call.at;
    }
    // The forms' stage steps as before; a step shown goes to the screen when it is due.
    now = 1800;
    splash.BeginLoadStage(QStringLiteral("Forms"), 100);
    now = 2001;
    const int before = counter.Paints;
    splash.StepLoadStage(40);
    EXPECT_EQ(splash.brProgress->value(), 40);
    EXPECT_GT(counter.Paints, before);
    TStartupForm::SetTickSource({});
}

struct TThrower : QObject {
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) throw NkError(QStringLiteral("Деление на ноль"));
        return QObject::event(e);
    }
};

TEST_F(FormTest, ExceptionWindowDisablesAndRestoresWindows)
{
    DestroyTranslationCoder();
    QWidget enabledWindow, disabledWindow;
    enabledWindow.show();
    disabledWindow.show();
    disabledWindow.setEnabled(false);
    {
        TFormException window;
        EXPECT_EQ(FormException, &window);
        TThrower thrower;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);          // caught by the application object
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.lbHeader->text(), U("Произошла непредвиденная ошибка:"));
        EXPECT_EQ(window.lbMessage->text(), U("Перезапустите приложение без сохранения текущего проекта. "));
        EXPECT_FALSE(enabledWindow.isEnabled());
        EXPECT_FALSE(disabledWindow.isEnabled());
        EXPECT_TRUE(window.isEnabled());

        QCoreApplication::sendEvent(&thrower, &event);          // a second error keeps the first states
        window.btnOK->click();
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(enabledWindow.isEnabled());
        EXPECT_FALSE(disabledWindow.isEnabled());

        QFile log(Root() + QStringLiteral("/Errors/Exceptions.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        EXPECT_EQ(text.count(U("NkError\nДеление на ноль")), 2);
    }
    EXPECT_EQ(FormException, nullptr);
    EXPECT_FALSE(TNkApplication::Instance()->ExceptionHandler());
}

// A log that cannot take the record (here a full disk: the log is the always-full device) is
// said in the window that points the user to it.
TEST_F(FormTest, AFailureToLogIsShownInTheExceptionWindow)
{
    DestroyTranslationCoder();
    QDir().mkpath(Root() + QStringLiteral("/Errors"));
    const QString log = Root() + QStringLiteral("/Errors/Exceptions.log");
    QFile::remove(log);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), log));
    EXPECT_TRUE(ErrorLog::WriteException(U("x"), U("y")).startsWith(U("Журнал ошибок не записан: ")));
    {
        TFormException window;
        TThrower thrower;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);
        EXPECT_TRUE(window.lbMessage->text().contains(U("Деление на ноль"))) << window.lbMessage->text().toStdString();
        EXPECT_TRUE(window.lbMessage->text().contains(U("Журнал ошибок не записан: "))) << window.lbMessage->text().toStdString();
        window.btnOK->click();
    }
    QFile::remove(log);
    EXPECT_TRUE(ErrorLog::WriteException(U("x"), U("y")).isEmpty());
}

TEST_F(FormTest, StartupFailureShowsTheMessageAndGivesExitCode1)
{
    TFormException window;
    QString header, message;
    QTimer::singleShot(50, [&] {
        header = window.lbHeader->text();
        message = window.lbMessage->text();
        window.btnOK->click();
    });
    EXPECT_EQ(window.StartupFailure(U("Нет папки")), 1);
    EXPECT_EQ(header, U("Ошибка запуска программы"));
    EXPECT_EQ(message, U("Нет папки"));
}

// A start-up that fails shows its message and ends: the caller gets false and never runs the
// event loop with no window (the failure window's exit code 1 once passed for success).
TEST_F(FormTest, AFailedStartShowsItsMessageAndDoesNotGoOn)
{
    ClearApplicationForms();
    AddApplicationForm(1, QStringLiteral("TSDIAppForm"), []() -> QWidget * {
        throw NkError(U("Ошибка базы данных \"Plates.sqlite\":\nфайл не является базой данных"));
    });
    QString message;
    // The message comes once the splash has gone: answered whenever it stands.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!FormException || !FormException->isVisible()) return;
        message = FormException->lbMessage->text();
        FormException->btnOK->click();
        answer.stop();
    });
    answer.start(20);
    EXPECT_FALSE(StartProgram(*TNkApplication::Instance()));
    EXPECT_TRUE(message.contains(QStringLiteral("Plates.sqlite"))) << message.toStdString();
    EXPECT_EQ(ApplicationMainWindow(), nullptr);
    ClearApplicationForms();
}

TEST_F(FormTest, SetupsDialogWritesAndReadsBack)
{
    DestroyTranslationCoder();
    MakeFile(QStringLiteral("Textures/A/oak.bmp"));
    {
        TFSetups dialog;
        dialog.show();
        EXPECT_EQ(dialog.FindTexturePath(QStringLiteral("OAK.BMP")), Root() + QStringLiteral("/Textures/A/oak.bmp"));
        EXPECT_EQ(dialog.FolderList->count(), 2);
        dialog.HeaderEdits[0]->setText(U("Смета на мебель"));
        dialog.KindButtons[3]->click();                                  // the edits switch to kind 3
        EXPECT_EQ(dialog.HeaderEdits[0]->text(), QString());
        dialog.HeaderEdits[5]->setText(QStringLiteral("Boss"));
        dialog.VatEdit->setText(QStringLiteral("abc"));
        dialog.Button1Click();                                          // refused: nothing written, still open
        EXPECT_EQ(FMessages.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(TFSetups::SetupsPath()));
        EXPECT_TRUE(dialog.isVisible());
        dialog.VatEdit->setText(QStringLiteral("20,5"));
        dialog.Button1Click();
        EXPECT_FALSE(dialog.isVisible());
    }
    TFSetups again;
    again.ReadSetups();
    EXPECT_EQ(again.Data().Headers[0].Title, U("Смета на мебель"));
    EXPECT_EQ(again.Data().Headers[3].Signature2, QStringLiteral("Boss"));
    EXPECT_DOUBLE_EQ(again.Data().Vat, 20.5);
    again.show();
    EXPECT_EQ(again.HeaderEdits[0]->text(), U("Смета на мебель"));
    EXPECT_EQ(again.VatEdit->text(), QStringLiteral("20,5"));
}

TEST_F(FormTest, SetupsDialogClosesWhenTheFileCannotBeWritten)
{
    DestroyTranslationCoder();
    QDir().mkpath(TFSetups::SetupsPath());                  // a folder where the file should be
    TFSetups dialog;
    dialog.show();
    dialog.HeaderEdits[0]->setText(QStringLiteral("a~b"));
    dialog.Button1Click();
    EXPECT_EQ(FMessages, QStringList({U("Ошибка: Отсутствует файл установок !")}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Data().Headers[0].Title, QStringLiteral("a b"));   // decoded like after a write
}

TEST_F(FormTest, FormStageCreatesFormsInOrder)
{
    QStringList created;
    ClearApplicationForms();
    AddApplicationForm(30, QStringLiteral("TInfoProgress"), [&] { created << QStringLiteral("30"); return new QWidget; });
    AddApplicationForm(1, QStringLiteral("TSDIAppForm"), [&] {
        created << QStringLiteral("1");
        auto *w = new QMainWindow;
        QMenu *m = w->menuBar()->addMenu(QStringLiteral("L"));
        for (const char *name : {"mmaRussian", "mmaDeutch", "mmaEnglish"}) m->addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
        return w;
    });
    CreateApplicationForms();
    EXPECT_EQ(created, QStringList({QStringLiteral("1"), QStringLiteral("30")}));
    QWidget *main = ApplicationMainWindow();
    ASSERT_NE(main, nullptr);
    MarkLanguageMenu(main, UiGerman);
    EXPECT_TRUE(main->findChild<QAction *>(QStringLiteral("mmaDeutch"))->isChecked());
    EXPECT_FALSE(main->findChild<QAction *>(QStringLiteral("mmaRussian"))->isChecked());
    MarkLanguageMenu(main, 5);
    for (const char *name : {"mmaRussian", "mmaDeutch", "mmaEnglish"})
        EXPECT_FALSE(main->findChild<QAction *>(QString::fromLatin1(name))->isChecked());
    ClearApplicationForms();
}

// The first form is the main window whatever follows; closing it ends the program even while
// another form of the start-up is shown; once it is gone no stale main window is handed out.
TEST_F(FormTest, TheFirstFormAloneIsTheMainWindowAndEndsTheProgram)
{
    ClearApplicationForms();
    QMainWindow *main = nullptr;
    QWidget *byName = nullptr;
    AddApplicationForm(57, QStringLiteral("TFormSelectByName"), [&] { return byName = new QWidget; });
    AddApplicationForm(1, QStringLiteral("TSDIAppForm"), [&] { return main = new QMainWindow; });
    CreateApplicationForms();
    ASSERT_EQ(ApplicationMainWindow(), main);

    // The program's loop ends when the main window closes, though the other form is shown.
    main->show();
    byName->show();
    QObject guard;
    QTimer::singleShot(0, main, [main] { main->close(); });
    QTimer::singleShot(3000, &guard, [] { QCoreApplication::exit(2); });
    EXPECT_EQ(QApplication::exec(), 0);
    delete byName;
    delete main;
    EXPECT_EQ(ApplicationMainWindow(), nullptr);

    // A first form that cannot be made stops the start-up; a later one never becomes the main window.
    ClearApplicationForms();
    AddApplicationForm(1, QStringLiteral("TSDIAppForm"), [] { return nullptr; });
    AddApplicationForm(2, QStringLiteral("TAboutBox"), [&] { return byName = new QWidget; });
    byName = nullptr;
    EXPECT_THROW(CreateApplicationForms(), NkBrokenCondition);
    EXPECT_EQ(byName, nullptr);
    EXPECT_EQ(ApplicationMainWindow(), nullptr);
    ClearApplicationForms();
}

TEST(QtTranslations, QtsOwnTextsFollowTheUiLanguage)
{
    // Qt's standard button text in each language; English needs no translation.
    const struct {
        int language;
        bool installed;
        const char *cancel;
    } cases[] = {{UiGerman, true, "Abbrechen"}, {UiRussian, true, "Отмена"}, {UiEnglish, false, "Cancel"}};
    for (const auto &c : cases) {
        EXPECT_EQ(InstallQtTranslations(c.language), c.installed) << c.language;
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel)) << c.language;
    }
    // One translator at a time: German after Russian is German only.
    InstallQtTranslations(UiRussian);
    InstallQtTranslations(UiGerman);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    InstallQtTranslations(UiEnglish);
}

// The start-up reads the language chosen at the last run ("\l.flg") and setups.ini before it
// builds the forms: a start that skipped either would come up in Russian or without the values.
TEST_F(FormTest, StartReadsTheLanguageFlagAndTheSetupsFile)
{
    TranslationCoder()->Deactivate();
    SetUiLanguage(UiRussian);
    {
        TFSetups written;
        written.show();
        written.VatEdit->setText(QStringLiteral("18,5"));
        written.HeaderEdits[0]->setText(U("Смета"));
        written.Button1Click();
        ASSERT_TRUE(QFileInfo::exists(TFSetups::SetupsPath()));
    }
    ASSERT_TRUE(WriteLanguageFlag(UiEnglish));
    ClearApplicationForms();
    QMainWindow *main = nullptr;
    AddApplicationForm(1, QStringLiteral("TSDIAppForm"), [&main] {
        main = new QMainWindow;
        main->setWindowTitle(U("Окно"));
        return main;
    });
    ASSERT_TRUE(StartProgram(*TNkApplication::Instance()));
    EXPECT_EQ(UiLanguage(), UiEnglish);
    EXPECT_TRUE(TranslationCoder()->Active());
    EXPECT_EQ(TranslateText("Окно"), QStringLiteral("Fenster"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Fenster"));   // the translation pass ran in that language
    ASSERT_NE(FSetups, nullptr);
    EXPECT_DOUBLE_EQ(FSetups->Data().Vat, 18.5);
    EXPECT_EQ(FSetups->Data().Headers[0].Title, U("Смета"));
    main->close();
    ClearApplicationForms();
}

} // namespace test_forms
