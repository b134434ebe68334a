/*
 * Builds a folder's price list in two stages: rows of the folder and item tables are flattened
 * into lines, and the lines are rendered as one HTML table. The walk emits a folder's own items
 * before descending, so lines of one folder stay together and the renderer can print a heading
 * whenever the path changes. ShowPriceList does only the collecting and hands the lines to the
 * registered viewer with the shared salon header, so both must be set beforehand; without a viewer
 * it does nothing.
 */
#include "catalogue/PriceList.h"

#include "catalogue/TableBase.h"
#include "framework/IniFile.h"
#include "framework/Translate.h"

#include <algorithm>

namespace Catalogue {

namespace {
struct TPriceListService {
    TPriceListViewer Viewer;
    TPriceListSalon Salon;
};
TPriceListService &Service()
{
    static TPriceListService service;
    return service;
}

// Children of a folder in one table, in the tree's order.
std::vector<TAFolderBase *> ChildrenOf(TDBATableBase *table, const TAFolderBase *folder)
{
    std::vector<TAFolderBase *> children;
    if (!table) return children;
    // Children point at the parent's Index, not its key. The folder itself is skipped because a
    // row that is its own parent would otherwise be listed below itself; rows marked deleted are
    // left out too.
    for (unsigned i = 0; i < table->Count(); ++i)
        if (TAFolderBase *r = table->AtBase(static_cast<int>(i)); r != folder && r->ParentIndex == folder->Index && !r->IsDelete)
            children.push_back(r);
    // The stable sort keeps table order among rows of equal Priority.
    std::stable_sort(children.begin(), children.end(), [](const TAFolderBase *a, const TAFolderBase *b) { return a->Priority < b->Priority; });
    return children;
}

void Collect(TDBATableBase *folders, TDBATableBase *items, TAFolderBase *folder, const QString &path,
             std::vector<TPriceLine> &lines, int depth)
{
    if (depth > 256) return; // a damaged parent chain never recurses without end
    for (TAFolderBase *item : ChildrenOf(items, folder)) {
        TPriceLine line;
        line.Folder = path;
        line.Name = item->GetName();
        // Values are read from the table's current record, so the row has to be found first; if it
        // is not, the line keeps its name with an empty article and no price.
        if (item->Find()) {
            TDataSet &record = *item->FTable;
            for (const char *column : {"Article", "Artikul"}) {
                if (const int article = record.FieldIndex(QLatin1String(column)); article >= 0) {
                    line.Article = record.Value(article).toString();
                    break;
                }
            }
            // The first column that exists wins: a table with both "Price" and "Cost" is listed by
            // "Price", even where that value is empty and reads 0.
            for (const char *column : {"Price", "Cost"}) {
                if (const int price = record.FieldIndex(QLatin1String(column)); price >= 0) {
                    line.Price = record.Value(price).toDouble();
                    line.HasPrice = true;
                    break;
                }
            }
        }
        lines.push_back(line);
    }
    if (items == folders) return; // one table of folders and items: the items were its children
    // The listed folder adds no path of its own: its subfolder A gives "A", and B inside A gives
    // "A / B".
    for (TAFolderBase *sub : ChildrenOf(folders, folder))
        Collect(folders, items, sub, path.isEmpty() ? sub->GetName() : path + QStringLiteral(" / ") + sub->GetName(), lines, depth + 1);
}
}

TPriceListSalon ReadPriceListSalon(const QString &iniFile, const QString &programFolder, const QString &product)
{
    const TIniFile ini(iniFile);
    auto info = [&](const char *key) { return ini.ReadString(QStringLiteral("Info"), QLatin1String(key), QString()); };
    TPriceListSalon salon;
    salon.Salon = info("City") + QStringLiteral(", ") + info("Name") + QStringLiteral(", ") + info("Address") +
                  TranslateText(", Тел:") + info("Telephone");
    salon.LogoPath = programFolder + QStringLiteral("/Reports/") + ini.ReadString(QStringLiteral("Reports"), QStringLiteral("Logo"), QString());
    salon.Product = product;
    return salon;
}

std::vector<TPriceLine> CollectPriceLines(TDBATableBase *folders, TDBATableBase *items, TAFolderBase *folder)
{
    std::vector<TPriceLine> lines;
    if (folder) Collect(folders, items, folder, QString(), lines, 0);
    return lines;
}

QString PriceListHtml(const TPriceListSalon &salon, const QString &title, const std::vector<TPriceLine> &lines)
{
    QString html = QStringLiteral("<html><body><p><b>") + salon.Salon.toHtmlEscaped() + QStringLiteral("</b><br/>") +
                   salon.Product.toHtmlEscaped() + QStringLiteral("</p><h2>") + TranslateText("Прайс лист").toHtmlEscaped() +
                   QStringLiteral(": ") + title.toHtmlEscaped() +
                   QStringLiteral("</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr><th>") +
                   TranslateText("Артикул").toHtmlEscaped() + QStringLiteral("</th><th>") + TranslateText("Наименование").toHtmlEscaped() +
                   QStringLiteral("</th><th>") + TranslateText("Цена").toHtmlEscaped() + QStringLiteral("</th></tr>");
    QString folder;
    for (const TPriceLine &line : lines) {
        // The listed folder's own items have an empty path and come first, so they stand directly
        // under the column titles without a heading row.
        if (line.Folder != folder && !line.Folder.isEmpty())
            html += QStringLiteral("<tr><td colspan=\"3\"><b>") + line.Folder.toHtmlEscaped() + QStringLiteral("</b></td></tr>");
        folder = line.Folder;
        // A missing price column leaves the cell blank, while a price of 0 prints "0.00".
        html += QStringLiteral("<tr><td>") + line.Article.toHtmlEscaped() + QStringLiteral("</td><td>") + line.Name.toHtmlEscaped() +
                QStringLiteral("</td><td align=\"right\">") + (line.HasPrice ? QString::number(line.Price, 'f', 2) : QString()) +
                QStringLiteral("</td></tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

void SetPriceListViewer(TPriceListViewer viewer) { Service().Viewer = std::move(viewer); }
bool IsPriceListAvailable() { return static_cast<bool>(Service().Viewer); }
void InitPriceList(const TPriceListSalon &salon) { Service().Salon = salon; }

void ShowPriceList(TDBATableBase *folders, TDBATableBase *items, int32_t key)
{
    TPriceListService &s = Service();
    if (!s.Viewer || !folders) return;
    TAFolderBase *folder = folders->FindByKeyBase(key);
    if (!folder) return;
    s.Viewer(s.Salon, folder->GetName(), CollectPriceLines(folders, items, folder));
}

}
