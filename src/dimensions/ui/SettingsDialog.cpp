/*
 * Edits the style of a dimension base through a working record. SetBaze reads the base's style
 * into FSettings, the controls change that record, and bsApplyClick writes it to the base, saves
 * it and redraws the views. The automatic size box is the exception: its click changes the base
 * and saves at once. ShowSettings carries the record to the controls, with FShowing set so that
 * their change signals do not write back. The form around the frame adds the closing by OK and
 * Cancel and hands out the frame's two callbacks by reference.
 */
#include "dimensions/ui/SettingsDialog.h"

#include "dimensions/DimensionBase.h"
#include "dimensions/TextPaint.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Dimensions {

namespace {
// Five decimals, because the value shown is a third of the stored one and often has no exact
// decimal form: a stored 10 shows as 3.33333.
QDoubleSpinBox *SettingsPointerEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setRange(0, 1000);
    edit->setSingleStep(1);
    edit->setDecimals(5);
    return edit;
}

// The object name is more than a label: the form finds the OK and Cancel buttons by it.
QPushButton *SettingsButton(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
}

// The pages must be added in the order of the tree's captions, since TreeViewClick uses a node's
// position as the page index. OK and Cancel are left unconnected here, as closing is the form's
// work. ShowSettings at the end shows the default record, there being no base yet.
TFrameSizeBazeOptions::TFrameSizeBazeOptions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frame"));
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    outer->addLayout(row);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setMaximumWidth(150);
    // Each node names its page by its index.
    for (const char *caption : {"Шрифт текста", "Вид стрелки", "Авторазмер"})
        new QTreeWidgetItem(TreeView, {QString::fromUtf8(caption)});
    row->addWidget(TreeView);
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    row->addWidget(PageControl, 1);

    // The font page.
    auto *fontPage = new QWidget(PageControl);
    auto *fontBox = new QGroupBox(QStringLiteral("Шрифт размера"), fontPage);
    auto *fontForm = new QFormLayout(fontBox);
    lNameFont = new QLabel(fontBox);
    lNameFont->setObjectName(QStringLiteral("lNameFont"));
    lNameFont->setProperty(KeepTextsProperty, true);
    lSizeFont = new QLabel(fontBox);
    lSizeFont->setObjectName(QStringLiteral("lSizeFont"));
    lSizeFont->setProperty(KeepTextsProperty, true);
    fontForm->addRow(lNameFont);
    fontForm->addRow(lSizeFont);
    auto *changeFont = SettingsButton(fontBox, "ChangeFont", "Изменить шрифт");
    fontForm->addRow(changeFont);
    (new QVBoxLayout(fontPage))->addWidget(fontBox);
    PageControl->addWidget(fontPage);

    // The arrows page: the edits show millimetres, the record keeps three times that.
    auto *arrowPage = new QWidget(PageControl);
    auto *arrowBox = new QGroupBox(QStringLiteral("Вид стрелки"), arrowPage);
    auto *arrowForm = new QFormLayout(arrowBox);
    WigthPointer = SettingsPointerEdit(arrowBox, "WigthPointer");
    HeightPointer = SettingsPointerEdit(arrowBox, "HeightPointer");
    // Adding the edit to the layout makes the wrapper its parent, so the edit and its unit move
    // and are deleted together.
    const auto withUnit = [arrowBox](QWidget *edit) {
        auto *w = new QWidget(arrowBox);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(edit);
        l->addWidget(new QLabel(QStringLiteral("мм"), w));
        return w;
    };
    arrowForm->addRow(QStringLiteral("Длина"), withUnit(WigthPointer));
    arrowForm->addRow(QStringLiteral("Ширина"), withUnit(HeightPointer));
    CSpinEdit1 = new QSpinBox(arrowBox);
    CSpinEdit1->setObjectName(QStringLiteral("edDecimals"));
    CSpinEdit1->setRange(0, 10);
    arrowForm->addRow(QStringLiteral("Точность"), CSpinEdit1);
    (new QVBoxLayout(arrowPage))->addWidget(arrowBox);
    PageControl->addWidget(arrowPage);

    // The automatic sizes page.
    auto *autoPage = new QWidget(PageControl);
    cbIsAutoSize = new QCheckBox(QStringLiteral("Авторазмер"), autoPage);
    cbIsAutoSize->setObjectName(QStringLiteral("cbIsAutoSize"));
    auto *autoLayout = new QVBoxLayout(autoPage);
    autoLayout->addWidget(cbIsAutoSize);
    autoLayout->addStretch();
    PageControl->addWidget(autoPage);

    auto *buttons = new QHBoxLayout;
    outer->addLayout(buttons);
    auto *prepared = SettingsButton(this, "btnPreparedTexts", "Предопределенный текст");
    buttons->addWidget(prepared);
    buttons->addStretch();
    auto *ok = SettingsButton(this, "bsOk", "ОК");
    auto *apply = SettingsButton(this, "bsApply", "Применить");
    auto *cancel = SettingsButton(this, "bsCansel", "Отмена");
    for (QPushButton *b : {ok, apply, cancel}) buttons->addWidget(b);

    connect(TreeView, &QTreeWidget::itemClicked, this, [this] { TreeViewClick(); });
    connect(changeFont, &QPushButton::clicked, this, [this] { ChangeFontClick(); });
    connect(prepared, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(apply, &QPushButton::clicked, this, [this] { bsApplyClick(); });
    connect(WigthPointer, &QDoubleSpinBox::valueChanged, this, [this] { WigthPointerChange(); });
    connect(HeightPointer, &QDoubleSpinBox::valueChanged, this, [this] { HeightPointerChange(); });
    connect(CSpinEdit1, &QSpinBox::valueChanged, this, [this] { CSpinEdit1Change(); });
    // Connected to clicked, which setChecked does not emit, so ShowSettings can set the box
    // without changing the base or writing the file.
    connect(cbIsAutoSize, &QCheckBox::clicked, this, [this] { cbIsAutoSizeClick(); });

    // The toolkit's font dialog has no colour: the colour is asked after it.
    ChooseFont = [this](TLogFontPlus &f) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, LogFontPlusToFont(f), this);
        // Cancelling here leaves the record untouched. Cancelling the colour dialog below does not
        // undo the font: the old colour is kept with it.
        if (!ok) return false;
        uint32_t colour = f.Colour;
        // The colour is packed with red in the lowest byte: 0x00FF8000 is red 0, green 128, blue
        // 255.
        const QColor c = QColorDialog::getColor(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)), this);
        if (c.isValid()) colour = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
        f = FontToLogFontPlus(chosen, colour, f);
        return true;
    };
    ShowSettings();
}

