#pragma once
// Selection by name, the headless part: the object categories, the name filter, the list of
// top-level objects that pass both, and the history of confirmed filter texts in settings.ini
// (section "HistorySelectByName", keys "Item0", the newest, to "Item9").
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CFurnitureTree;
class TIniFile;
struct PRODUCTDESCRIPTION;

namespace Regime {

struct TNameCategory {
    const char *Caption; // untranslated
    int Parent;          // index of the parent category, -1 for a root
    std::function<bool(const PRODUCTDESCRIPTION &)> Matches; // none matches nothing
};
// "Мебель", "Предметы интерьера", "Объекты для вставки" with "Длинномеры" and "Венцы" below it.
const std::vector<TNameCategory> &NameCategories();

// Empty filter: every name; else the name contains the filter, letter case ignored.
bool PassesName(const QString &name, const QString &filter);

struct TNameListItem {
    QString Text;         // article, a blank, name
    int32_t Key = 0;      // the node's key
    bool Selected = false; // selected in the scene
};
// The top-level objects (those without an information node yet by their product name) that
// are not service objects (name after a
// line feed or carriage return), not excluded meshes, pass the name filter and match a checked
// category (`checked` per category in the order of NameCategories()).
std::vector<TNameListItem> ListObjectsByName(CFurnitureTree &tree, const QString &filter, const std::vector<bool> &checked);

inline constexpr int NameHistorySize = 10;
QStringList LoadNameHistory(const TIniFile &ini);
// Shifts the entries one key down (the tenth is lost) and writes `text` as "Item0".
bool PushNameHistory(TIniFile &ini, const QString &text);

}
