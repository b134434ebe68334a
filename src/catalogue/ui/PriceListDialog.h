#pragma once
// The window of a folder's price list: the showroom's logo and header over the list, with
// printing.
#include "catalogue/PriceList.h"

#include <QDialog>

class QTextBrowser;

namespace Catalogue {

class TPriceListDialog : public QDialog {
    Q_OBJECT
public:
    TPriceListDialog(const TPriceListSalon &salon, const QString &title, const std::vector<TPriceLine> &lines,
                     QWidget *parent = nullptr);
    QTextBrowser *Text = nullptr;
    void PrintClick();
};

// Makes the price list available: each list opens in a modal window over `parent`.
void InstallPriceListDialog(QWidget *parent);

}
