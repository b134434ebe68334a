#include "cupboard/ui/FormPatternCupboard.h"

#include "cupboard/CabinetInterior.h"
#include "cupboard/CupboardStore.h"
#include "framework/Paths.h"
#include "framework/Translate.h"

#include <QBuffer>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Pictures of any size are scaled to the preview; a file claiming more than this is refused.
constexpr int PictureAllocationLimitMb = 64;

// Bytes that can't be decoded give a null image of width 0. Refresh then leaves out the icon, and
// pbPreviewDblClick starts from a blank bitmap.
QImage PreviewImage(const QByteArray &bmp) { return QImage::fromData(bmp, "BMP"); }

QCheckBox *Box(QWidget *parent, const char *name, const char *caption)
{
    // The caption is decoded as UTF-8 because it holds Cyrillic text, and it is also the key for
    // translation. The object name stays the same in every language.
    auto *box = new QCheckBox(TranslateText(QString::fromUtf8(caption)), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
QToolButton *Button(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    return button;
}
}

TFormPatternCupboard::TFormPatternCupboard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPatternCupboard"));
    setWindowTitle(QStringLiteral("FormPatternCupboard"));
    auto *layout = new QHBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tcPatterns = new QWidget(PageControl1);
    tcPatterns->setObjectName(QStringLiteral("tcPatterns"));
    auto *page = new QVBoxLayout(tcPatterns);
    ListPatterns = new QListWidget(tcPatterns);
    ListPatterns->setObjectName(QStringLiteral("ListPatterns"));
    ListPatterns->setViewMode(QListView::IconMode);
    ListPatterns->setIconSize(QSize(80, 80));
    ListPatterns->setResizeMode(QListView::Adjust);
    ListPatterns->setMovement(QListView::Static);
    page->addWidget(ListPatterns);
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(tcPatterns, QStringLiteral("tcPatterns"));
    PageControl1->addTab(TabSheet2, QStringLiteral("TabSheet2"));
    PageControl1->setCurrentWidget(tcPatterns);
    layout->addWidget(PageControl1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *side = new QVBoxLayout(Panel1);
    GroupBox1 = new QGroupBox(TranslateText(QStringLiteral("Параметры")), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *boxes = new QVBoxLayout(GroupBox1);
    cbGabarits = Box(GroupBox1, "cbGabarits", "Размеры");
    cbArrange = Box(GroupBox1, "cbArrange", "Соотношения");
    cbMaterial = Box(GroupBox1, "cbMaterial", "Материалы");
    cbSections = Box(GroupBox1, "cbSections", "Горизонтали, вертикали");
    cbFronts = Box(GroupBox1, "cbFronts", "Фасады");
    cbName = Box(GroupBox1, "cbName", "Имена панелей");
    cbImport = Box(GroupBox1, "cbImport", "Панели(импорт)");
    for (QCheckBox *b : {cbGabarits, cbArrange, cbMaterial, cbSections, cbFronts, cbName, cbImport}) boxes->addWidget(b);
    side->addWidget(GroupBox1);
    auto *buttons = new QHBoxLayout();
    SpeedButton1 = Button(Panel1, "btnSpare1", QString());
    SpeedButton2 = Button(Panel1, "btnSpare2", QString());
    SpeedButton3 = Button(Panel1, "btnSpare3", QString());
    btnAdd = Button(Panel1, "btnAdd", TranslateText(QStringLiteral("Добавить")));
    btnApply = Button(Panel1, "btnApply", TranslateText(QStringLiteral("Применить")));
    btnDel = Button(Panel1, "btnDel", TranslateText(QStringLiteral("Удалить")));
    for (QToolButton *b : {SpeedButton1, SpeedButton2, SpeedButton3}) b->hide(); // no caption, no action
    for (QToolButton *b : {btnAdd, btnApply, btnDel}) buttons->addWidget(b);
    side->addLayout(buttons);
    pbPreview = new QLabel(Panel1);
    pbPreview->setObjectName(QStringLiteral("pbPreview"));
    pbPreview->setFixedSize(80, 80);
    // QLabel has no double-click signal, so the dialog watches the label's events and handles them
    // in eventFilter.
    pbPreview->installEventFilter(this);
    side->addWidget(pbPreview);
    side->addStretch();
    layout->addWidget(Panel1);

    // The file dialog and the message box are held as callables, so they can be replaced.
    // pbPreviewDblClick tests each for being empty before calling it.
    ChoosePicture = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Bitmaps (*.bmp)"));
    };
    ShowError = [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); };

    // A press that changes the selection shows the pattern it lands on.
    connect(ListPatterns, &QListWidget::itemSelectionChanged, this, [this] {
        // Refresh clears the list and selects a row again, and both can raise this signal. Without
        // the flag it would call itself while the list is half built.
        if (!FRefreshing) ListPatternsMouseDown();
    });
    connect(ListPatterns, &QListWidget::itemDoubleClicked, this, &TFormPatternCupboard::ListPatternsDblClick);
    connect(btnApply, &QToolButton::clicked, this, &TFormPatternCupboard::btnApplyClick);
    connect(btnAdd, &QToolButton::clicked, this, &TFormPatternCupboard::btnAddClick);
    connect(btnDel, &QToolButton::clicked, this, &TFormPatternCupboard::btnDelClick);
    // The boxes report clicked, which setChecked doesn't emit. Refresh can therefore load a
    // pattern's options into them without writing anything back.
    connect(cbGabarits, &QCheckBox::clicked, this, &TFormPatternCupboard::cbGabaritsClick);
    connect(cbSections, &QCheckBox::clicked, this, &TFormPatternCupboard::cbSectionsClick);
    connect(cbArrange, &QCheckBox::clicked, this, &TFormPatternCupboard::cbArrangeClick);
    connect(cbMaterial, &QCheckBox::clicked, this, &TFormPatternCupboard::cbMaterialClick);
    connect(cbFronts, &QCheckBox::clicked, this, &TFormPatternCupboard::cbFrontsClick);
    connect(cbName, &QCheckBox::clicked, this, &TFormPatternCupboard::cbNameClick);
    // Shares the slot of the names box, as that slot simply stores the state of all boxes.
    connect(cbImport, &QCheckBox::clicked, this, &TFormPatternCupboard::cbNameClick);
    Refresh();
}

