/*
 * Builds and runs the setups dialog, which edits two stores: the shared TextureIndex for the
 * folders, and FData for the headers, logo and VAT. ReadSetups loads both from the setups file,
 * showing the dialog rescans the textures and fills the controls through Refresh, and Button1Click
 * checks the VAT, gathers the controls and writes the file. Folder changes reach the index at
 * once, while the logo and the VAT stay in the controls until Button1Click. The header edits serve
 * one document kind at a time, FDocKind, so they have to be stored before it changes.
 */
#include "startup/ui/Setups.h"

#include "controls/ui/MessageBox.h"
#include "framework/NumberFormat.h"
#include "framework/Paths.h"
#include "startup/PictureScaling.h"
#include "startup/TextureIndex.h"
#include "startup/Translation.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

TFSetups *FSetups = nullptr;

namespace {
// The order must match the index of THeadersForReport::Field, since the constructor pairs label i
// with edit i and hides 1 to 3 by number.
QStringList HeaderLabels()
{
    return {NkText("Заголовок документа"), NkText("Фамилия заказчика"), NkText("Запущен в работу"),
            NkText("Дата сдачи заказа"),   NkText("Подпись 1"),         NkText("Подпись 2")};
}
// The position is the document kind, the same index as in KindButtons and FData.Headers.
QStringList KindCaptions()
{
    return {NkText("Основная проекция"), NkText("Вид спереди"), NkText("Список материала"), NkText("Калькуляция")};
}
}

TFSetups::TFSetups(QWidget *parent) : TNkForm(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FSetups"));
    setWindowTitle(NkText("Установки"));
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);

    // Page "Каталоги": the texture folders.
    auto *folders = new QWidget(PageControl);
    auto *fl = new QGridLayout(folders);
    fl->addWidget(new QLabel(NkText("Установка каталогов для поиска текстур"), folders), 0, 0, 1, 2);
    FolderTree = new QTreeView(folders);
    FFolderModel = new QFileSystemModel(this);
    // Folders only. The model reads nothing from the disk until showEvent sets its root path.
    FFolderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    FolderTree->setModel(FFolderModel);
    // Columns 1 to 3 of the file system model are size, type and date; only the name stays.
    for (int c = 1; c < 4; ++c) FolderTree->hideColumn(c);
    FolderTree->header()->hide();
    fl->addWidget(FolderTree, 1, 0, 3, 1);
    auto *add = new QPushButton(NkText("Добавить"), folders);
    auto *remove = new QPushButton(NkText("Удалить"), folders);
    connect(add, &QPushButton::clicked, this, &TFSetups::Button2Click);
    connect(remove, &QPushButton::clicked, this, &TFSetups::Button3Click);
    fl->addWidget(add, 1, 1);
    fl->addWidget(remove, 2, 1);
    FolderList = new QListWidget(folders);
    fl->addWidget(FolderList, 4, 0, 1, 2);
    // "Каталоги" names the catalogues in the main menu and the texture folders here, which other
    // languages call otherwise: the tab is looked up by what it holds.
    const QString foldersName = NkText("Каталоги текстур");
    const QString foldersTab = TranslateText(foldersName);
    // An unchanged text means that no translation was found, and the tab then gets the shorter
    // Russian name.
    PageControl->addTab(folders, foldersTab == foldersName ? NkText("Каталоги") : foldersTab);

    // Page "Заголовки": header texts per document kind.
    auto *headers = new QWidget(PageControl);
    auto *hl = new QVBoxLayout(headers);
    auto *kinds = new QGroupBox(NkText("Вид документа"), headers);
    auto *kl = new QVBoxLayout(kinds);
    for (int k = 0; k < TSetupsData::KindCount; ++k) {
        KindButtons[k] = new QRadioButton(KindCaptions().at(k), kinds);
        // clicked comes from the user only, so a setChecked in code does not run DocKindClick.
        connect(KindButtons[k], &QRadioButton::clicked, this, &TFSetups::DocKindClick);
        kl->addWidget(KindButtons[k]);
    }
    KindButtons[1]->hide();   // the front view has no document of its own
    KindButtons[0]->setChecked(true);
    hl->addWidget(kinds);
    auto *edits = new QGridLayout;
    for (int i = 0; i < THeadersForReport::FieldCount; ++i) {
        auto *label = new QLabel(HeaderLabels().at(i), headers);
        HeaderEdits[i] = new QLineEdit(headers);
        edits->addWidget(label, i, 0);
        edits->addWidget(HeaderEdits[i], i, 1);
        // The hidden edits still exist and take part in StoreHeaders and ShowHeaders, so their
        // values survive a change of kind and a save.
        if (i >= 1 && i <= 3) {   // customer, start and delivery come from the order
            label->hide();
            HeaderEdits[i]->hide();
        }
    }
    hl->addLayout(edits);
    hl->addStretch();
    PageControl->addTab(headers, NkText("Заголовки"));

    // Page "Логотип": the logo picture and the VAT.
    auto *logo = new QWidget(PageControl);
    auto *ll = new QGridLayout(logo);
    auto *load = new QPushButton(NkText("Загрузить картинку >>"), logo);
    connect(load, &QPushButton::clicked, this, &TFSetups::Button4Click);
    ll->addWidget(load, 0, 0);
    LogoPicture = new QLabel(logo);
    LogoPicture->setFixedSize(160, 100);
    // The picture is stretched to the label's 160 x 100 whatever its proportions.
    LogoPicture->setScaledContents(true);
    LogoPicture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ll->addWidget(LogoPicture, 0, 1, 2, 1);
    ll->addWidget(new QLabel(NkText("Имя файла"), logo), 2, 0);
    LogoEdit = new QLineEdit(logo);
    LogoEdit->setReadOnly(true);
    ll->addWidget(LogoEdit, 2, 1);
    auto *vat = new QGroupBox(NkText("НДС"), logo);
    auto *vl = new QHBoxLayout(vat);
    VatEdit = new QLineEdit(vat);
    vl->addWidget(VatEdit);
    vl->addWidget(new QLabel(QStringLiteral("%"), vat));
    ll->addWidget(vat, 3, 0, 1, 2);
    ll->setRowStretch(4, 1);
    PageControl->addTab(logo, NkText("Логотип"));

    auto *close = new QPushButton(NkText("Закрыть"), this);
    connect(close, &QPushButton::clicked, this, &TFSetups::Button1Click);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    // Has to stay last: widgets made after it would miss the translation pass.
    FinishCreate();
}

