/*
 * Builds the entry forms for the order, the showroom and the logo, and moves their values between
 * widgets and storage. The order frame keeps no copy of its own: Info() collects a TOrderInfo from
 * the widgets and SetInfo() spreads one over them, and reading, writing and clearing all pass
 * through these two. The showroom form and the logo dialog work on the settings file whose path
 * they are given. The showroom form stores its texts only on its Ok button, while the logo dialog
 * stores a picture as soon as it is chosen.
 */
#include "mainwindow/ui/OrderDialogs.h"

#include "controls/ui/MessageBox.h"
#include "framework/IniFile.h"
#include "framework/Translate.h"
#include "startup/Translation.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using Project::TOrderInfo;

TSalonInfoFrm::TSalonInfoFrm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SalonInfoFrm"));
    auto *form = new QFormLayout(this);
    auto edit = [&](const char *name, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        // What the user types is data, not interface text, so the property keeps the translation
        // pass off it.
        e->setProperty(KeepTextsProperty, true);
        form->addRow(label, e);
        return e;
    };
    auto date = [&](const char *name, const QString &label) {
        // A date editor has no empty state, so a fresh frame already reports today for both dates.
        auto *d = new QDateEdit(QDate::currentDate(), this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        form->addRow(label, d);
        return d;
    };
    OrderNum = edit("OrderNum", NkText("Номер заказа:"));
    OrderName = edit("OrderName", NkText("Наименование заказа:"));
    CustomerName = edit("CustomerName", NkText("ФИО Заказчика:"));
    OrderAdres = edit("OrderAdres", NkText("Адрес:"));
    DateMade = date("DateMade", NkText("Дата изготовления:"));
    OrderDate = date("OrderDate", NkText("Заказ принят:"));
    // The additional block is hidden; its values are still written and read.
    static const char *const names[11] = {"edtMaterial", "edtEdge",  "edtFront",  "edtStoleshnica",
                                          "edtRuchki",   "edtPetli", "edtOpora",  "edtNaprav",
                                          "edtSteklo",   "edtPredoplata", "edtOformil"};
    // One index serves names, Additional and the Additional texts of TOrderInfo, so all three must
    // keep the same length and order. The edits are in no layout; the frame owns them as their
    // parent.
    for (size_t i = 0; i < Additional.size(); ++i) {
        Additional[i] = new QLineEdit(this);
        Additional[i]->setObjectName(QString::fromLatin1(names[i]));
        Additional[i]->hide();
    }
}

// Collected anew on each call, so GetSize() and Write() agree only if no text changes between
// them.
TOrderInfo TSalonInfoFrm::Info() const
{
    TOrderInfo info;
    info.OrderNum = OrderNum->text();
    info.OrderName = OrderName->text();
    info.CustomerName = CustomerName->text();
    info.OrderAdres = OrderAdres->text();
    info.DateMade = DateMade->date();
    info.OrderDate = OrderDate->date();
    for (size_t i = 0; i < Additional.size(); ++i) info.Additional[i] = Additional[i]->text();
    return info;
}

void TSalonInfoFrm::SetInfo(const TOrderInfo &info)
{
    OrderNum->setText(info.OrderNum);
    OrderName->setText(info.OrderName);
    CustomerName->setText(info.CustomerName);
    OrderAdres->setText(info.OrderAdres);
    // An invalid date is skipped and the editor goes on showing the date it had.
    if (info.DateMade.isValid()) DateMade->setDate(info.DateMade);
    if (info.OrderDate.isValid()) OrderDate->setDate(info.OrderDate);
    for (size_t i = 0; i < Additional.size(); ++i) Additional[i]->setText(info.Additional[i]);
}

void TSalonInfoFrm::Read(InfoFurniture::TMemoryCursor &cursor)
{
    // The record starts from the widgets' values because SetInfo() writes every text back: from an
    // empty record, the fields an older payload lacks would be blanked.
    TOrderInfo info = Info();
    info.Read(cursor);
    SetInfo(info);
}

void TSalonInfoFrm::Clear()
{
    TOrderInfo info;
    info.Clear();
    SetInfo(info);
}

