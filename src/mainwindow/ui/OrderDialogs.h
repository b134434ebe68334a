#pragma once
// The order information frame and dialog, the showroom dialog and the logo dialog.
#include "project/OrderInfo.h"
#include "startup/ui/NkForm.h"

#include <QWidget>
#include <array>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The order information in edit controls: order number and name, customer, address, two dates
// and eleven further texts (kept hidden, still stored).
class TSalonInfoFrm : public QWidget {
    Q_OBJECT
public:
    explicit TSalonInfoFrm(QWidget *parent = nullptr);

    Project::TOrderInfo Info() const;
    void SetInfo(const Project::TOrderInfo &info);

    // The payload operations of the "SALONIN." chunk.
    uint32_t GetSize() const { return Info().GetSize(); }
    void Write(InfoFurniture::TMemoryCursor &cursor) const { Info().Write(cursor); }
    // Fields an older payload does not carry keep their values.
    void Read(InfoFurniture::TMemoryCursor &cursor);
    void Clear();

    QLineEdit *OrderNum, *OrderName, *CustomerName, *OrderAdres;
    QDateEdit *DateMade, *OrderDate;
    std::array<QLineEdit *, 11> Additional;
};

// "Информация о заказе": the frame with "Ок" and "Закрыть"; both keep what was typed.
class TSalonInfoDlg : public TNkForm {
    Q_OBJECT
public:
    explicit TSalonInfoDlg(QWidget *parent = nullptr);
    TSalonInfoFrm *SalonInfoFrm1;
};

// "Информация о салоне": city, name, address and telephone of settings.ini [Info].
class TAddressInfoForm : public TNkForm {
    Q_OBJECT
public:
    explicit TAddressInfoForm(const QString &settingsPath, QWidget *parent = nullptr);
    void ReadSettings();
    void CityChange();
    void OkBtnClick();

    QLineEdit *City, *SalonName, *Address, *Telephone;
    QPushButton *OkBtn, *CancelBtn;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString FSettings;
};

// "Логотип": the showroom's logo (196 × 37) in the Reports folder, named in settings.ini.
class TLogoDlg : public TNkForm {
    Q_OBJECT
public:
    TLogoDlg(const QString &settingsPath, const QString &reportsFolder, QWidget *parent = nullptr);
    // Takes a chosen picture: the previous logo file is replaced by a copy of it.
    // Copies the chosen picture into the reports folder (created when missing) and records its
    // name; false, after a message, when the copy fails.
    bool TakeLogo(const QString &chosen);

    QLabel *LogoImage;

private:
    QString FSettings, FReports;
};