QString TFSetups::FindTexturePath(const QString &name) const { return TextureIndex().FindTexturePath(name); }
void TFSetups::SetTexturePath(const QString &path, const QString &name) { TextureIndex().SetTexturePath(path, name); }
QString TFSetups::GetTextureFolder() { return TTextureIndex::TextureFolder(); }
// The leading :: is needed here and in ConvertBlanks: inside the class the plain name means the
// member, which would call itself without end.
bool TFSetups::LoadPicture(const QString &path, QImage &picture) { return ::LoadPicture(path, picture); }
QString TFSetups::ConvertBlanks(const QString &text, int direction) { return ::ConvertBlanks(text, direction); }
QString TFSetups::SetupsPath() { return Paths::Join(QStringLiteral("\\setups.ini")); }

void TFSetups::ScanTextures()
{
    // The index does the scan and calls back with a folder it could not read. The folder is made
    // absolute so that the user sees the full path.
    TextureIndex().ScanTextures([this](const QString &folder) {
        ShowMessage(this, QMessageBox::Warning, TranslateText("Ошибка"),
                    TranslateText("Программе не удалось получить доступ к папке с текстурами, возможно программа "
                                  "запущена без прав администратора.") +
                        QStringLiteral("\n") + TTextureIndex::AbsoluteFolder(folder));
    });
}

// When the file cannot be read, the index keeps the extra folders it has.
void TFSetups::ReadSetups()
{
    if (!FData.Read(SetupsPath())) return;
    // Folders of the texture tree come from the scan; the others are the user's own additions.
    QStringList extra;
    // The second test ends in a backslash so that only real subfolders match: "\Textures\Wood" is
    // dropped, while "\TexturesOld" and "D:\Wood" are kept as extras.
    for (const QString &f : FData.TextureFolders)
        if (f.compare(QStringLiteral("\\Textures"), Qt::CaseInsensitive) != 0 &&
            !f.startsWith(QStringLiteral("\\Textures\\"), Qt::CaseInsensitive))
            extra << f;
    TextureIndex().SetExtraFolders(extra);
}

// The scan comes first because FillFolderList shows the folders the index holds after it.
void TFSetups::Refresh()
{
    ScanTextures();
    ShowLogo();
    ShowHeaders();
    FillFolderList();
}