QStringList TFormPatternCupboard::Load(TCabinetDefaults &defaults, const QString &file)
{
    return CupboardFile::LoadCupboardData(FPatterns, defaults, StandardInterior(), file);
}

QStringList TFormPatternCupboard::Store(TCabinetDefaults &defaults, const QString &file)
{
    return CupboardFile::StoreCupboardData(FPatterns, defaults, StandardInterior(), file);
}

void TFormPatternCupboard::ListPatternsMouseDown() { Refresh(); }

void TFormPatternCupboard::ListPatternsDblClick() { ChooseSelected(); }

void TFormPatternCupboard::btnApplyClick() { ChooseSelected(); }

void TFormPatternCupboard::btnAddClick()
{
    // A new pattern is taken from the cupboard at hand, so without one the button does nothing.
    if (!FCupboard) return;
    FPatterns.Add(FCupboard, TranslateText(QStringLiteral("Новый шаблон")), CollectOptions());
    Refresh();
}

void TFormPatternCupboard::btnDelClick()
{
    if (FCurrent) FPatterns.Remove(FCurrent);
    // FCurrent must not outlive the removed pattern. The selection is cleared too, because Refresh
    // restores it by row and would otherwise select whichever pattern moved up into the gap.
    FCurrent = nullptr;
    ListPatterns->clearSelection();
    Refresh();
}

void TFormPatternCupboard::cbGabaritsClick()
{
    if (!FCurrent) return;
    // The nested boxes are updated before storing, since CollectOptions skips disabled ones.
    // Unticking the sizes thus also takes sections and fronts out of the stored options, though
    // their ticks remain.
    EnableNested();
    if (!FAddMode) StoreApplyOptions();
}

