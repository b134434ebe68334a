#pragma once
// The price list of a catalogue folder: the showroom's header from settings.ini and every item
// below the folder with its article and price, grouped by subfolder. The list is laid out as
// HTML, so the same text is shown and printed.
#include <QString>
#include <functional>
#include <vector>

namespace Catalogue {

class TAFolderBase;
class TDBATableBase;

struct TPriceListSalon {
    QString Salon;    // "City, Name, Address, Тел:Telephone"
    QString LogoPath; // may name no file
    QString Product;  // program name and version
};

struct TPriceLine {
    QString Folder;  // the subfolder path below the listed folder ("" for its own items)
    QString Name;
    QString Article;
    double Price = 0;
    bool HasPrice = false; // the item table has a "Price" or "Cost" column
};

// [Info] Telephone, Address, Name, City and [Reports] Logo of that settings file.
TPriceListSalon ReadPriceListSalon(const QString &iniFile, const QString &programFolder, const QString &product);
// The folder's items, then each subfolder's (depth first, by priority), with paths joined by " / ".
std::vector<TPriceLine> CollectPriceLines(TDBATableBase *folders, TDBATableBase *items, TAFolderBase *folder);
QString PriceListHtml(const TPriceListSalon &salon, const QString &title, const std::vector<TPriceLine> &lines);

// The price-list service: available once a viewer is registered (the catalogue's window does).
using TPriceListViewer = std::function<void(const TPriceListSalon &, const QString &title, const std::vector<TPriceLine> &)>;
void SetPriceListViewer(TPriceListViewer viewer);
bool IsPriceListAvailable();
void InitPriceList(const TPriceListSalon &salon);
// Shows the price list of the folder row of that key; nothing for a key the table lacks.
void ShowPriceList(TDBATableBase *folders, TDBATableBase *items, int32_t key);

}