void TFSetups::showEvent(QShowEvent *event)
{
    TNkForm::showEvent(event);
    // The kind goes back to 0 together with its button, before Refresh, because ShowHeaders reads
    // FDocKind. Checking the button in code does not store the old edits over kind 0.
    FDocKind = 0;
    KindButtons[0]->setChecked(true);
    FFolderModel->setRootPath(QDir::rootPath());
    FolderTree->setCurrentIndex(FFolderModel->index(Paths::ProgramFolder()));
    Refresh();
}

void TFSetups::ShowLogo()
{
    LogoEdit->setText(FData.LogoFile);
    VatEdit->setText(NumberFormat::FloatToStr(FData.Vat));
    QImage picture;
    // The stored logo path is relative, as Button4Click wrote it, and is made absolute for
    // loading. With no logo or an unreadable one the label is emptied, so no earlier picture
    // remains.
    if (!FData.LogoFile.isEmpty() && ::LoadPicture(TTextureIndex::AbsoluteFolder(FData.LogoFile), picture))
        LogoPicture->setPixmap(QPixmap::fromImage(picture));
    else
        LogoPicture->clear();
}

// Copies the edits into the kind named by FDocKind, so it must run while that still names the kind
// on the screen.
void TFSetups::StoreHeaders()
{
    for (int i = 0; i < THeadersForReport::FieldCount; ++i) FData.Headers[FDocKind].Field(i) = HeaderEdits[i]->text();
}

void TFSetups::ShowHeaders()
{
    for (int i = 0; i < THeadersForReport::FieldCount; ++i) HeaderEdits[i]->setText(FData.Headers[FDocKind].Field(i));
}

// Rebuilt from the index after each change, so that a row in the list stays the folder's number in
// the index, which Button3Click relies on.
void TFSetups::FillFolderList()
{
    FolderList->clear();
    FolderList->addItems(TextureIndex().TextureFolders());
}

void TFSetups::DocKindClick()
{
    for (int k = 0; k < TSetupsData::KindCount; ++k)
        if (KindButtons[k]->isChecked()) {
            // The order matters: the edits are saved under the old kind, then the kind changes,
            // then its texts are shown. Changing FDocKind first would write one kind's headers
            // over another's.
            StoreHeaders();
            FDocKind = k;
            ShowHeaders();
        }
}

void TFSetups::Button2Click()
{
    const QString path = FFolderModel->filePath(FolderTree->currentIndex());
    // With no folder selected in the tree the model gives an empty path.
    if (path.isEmpty()) return;
    TextureIndex().AddFolder(path);
    FillFolderList();
}

void TFSetups::Button3Click()
{
    const int row = FolderList->currentRow();
    // currentRow is -1 when nothing is selected.
    if (row < 0) return;
    TextureIndex().RemoveFolder(row);
    FillFolderList();
}

void TFSetups::Button4Click()
{
    const QString file = QFileDialog::getOpenFileName(this, TranslateText("Загрузка картинки"), Paths::ProgramFolder(),
                                                      TranslateText("Файлы *.bmp") + QStringLiteral(" (*.bmp)"));
    if (file.isEmpty()) return;
    QImage picture;
    if (::LoadPicture(file, picture)) LogoPicture->setPixmap(QPixmap::fromImage(picture));
    // Only the controls change here; FData takes the file name in Button1Click.
    LogoEdit->setText(TTextureIndex::RelativeFolder(file));
}

void TFSetups::Button1Click()
{
    double vat = 0;
    const QString vatText = VatEdit->text().trimmed();
    // An empty field means a VAT of 0. A text that is no number stops here, before anything is
    // stored, and the dialog stays open with the focus on the field.
    if (!vatText.isEmpty() && !NumberFormat::TryParseFloat(vatText, vat)) {
        ShowMessage(this, QMessageBox::Warning, TranslateText("Ошибка"), TranslateText("Значение НДС должно быть числом"));
        VatEdit->setFocus();
        return;
    }
    FData.LogoFile = LogoEdit->text();
    FData.Vat = vat;
    StoreHeaders();
    // The list in FData is only a copy for the file; the index holds the current folders.
    FData.TextureFolders = TextureIndex().TextureFolders();
    // A failed write is reported, but the dialog still closes and the new values stay in FData.
    if (!FData.Write(SetupsPath()))
        ShowMessage(this, QMessageBox::Question, TranslateText("Ошибка"), TranslateText("Отсутствует файл установок !"));
    // Runs after Write and changes the headers of every kind in memory, not in the file just
    // written.
    for (THeadersForReport &h : FData.Headers)
        for (int i = 0; i < THeadersForReport::FieldCount; ++i) h.Field(i) = ::ConvertBlanks(h.Field(i), 2);
    accept();
}