// The base is kept as a pointer and not owned, so it must outlive its use here. Edits not yet
// applied are replaced by the new base's style, or by a default record when there is no base.
void TFrameSizeBazeOptions::SetBaze(TSizeBaze *base, const QString &fileName)
{
    FBaze = base;
    FFileName = fileName;
    FSettings = base ? StyleFromBase(*base) : TSettingsSizeBaze{};
    ShowSettings();
}

// Setting a spin box emits valueChanged. Without FShowing, a stored 10 would show as 3.33333 and
// come back as 9.99999, so merely showing the style would alter it.
void TFrameSizeBazeOptions::ShowSettings()
{
    FShowing = true;
    lNameFont->setText(FSettings.Text.FaceName());
    lSizeFont->setText(QString::number(FSettings.Text.lfHeight));
    QFont shown = LogFontPlusToFont(FSettings.Text);
    lNameFont->setFont(shown);
    const uint32_t c = FSettings.Text.Colour;
    lNameFont->setStyleSheet(QStringLiteral("color: rgb(%1, %2, %3)").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
    WigthPointer->setValue(double(FSettings.ArrowWidth) / 3);
    HeightPointer->setValue(double(FSettings.ArrowHeight) / 3);
    CSpinEdit1->setValue(FSettings.Precision);
    // AutoSize belongs to the base and not to the working record, so without a base the box stays
    // as it was.
    if (FBaze) cbIsAutoSize->setChecked(FBaze->AutoSize);
    FShowing = false;
}

// The third node has index 2 and opens the automatic size page.
void TFrameSizeBazeOptions::TreeViewClick()
{
    if (QTreeWidgetItem *node = TreeView->currentItem()) PageControl->setCurrentIndex(TreeView->indexOfTopLevelItem(node));
}

// The edit labelled "Длина" feeds ArrowWidth: 2.5 mm is stored as 7.5.
void TFrameSizeBazeOptions::WigthPointerChange()
{
    if (!FShowing) FSettings.ArrowWidth = float(WigthPointer->value() * 3);
}

// The edit labelled "Ширина" feeds ArrowHeight, with the same factor of three.
void TFrameSizeBazeOptions::HeightPointerChange()
{
    if (!FShowing) FSettings.ArrowHeight = float(HeightPointer->value() * 3);
}

void TFrameSizeBazeOptions::CSpinEdit1Change()
{
    if (!FShowing) FSettings.Precision = CSpinEdit1->value();
}

// The dialog works on a copy, so a cancel changes nothing. Only the face, height, colour and style
// are taken back; the record's other font fields keep their values.
void TFrameSizeBazeOptions::ChangeFontClick()
{
    TLogFontPlus f = FSettings.Text;
    if (!ChooseFont || !ChooseFont(f)) return;
    FSettings.Text.SetFaceName(f.FaceName());
    FSettings.Text.lfHeight = f.lfHeight;
    FSettings.Text.Colour = f.Colour;
    FSettings.Text.Style = f.Style;
    lNameFont->setText(f.FaceName());
    lSizeFont->setText(QString::number(f.lfHeight));
}

// The callback may be unset, and then the button does nothing.
void TFrameSizeBazeOptions::BitBtn1Click()
{
    if (EditPreparedTexts) EditPreparedTexts();
}

// Goes past the working record, so a later Cancel does not take it back. What is saved is the
// base's style, without the edits still waiting for "Применить".
void TFrameSizeBazeOptions::cbIsAutoSizeClick()
{
    if (!FBaze) return;
    FBaze->AutoSize = cbIsAutoSize->isChecked();
    if (!FFileName.isEmpty()) SaveSettings(*FBaze, FFileName);
}

void TFrameSizeBazeOptions::bsApplyClick()
{
    if (!FBaze) return;
    // The base must take the style before the save, because SaveSettings is given the base and not
    // the working record.
    StyleToBase(FSettings, *FBaze);
    if (!FFileName.isEmpty()) SaveSettings(*FBaze, FFileName);
    if (FBaze->Views()) {
        FBaze->Views()->Render();
        FBaze->Views()->Render();
    }
}

// The edits of the working record are dropped; the controls keep what they show.
void TFrameSizeBazeOptions::bsCanselClick()
{
    // Edits since the last apply are lost, while those already applied stay, since the base holds
    // them.
    if (FBaze) FSettings = StyleFromBase(*FBaze);
}

// The two references bind to members of Frame, so Frame must stay declared before them in the
// class. Assigning to the form's ChooseFont replaces the frame's own.
TFormSettingsSizeBaze::TFormSettingsSizeBaze(QWidget *parent)
    : TNkForm(parent), Frame(new TFrameSizeBazeOptions(this)), ChooseFont(Frame->ChooseFont), EditPreparedTexts(Frame->EditPreparedTexts)
{
    setObjectName(QStringLiteral("FormSettingsSizeBaze"));
    setWindowTitle(QStringLiteral("Настройки размеров"));
    (new QVBoxLayout(this))->addWidget(Frame);
    // The names must match those the frame gives its buttons; otherwise findChild returns null and
    // the button would not close the form.
    connect(Frame->findChild<QPushButton *>(QStringLiteral("bsOk")), &QPushButton::clicked, this, [this] { FramebsOkClick(); });
    connect(Frame->findChild<QPushButton *>(QStringLiteral("bsCansel")), &QPushButton::clicked, this, [this] { FramebsCanselClick(); });
    FinishCreate();
}

// The style is applied before the form closes. Without a base nothing is applied, yet the form
// still closes as accepted.
void TFormSettingsSizeBaze::FramebsOkClick()
{
    Frame->bsOkClick();
    accept();
}

void TFormSettingsSizeBaze::FramebsCanselClick()
{
    Frame->bsCanselClick();
    reject();
}

// Runs at each show, so a form closed on another page opens on the font page again.
void TFormSettingsSizeBaze::showEvent(QShowEvent *event)
{
    TNkForm::showEvent(event);
    for (int page : {1, 2, 0}) Frame->PageControl->setCurrentIndex(page);
}

}