void TFormPatternCupboard::cbSectionsClick()
{
    if (!FCurrent) return;
    EnableFronts();
    if (!FAddMode) StoreApplyOptions();
}

void TFormPatternCupboard::cbArrangeClick()
{
    // No test for a current pattern is needed here, as StoreApplyOptions makes it.
    if (!FAddMode) StoreApplyOptions();
}

void TFormPatternCupboard::cbMaterialClick() { cbArrangeClick(); }

void TFormPatternCupboard::cbFrontsClick() { cbArrangeClick(); }

void TFormPatternCupboard::cbNameClick() { cbArrangeClick(); }

void TFormPatternCupboard::SetAddMode(bool add)
{
    FAddMode = add;
    Refresh();
}

std::array<std::pair<QCheckBox *, uint32_t>, 7> TFormPatternCupboard::Boxes() const
{
    // The one table that ties boxes to option bits. CollectOptions reads it to build a mask and
    // Refresh to spread a mask over the boxes, so a new option needs an entry here and a larger
    // array size.
    return {{{cbName, TPatternCupboard::Names},
             {cbArrange, TPatternCupboard::Arrange},
             {cbMaterial, TPatternCupboard::Materials},
             {cbImport, TPatternCupboard::Import},
             {cbGabarits, TPatternCupboard::Sizes},
             {cbSections, TPatternCupboard::Sections},
             {cbFronts, TPatternCupboard::Fronts}}};
}

uint32_t TFormPatternCupboard::CollectOptions() const
{
    uint32_t options = 0;
    for (const auto &[box, bits] : Boxes())
        if (box->isChecked() && box->isEnabled()) options |= bits;
    return options;
}

void TFormPatternCupboard::StoreApplyOptions()
{
    if (FCurrent) FCurrent->FApplyOptions = CollectOptions();
}

void TFormPatternCupboard::EnableNested()
{
    const uint32_t stored = FCurrent ? FCurrent->FStoredOptions : 0;
    // Sections can be applied only together with the sizes, and only if the pattern has them
    // stored. Fronts depend on this box in turn, so they are worked out afterwards.
    cbSections->setEnabled(cbGabarits->isChecked() && TPatternCupboard::Holds(stored, TPatternCupboard::Sections));
    EnableFronts();
}

// The partitions box leaves itself as it is: only the fronts box follows it.
void TFormPatternCupboard::EnableFronts()
{
    const uint32_t stored = FCurrent ? FCurrent->FStoredOptions : 0;
    // The sizes box is tested as well, because a disabled sections box can still be ticked.
    cbFronts->setEnabled(cbSections->isChecked() && cbGabarits->isChecked() &&
                         TPatternCupboard::Holds(stored, TPatternCupboard::Fronts));
}

int TFormPatternCupboard::SelectedIndex() const
{
    const QList<QListWidgetItem *> selected = ListPatterns->selectedItems();
    return selected.isEmpty() ? -1 : ListPatterns->row(selected.front());
}

