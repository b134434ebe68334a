/*
 * Finds top-level objects of a scene by category and by part of their name, and keeps the recent
 * filter texts in the ini file. ListObjectsByName joins the tests: service names and excluded
 * meshes drop out first, then the name filter applies, then the checked categories. The history is
 * independent of the list and is stored newest first.
 */
#include "regimes/SelectByName.h"

#include "framework/IniFile.h"
#include "infotree/InfoNode.h"
#include "scene/EngineLink.h"
#include "scene/FurnitureAbout.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

namespace Regime {

namespace {
const QString HistorySection = QStringLiteral("HistorySelectByName");
QString HistoryKey(int n) { return QStringLiteral("Item") + QString::number(n); }

// The engine's two exclusion flags of a scene mesh's creation flags.
constexpr uint32_t ExcludedMeshFlags = 0xC000;

bool Excluded(CFurnitureNode *node)
{
    // Only child nodes are tested for a mesh, and either of the two flags is enough to exclude
    // one.
    if (!node->IsChild())
        return false;
    CFurnitureBrush *data = node->GetData();
    return data && data->m_pMesh && (data->m_pMesh->InsertFlags() & ExcludedMeshFlags);
}
}

const std::vector<TNameCategory> &NameCategories()
{
    // Parent numbers and the caller's check marks are positions in this list, so a reordering has
    // to change both. A parent does not include its children: type 4 matches only the fourth
    // entry, not the third.
    static const std::vector<TNameCategory> categories = {
        {"Мебель", -1, [](const PRODUCTDESCRIPTION &p) { return !p.article.isEmpty() && p.catalogueType == 0; }},
        {"Предметы интерьера", -1, [](const PRODUCTDESCRIPTION &p) { return p.article.isEmpty() && p.catalogueType == 0; }},
        {"Объекты для вставки", -1, [](const PRODUCTDESCRIPTION &p) { return p.catalogueType == 5 || p.catalogueType == 6; }},
        {"Длинномеры", 2, [](const PRODUCTDESCRIPTION &p) { return p.catalogueType == 4; }},
        {"Венцы", 2, [](const PRODUCTDESCRIPTION &p) { return p.catalogueType == 7; }},
    };
    return categories;
}

bool PassesName(const QString &name, const QString &filter)
{
    return filter.isEmpty() || name.toUpper().contains(filter.toUpper());
}

std::vector<TNameListItem> ListObjectsByName(CFurnitureTree &tree, const QString &filter, const std::vector<bool> &checked)
{
    std::vector<TNameListItem> items;
    const auto &categories = NameCategories();
    for (int i = 0; i < tree.Count(); ++i) {
        CFurnitureNode *node = tree.GetNodeAt(i);
        if (!node || !node->HasAbout())
            continue;
        // A node the information tree has not taken up yet is listed by its product name.
        TInfoFurnitureNode *info = GetInfoNode(node);
        const PRODUCTDESCRIPTION &product = node->GetAbout()->m_Product;
        const QString &name = product.name;
        if (name.startsWith(QLatin1Char('\r')) || name.startsWith(QLatin1Char('\n')) || Excluded(node))
            continue;
        // The filter looks at the information node's name when there is one, whereas the listed
        // text below uses the product name, so the two can differ.
        if (!PassesName(info ? info->GetName() : name, filter))
            continue;
        bool passes = false;
        // A category beyond the end of `checked` counts as unchecked; an empty vector lists
        // nothing.
        for (size_t c = 0; c < categories.size() && !passes; ++c)
            passes = c < checked.size() && checked[c] && categories[c].Matches && categories[c].Matches(product);
        if (passes)
            items.push_back({product.article + QLatin1Char(' ') + name, node->GetKey(), tree.IsSelected(node)});
    }
    return items;
}

QStringList LoadNameHistory(const TIniFile &ini)
{
    QStringList out;
    for (int n = 0; n < NameHistorySize; ++n) {
        const QString text = ini.ReadString(HistorySection, HistoryKey(n), QString());
        // Empty entries are skipped, so the position in the result need not match the key number.
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

bool PushNameHistory(TIniFile &ini, const QString &text)
{
    ini.BeginUpdate();
    // Runs from the oldest entry down, Item8 to Item9 first and Item0 to Item1 last. In the other
    // direction Item0 would be copied into every key. A text already in the history is not
    // removed, so it can appear twice.
    for (int n = NameHistorySize - 2; n >= 0; --n)
        ini.WriteString(HistorySection, HistoryKey(n + 1), ini.ReadString(HistorySection, HistoryKey(n), QString()));
    ini.WriteString(HistorySection, HistoryKey(0), text);
    return ini.EndUpdate();
}

}
