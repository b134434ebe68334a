/*
 * Builds the program's small dialogs: the about box, the name and size of an imported product, a
 * text editor with font and alignment, a two-line report and two progress windows. Their
 * constructors create the widgets first and call FinishCreate last, so that the translation pass
 * finds them; texts that must stay as they are carry KeepTextsProperty. The import dialog scales
 * its sizes while it is visible, from the values it was opened with. The material progress window
 * is driven by its caller through Start, Step and Finish.
 */
#include "startup/ui/SmallDialogs.h"

#include "startup/Translation.h"
#include "startup/ui/StartupSequence.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(NkText("О программе"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(ApplicationTitle(), this);
    title->setObjectName(QStringLiteral("Label3"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    title->setProperty(KeepTextsProperty, true);
    layout->addWidget(title);
    // __DATE__ is the day this source was compiled, so it changes only when this source is
    // compiled again.
    auto *date = new QLabel(QStringLiteral(__DATE__), this);
    date->setObjectName(QStringLiteral("lblDate"));
    date->setProperty(KeepTextsProperty, true);
    layout->addWidget(date);
    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setProperty(KeepTextsProperty, true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    FinishCreate();
}

TFImportForm::TFImportForm(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("FImportForm"));
    setWindowTitle(NkText("Информация"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(NkText("Наименование изделия"), this), 0, 0, 1, 3);
    Edit1 = new QLineEdit(QStringLiteral("Изделие"), this);
    layout->addWidget(Edit1, 1, 0, 1, 3);
    layout->addWidget(new QLabel(NkText("Размер изделия"), this), 2, 0, 1, 3);
    cbSaveSizes = new QCheckBox(NkText("сохранять пропорции"), this);
    cbSaveSizes->setChecked(true);
    layout->addWidget(cbSaveSizes, 3, 0, 1, 3);
    // The three arrays run in parallel, and the same index serves SizeChanged and FOpening: 0 is
    // height, 1 width, 2 depth. A change of order has to be made in all of them and in the edits
    // arrays of the methods below.
    const char *labels[3] = {"Высота", "Ширина", "Глубина"};
    const char *names[3] = {"edHeight", "edWidth", "edDepth"};
    QLineEdit **edits[3] = {&Edit2, &Edit3, &Edit4};
    for (int i = 0; i < 3; ++i) {
        *edits[i] = new QLineEdit(QStringLiteral("1000"), this);
        (*edits[i])->setObjectName(QString::fromLatin1(names[i]));
        layout->addWidget(new QLabel(NkText(labels[i]), this), 4 + i, 0);
        layout->addWidget(*edits[i], 4 + i, 1);
        layout->addWidget(new QLabel(NkText("мм"), this), 4 + i, 2);
        // The index is captured by value: each edit keeps its own number after the loop has ended.
        connect(*edits[i], &QLineEdit::textChanged, this, [this, i] { SizeChanged(i); });
    }
    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setProperty(KeepTextsProperty, true);
    auto *cancel = new QPushButton(NkText("Отмена"), this);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Ends the scaling before the dialog closes; when it is cancelled, hideEvent does this.
        FReady = false;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(ok, 7, 0);
    layout->addWidget(cancel, 7, 1);
    Edit1->setProperty(KeepTextsProperty, true);
    FinishCreate();
}

// Takes the sizes found at opening as the base for SizeChanged. FReady is set only after all three
// are read, so no scaling starts from a half-filled base.
void TFImportForm::showEvent(QShowEvent *event)
{
    QLineEdit *edits[3] = {Edit2, Edit3, Edit4};
    // A size that is no whole number counts as none: it is never scaled from.
    for (int i = 0; i < 3; ++i) FOpening[i] = edits[i]->text().trimmed().toInt();
    FReady = true;
    TNkForm::showEvent(event);
}

void TFImportForm::hideEvent(QHideEvent *event)
{
    // Texts set while the dialog is hidden are the next opening sizes, never scaled.
    FReady = false;
    TNkForm::hideEvent(event);
}

// Scales the other two sizes by the ratio of the new value to the opening one. Opened with 1000,
// 500 and 300, a height of 1500 gives the factor 1.5 and so 750 and 450. The base is the opening
// sizes, not the current ones: typing "1" on the way to "1500" turns the others into 0, yet the
// full number still gives 750 and 450.
void TFImportForm::SizeChanged(int index)
{
    if (!FReady || !cbSaveSizes->isChecked()) return;
    QLineEdit *edits[3] = {Edit2, Edit3, Edit4};
    bool number = false;
    const int value = edits[index]->text().trimmed().toInt(&number);
    // From a size of 0 there is no factor.
    if (!number || FOpening[index] == 0) return;
    const double factor = double(value) / double(FOpening[index]);
    // setText emits textChanged, which calls SizeChanged for the other edits. With FReady false
    // those calls return at once; otherwise each would scale the rest again, including the field
    // being typed in.
    FReady = false;
    // The result is truncated: an opening size of 333 at the factor 0.5 gives 166.
    for (int i = 0; i < 3; ++i)
        if (i != index) edits[i]->setText(QString::number(int(double(FOpening[i]) * factor)));
    FReady = true;
}

TTEditMemo::TTEditMemo(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("TEditMemo"));
    setWindowTitle(NkText("Подпись"));
    resize(282, 243);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setProperty(KeepTextsProperty, true);
    layout->addWidget(Memo1);
    // Makes a tool button on the bar and returns it for connecting. It captures by reference, so
    // it may be used only inside this constructor.
    auto button = [&](const char *name, const char *hint, const char *icon) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(NkText(hint));
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(icon))));
        bar->addWidget(b);
        return b;
    };
    connect(button("btnSaveText", "Сохранить", "document-save-symbolic"), &QToolButton::clicked, this, [this] {
        // Set before closing, so that the flag is ready when the dialog returns; the cancel button
        // leaves it alone.
        FSaved = true;
        accept();
    });
    connect(button("btnCancel", "Отменить", "edit-undo-symbolic"), &QToolButton::clicked, this, &QDialog::reject);
    bar->addSeparator();
    connect(button("btnFont", "Шрифт", "font-select-symbolic"), &QToolButton::clicked, this,
            &TTEditMemo::SpeedButton3Click);
    bar->addSeparator();
    TextLeft = button("TextLeft", "По левому краю", "format-justify-left-symbolic");
    TextCenter = button("TextCenter", "По центру", "format-justify-center-symbolic");
    TextRight = button("TextRight", "По правому краю", "format-justify-right-symbolic");
    const std::pair<QToolButton *, Qt::Alignment> aligns[] = {
        {TextLeft, Qt::AlignLeft}, {TextCenter, Qt::AlignHCenter}, {TextRight, Qt::AlignRight}};
    for (const auto &[b, a] : aligns) {
        b->setCheckable(true);
        // Auto-exclusive buttons with the same parent form one group, so checking one alignment
        // releases the other two. The save, cancel and font buttons are not part of it.
        b->setAutoExclusive(true);
        // The initialiser a = a is there because a structured binding cannot be captured by plain
        // name before C++20.
        connect(b, &QToolButton::clicked, this, [this, a = a] { SetAlignment(a); });
    }
    // Changes the font only when the user accepts, and the result tells SpeedButton3Click whether
    // to apply it.
    ChooseFont = [this](QFont &font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this);
        if (ok) font = chosen;
        return ok;
    };
    FinishCreate();
}