void TFormPatternCupboard::Refresh()
{
    FRefreshing = true;
    // The row is read before clear, which drops the selection.
    const int selected = SelectedIndex();
    ListPatterns->clear();
    for (std::size_t i = 0; i < FPatterns.FPatterns.size(); ++i) {
        // The number is the row index, so the first pattern is shown as 0.
        auto *item = new QListWidgetItem(TranslateText(QStringLiteral("шаблон №")) + QString::number(i), ListPatterns);
        const QImage preview = PreviewImage(FPatterns.FPatterns[i]->FPreview);
        if (preview.width() != 0) item->setIcon(QIcon(QPixmap::fromImage(preview)));
    }
    // The list may have become shorter since the row was read, so the row is checked against the
    // new count.
    if (selected >= 0 && selected < ListPatterns->count()) ListPatterns->item(selected)->setSelected(true);
    FRefreshing = false;
    // Looked up afresh each time, since the old pointer may belong to a pattern that is gone.
    // FPatterns owns the pattern; FCurrent only borrows it.
    FCurrent = selected >= 0 && static_cast<std::size_t>(selected) < FPatterns.FPatterns.size()
                   ? FPatterns.FPatterns[static_cast<std::size_t>(selected)].get()
                   : nullptr;
    const uint32_t stored = FCurrent ? FCurrent->FStoredOptions : 0, apply = FCurrent ? FCurrent->FApplyOptions : 0;
    btnDel->setEnabled(FCurrent && !FAddMode);
    if (FAddMode) {
        // All boxes are opened for a new pattern, but their ticks are left alone, so what the user
        // has chosen survives a refresh.
        for (const auto &entry : Boxes()) entry.first->setEnabled(true);
        btnAdd->setEnabled(true);
        btnApply->setEnabled(false);
    } else {
        btnAdd->setEnabled(false);
        btnApply->setEnabled(true);
        for (const auto &[box, bits] : Boxes()) {
            // What the pattern holds decides whether a box can be used, and what was last chosen
            // for applying decides whether it is ticked.
            box->setEnabled(TPatternCupboard::Holds(stored, bits));
            box->setChecked(TPatternCupboard::Holds(apply, bits));
        }
        // Comes after the loop because it reads the ticks just set. If sections are stored but
        // sizes are unticked, the loop enables the sections box and this call disables it again.
        EnableNested();
    }
    if (FCurrent) pbPreview->setPixmap(QPixmap::fromImage(PreviewImage(FCurrent->FPreview)));
    else pbPreview->clear();
}

void TFormPatternCupboard::ChooseSelected()
{
    // A double click in the list also gets here while adding, when nothing may be chosen.
    if (FAddMode) return;
    const int index = SelectedIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= FPatterns.FPatterns.size()) return;
    FPatterns.FChosen = FPatterns.FPatterns[static_cast<std::size_t>(index)].get();
    // Set before storing, because StoreApplyOptions writes through FCurrent. The options as they
    // stand on screen thus go with the chosen pattern.
    FCurrent = FPatterns.FChosen;
    StoreApplyOptions();
    accept();
}

bool TFormPatternCupboard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pbPreview && event->type() == QEvent::MouseButtonDblClick) {
        pbPreviewDblClick();
        // Returning true ends the handling of this event; all others go on to the base class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormPatternCupboard::pbPreviewDblClick()
{
    if (!FCurrent) return; // no pattern, no preview to replace
    const QString path = ChoosePicture ? ChoosePicture() : QString();
    // An empty path means the file dialog was cancelled, so there is no error to show.
    if (path.isEmpty()) return;
    QFile file;
    QImage picture;
    if (Paths::OpenRegularFile(file, path)) {
        QImageReader reader(&file);
        // The reader gives up on a picture that needs more memory than this. 8192 by 8192 pixels
        // at 4 bytes each take 256 MB, so read returns a null image, and the user gets the same
        // message as for a file that won't open.
        reader.setAllocationLimit(PictureAllocationLimitMb);
        picture = reader.read();
    }
    if (picture.isNull()) {
        if (ShowError) ShowError(TranslateText(QStringLiteral("Не удалось прочитать картинки:")) + QLatin1Char('\n') + path);
        return;
    }
    // Stretched over the whole preview, whose size stays.
    QImage preview = PreviewImage(FCurrent->FPreview);
    // The old preview serves as the canvas and sets the size. If there is none that can be read, a
    // blank one of 80 by 80 takes its place.
    if (preview.isNull()) preview = PreviewImage(TPatternCupboard::BlankBitmap(80, 80));
    // QPainter can't draw on images with a colour table, which a BMP may decode to, so the canvas
    // is made true colour first.
    preview = preview.convertToFormat(QImage::Format_RGB888);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&preview);
        painter.drawImage(preview.rect(), picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The bytes are replaced only after a successful save, so a failure keeps the old preview.
    // Refresh then redraws both the list icon and the large picture from them.
    if (preview.save(&buffer, "BMP")) FCurrent->FPreview = bytes;
    Refresh();
}