// Neither button copies or restores anything, they only set the dialog's result. A caller that
// must tell them apart checks that result and takes the values from SalonInfoFrm1.
TSalonInfoDlg::TSalonInfoDlg(QWidget *parent) : TNkForm(parent)
{
    setObjectName(QStringLiteral("SalonInfoDlg"));
    setWindowTitle(NkText("Информация о заказе"));
    auto *layout = new QVBoxLayout(this);
    SalonInfoFrm1 = new TSalonInfoFrm(this);
    layout->addWidget(SalonInfoFrm1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(NkText("Ок"), QDialogButtonBox::AcceptRole);
    buttons->addButton(NkText("Закрыть"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    FinishCreate();
}

TAddressInfoForm::TAddressInfoForm(const QString &settingsPath, QWidget *parent)
    : TNkForm(parent), FSettings(settingsPath)
{
    setObjectName(QStringLiteral("AddressInfoForm"));
    setWindowTitle(NkText("Информация о салоне"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto edit = [&](const char *name, const QString &label) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setProperty(KeepTextsProperty, true);
        form->addRow(label, e);
        connect(e, &QLineEdit::textChanged, this, &TAddressInfoForm::CityChange);
        return e;
    };
    City = edit("City", NkText("Город:"));
    SalonName = edit("SalonName", NkText("Наименование салона:"));
    Address = edit("Address", NkText("Адрес:"));
    Telephone = edit("Telephone", NkText("Телефон:"));
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    OkBtn = buttons->addButton(NkText("Ок"), QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(NkText("Закрыть"), QDialogButtonBox::RejectRole);
    // Ok goes to OkBtnClick() rather than to accept(), so the texts are stored before the dialog
    // closes.
    connect(OkBtn, &QPushButton::clicked, this, &TAddressInfoForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Must follow the creation of OkBtn: filling the edits emits textChanged, and CityChange()
    // then uses the button.
    ReadSettings();
    FinishCreate();
}

void TAddressInfoForm::ReadSettings()
{
    const TIniFile ini(FSettings);
    const QString info = QStringLiteral("Info");
    // The present text serves as the default, so a missing key leaves the edit as it is. A city
    // typed and then dismissed with the close button is replaced by the stored one at the next
    // show, but stays if no city was ever stored.
    City->setText(ini.ReadString(info, QStringLiteral("City"), City->text()));
    SalonName->setText(ini.ReadString(info, QStringLiteral("Name"), SalonName->text()));
    Address->setText(ini.ReadString(info, QStringLiteral("Address"), Address->text()));
    Telephone->setText(ini.ReadString(info, QStringLiteral("Telephone"), Telephone->text()));
}

void TAddressInfoForm::showEvent(QShowEvent *event)
{
    ReadSettings();
    // Setting an unchanged text emits no textChanged. With four empty edits and nothing stored,
    // only this call disables Ok.
    CityChange();
    TNkForm::showEvent(event);
}

void TAddressInfoForm::CityChange()
{
    OkBtn->setEnabled(!City->text().isEmpty() && !SalonName->text().isEmpty() && !Address->text().isEmpty() &&
                      !Telephone->text().isEmpty());
}

void TAddressInfoForm::OkBtnClick()
{
    TIniFile ini(FSettings);
    const QString info = QStringLiteral("Info");
    ini.BeginUpdate();
    ini.WriteString(info, QStringLiteral("City"), City->text());
    // The showroom's name is kept under the key "Name", not "SalonName"; ReadSettings() relies on
    // the same keys.
    ini.WriteString(info, QStringLiteral("Name"), SalonName->text());
    ini.WriteString(info, QStringLiteral("Telephone"), Telephone->text());
    ini.WriteString(info, QStringLiteral("Address"), Address->text());
    ini.EndUpdate();
    accept();
}

TLogoDlg::TLogoDlg(const QString &settingsPath, const QString &reportsFolder, QWidget *parent)
    : TNkForm(parent), FSettings(settingsPath), FReports(reportsFolder)
{
    setObjectName(QStringLiteral("LogoDlg"));
    setWindowTitle(NkText("Логотип"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(NkText("Логотип (196х37 pix)"), this));
    LogoImage = new QLabel(this);
    LogoImage->setFixedSize(196, 37);
    // The picture is stretched to the label without keeping its proportions: a square one appears
    // about five times as wide as high. The stored file is not scaled.
    LogoImage->setScaledContents(true);
    LogoImage->setFrameShape(QFrame::Box);
    layout->addWidget(LogoImage);
    auto *load = new QPushButton(NkText("Загрузить логотип"), this);
    auto *close = new QPushButton(NkText("Закрыть"), this);
    layout->addWidget(load);
    layout->addWidget(close);
    // Closing accepts, since TakeLogo() has already stored the choice and nothing is left to
    // confirm.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(load, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(
            this, QString(), QString(),
            QStringLiteral("Windows bitmap(*.bmp);;JPEG image (*.jpg);;All files (*)"));
        if (!chosen.isEmpty()) TakeLogo(chosen);
    });
    const QString logo = TIniFile(FSettings).ReadString(QStringLiteral("Reports"), QStringLiteral("Logo"), QString());
    if (!logo.isEmpty() && QFile::exists(FReports + QLatin1Char('/') + logo))
        LogoImage->setPixmap(QPixmap(FReports + QLatin1Char('/') + logo));
    FinishCreate();
}

bool TLogoDlg::TakeLogo(const QString &chosen)
{
    TIniFile ini(FSettings);
    const QString previous = ini.ReadString(QStringLiteral("Reports"), QStringLiteral("Logo"), QString());
    const QString fileName = QFileInfo(chosen).fileName();
    const QString target = FReports + QLatin1Char('/') + fileName;
    // canonicalFilePath() is empty for a file that does not exist, so two missing files would
    // compare as equal; the check that the target exists rules this out.
    const bool sameFile = QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath() &&
                          QFile::exists(target);
    // Picking the stored logo itself must not delete it before it is copied.
    if (!sameFile && !previous.isEmpty()) QFile::remove(FReports + QLatin1Char('/') + previous);
    if (QFile::exists(chosen)) {
        QPixmap picture(chosen);
        if (!picture.isNull()) LogoImage->setPixmap(picture);
        if (!sameFile) {
            // QFile::copy() does not overwrite, so a file already bearing this name has to go
            // first.
            QFile::remove(target);
            // The reports folder may not exist yet; a logo that is not copied is gone after a
            // restart, so the user hears of it.
            if (!QDir().mkpath(FReports) || !QFile::copy(chosen, target)) {
                ShowMessage(this, QMessageBox::Warning, TranslateText(QStringLiteral("Ошибка")),
                            TranslateText(QStringLiteral("Не удалось сохранить логотип в папке отчетов.")));
                return false;
            }
        }
    }
    // Only the bare file name is stored; the constructor joins it to the reports folder again.
    ini.WriteString(QStringLiteral("Reports"), QStringLiteral("Logo"), fileName);
    return true;
}