void TTEditMemo::SetAlignment(Qt::Alignment alignment)
{
    FAlignment = alignment;
    // The whole text takes the alignment.
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    // The format holds nothing but the alignment, so merging it leaves the other block properties
    // as they were.
    QTextBlockFormat format;
    format.setAlignment(alignment);
    all.mergeBlockFormat(format);
    // The option is copied, changed and set back, which keeps its other settings such as the wrap
    // mode.
    QTextOption option = Memo1->document()->defaultTextOption();
    option.setAlignment(alignment);
    Memo1->document()->setDefaultTextOption(option);
}

void TTEditMemo::SpeedButton3Click()
{
    QFont font = Memo1->font();
    // The font goes to the whole editor, not to a selection.
    if (ChooseFont && ChooseFont(font)) Memo1->setFont(font);
}

// Checks the button that matches FAlignment, with left for anything neither right nor centred.
// Checking in code does not emit clicked, so SetAlignment does not run.
void TTEditMemo::showEvent(QShowEvent *event)
{
    (FAlignment & Qt::AlignRight ? TextRight : FAlignment & Qt::AlignHCenter ? TextCenter : TextLeft)->setChecked(true);
    TNkForm::showEvent(event);
}

TFormError::TFormError(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("FormError"));
    setWindowTitle(NkText("  Переполнение !"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    // The report is the caller's text, already in the user's language.
    for (QLabel *label : {Label1, Label2}) {
        label->setProperty(KeepTextsProperty, true);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setProperty(KeepTextsProperty, true);
    // Enter closes the report.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    FinishCreate();
}

// Blocks until the report is closed. The button is found by the object name given in the
// constructor, so the two names must stay the same.
void TFormError::Report(const QString &first, const QString &second)
{
    Label1->setText(first);
    Label2->setText(second);
    findChild<QPushButton *>(QStringLiteral("btnOk"))->setFocus();
    ShowModal();
}

TProgress2::TProgress2(QWidget *parent) : TNkForm(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Progress2"));
    setWindowTitle(NkText("Загрузка"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(NkText("Пожалуйста подождите !"), this), 0, Qt::AlignCenter);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // The bar counts in percent; nothing in this class moves it, so the caller sets the value.
    ProgressBar->setRange(0, 100);
    layout->addWidget(ProgressBar);
    FinishCreate();
}

// CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back just the
// title, so the user gets no close button during the run. The title itself comes with Start.
TMaterialAddProgressDlg::TMaterialAddProgressDlg(QWidget *parent)
    : TNkForm(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MaterialAddProgressDlg"));
    auto *layout = new QVBoxLayout(this);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setMinimumWidth(320);
    layout->addWidget(Progress);
    FinishCreate();
}

void TMaterialAddProgressDlg::Start(const QString &caption, int count)
{
    setWindowTitle(caption);
    // An empty run still shows a gauge that can be full.
    Progress->setRange(0, count > 0 ? count : 1);
    Progress->setValue(0);
    show();
    // The caller's loop keeps the event loop from running, so the window is painted here. User
    // input is held back so that a click or key cannot start other work in the middle of the run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TMaterialAddProgressDlg::Step()
{
    // Steps beyond the count are harmless: after Start with 5, a sixth Step leaves the gauge at 5.
    Progress->setValue(qMin(Progress->value() + 1, Progress->maximum()));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The window is only hidden and can be used again; Start resets its title, range and value.
void TMaterialAddProgressDlg::Finish() { hide(); }
