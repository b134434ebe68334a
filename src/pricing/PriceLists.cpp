#include "pricing/PriceLists.h"

#include "catalogue/Tables.h"
#include "framework/NumberFormat.h"
#include "pricing/Money.h"
#include "framework/Translate.h"
#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureAbout.h"
#include "scene/TCURProductChange.h"
#include "scene/HierarchyTree.h"

#include <algorithm>
#include <cmath>

namespace Pricing {

namespace {

// Whole millimetres, cut toward zero, as text; a size that is no finite number gives "0".
QString WholeMillimetres(long double size)
{
    if (!std::isfinite(size) || std::fabs(size) > 2e9L) return QStringLiteral("0");
    return QString::number(static_cast<long long>(std::trunc(size)));
}

// Price x rate in extended precision, kept as a double.
double Rated(long double price, double rate) { return static_cast<double>(price * static_cast<long double>(rate)); }

// The reciprocal of 4.2 taken in single precision: exactly 4.2 m gives 2 pieces.
constexpr double PieceFactor = 0.23809524890787256;

}

double TAttLine::Sum() const { return Count ? RoundMoney(*Count * Cost) : 0; }

void TPriceLists::Post(TObjectLine &line) { line.Summa = RoundMoney(line.Count * line.Cost); }
void TPriceLists::Post(TLongLine &line) { line.Summa = RoundMoney(line.Count * line.Cost); }

int32_t TPriceLists::AddProjectLine(CFurnitureNode *node, int32_t parentId, double rate, const TIsOpening &isOpening)
{
    if (!node) return -1;
    const PRODUCTDESCRIPTION &p = node->GetAbout()->m_Product;
    if (p.name.startsWith(QLatin1Char('\n')) || p.name.startsWith(QLatin1Char('\r'))) return -1;
    if (isOpening && isOpening(node)) return -1;
    if (p.article.isEmpty()) return -1;
    if (p.catalogueType != KindLongItem && p.catalogueType != KindCrownProfile) {
        const TLineKey key{p.article, p.colour, parentId};
        const auto hit = FObjectIndex.constFind(key);
        if (hit != FObjectIndex.constEnd()) {
            TObjectLine &line = Objects[*hit];
            ++line.Count;
            line.Nodes.push_back(node->ID());
            if (!FCollecting) Post(line);
            return line.Id;
        }
        FObjectIndex.insert(key, Objects.size());
        TObjectLine line;
        line.Article = p.article;
        line.Color = p.colour;
        line.Name = p.name;
        line.Count = 1;
        line.Cost = line.CollectedCost = Rated(p.price, rate);
        // The record's first size is the catalogue's width (the member named height).
        line.Width = WholeMillimetres(p.height);
        line.Height = WholeMillimetres(p.width);
        line.Depth = WholeMillimetres(p.depth);
        line.ParentID = parentId;
        line.Id = FNextId++;
        line.Nodes.push_back(node->ID());
        if (!FCollecting) Post(line);
        Objects.push_back(std::move(line));
        return Objects.back().Id;
    }
    // A long item's length is the record's first size (the member named height).
    const double metres = static_cast<double>(p.height) * 0.001;
    if (p.article == QLatin1String(PieceArticle))
        for (TLongLine &line : LongItems)
            if (line.Article == p.article && line.Color == p.colour) {
                line.Count += metres;
                line.Name = p.name;
                line.Nodes.push_back(node->ID());
                if (!FCollecting) Post(line);
                return -1;
            }
    TLongLine line;
    line.Article = p.article;
    line.Color = p.colour;
    line.Name = p.name;
    line.Count = metres;
    line.Cost = line.CollectedCost = Rated(p.price, rate);
    line.Nodes.push_back(node->ID());
    if (!FCollecting) Post(line);
    LongItems.push_back(std::move(line));
    return -1;
}

void TPriceLists::CollectProject(CHierarchyTree &tree, double rate, const TIsOpening &isOpening)
{
    Objects.clear();
    LongItems.clear();
    FObjectIndex.clear();
    FNextId = 1;
    // The sums of counted lines follow once, at the end.
    FCollecting = true;
    for (int i = 0; i < tree.Count(); ++i) AddProjectLine(tree.GetNodeAt(i), -1, rate, isOpening);
    FCollecting = false;
    for (TObjectLine &line : Objects) Post(line);
    for (TLongLine &line : LongItems) Post(line);
    const auto byArticle = [](const auto &a, const auto &b) { return a.Article < b.Article; };
    std::stable_sort(LongItems.begin(), LongItems.end(), byArticle);
    // Every colour of "413" is counted in whole pieces.
    for (TLongLine &line : LongItems)
        if (line.Article == QLatin1String(PieceArticle)) {
            line.Count = std::ceil(line.Count * PieceFactor);
            Post(line);
        }
    std::stable_sort(Objects.begin(), Objects.end(), byArticle);
    FObjectIndex.clear();
    for (std::size_t i = 0; i < Objects.size(); ++i)
        FObjectIndex.insert(TLineKey{Objects[i].Article, Objects[i].Color, Objects[i].ParentID}, i);
}

void TPriceLists::RecalcTotal(const std::vector<TSurcharge> &surcharges)
{
    double sum = 0;
    for (const TObjectLine &line : Objects) sum += line.Summa;
    for (const TAttLine &line : Atts) sum += line.Sum();
    for (const TLongLine &line : LongItems) sum += line.Summa;
    BaseSum = sum;
    double total = BaseSum;
    for (const TSurcharge &s : surcharges)
        if (s.Used) total += s.Percent * BaseSum * 0.01;
    Total = RoundMoney(total);
}

bool TPriceLists::HasAtt(const QString &name) const
{
    return std::any_of(Atts.begin(), Atts.end(), [&](const TAttLine &a) { return a.Name == name; });
}

void TPriceLists::ApplyChosenAtts(const std::vector<TChosenAtt> &catalogue, int32_t object)
{
    for (const TChosenAtt &row : catalogue)
        if (!row.Ticked)
            std::erase_if(Atts, [&](const TAttLine &a) { return a.Name == row.Name; });
    for (const TChosenAtt &row : catalogue) {
        if (!row.Ticked || HasAtt(row.Name)) continue;
        TAttLine line;
        line.Name = row.Name;
        line.Unit = row.Unit;
        line.Cost = RoundMoney(row.Cost);
        line.ObjectID = object;
        Atts.push_back(std::move(line));
    }
}

std::vector<TPriceWrite> TPriceLists::PriceWrites(double rate) const
{
    std::vector<TPriceWrite> out;
    if (!(rate > 0) || !std::isfinite(rate)) return out;
    const auto add = [&](const auto &line) {
        if (line.Cost == line.CollectedCost) return;
        const long double price = RoundMoney(static_cast<double>(static_cast<long double>(line.Cost) / rate));
        for (uint64_t node : line.Nodes) out.push_back({node, price});
    };
    for (const TObjectLine &line : Objects) add(line);
    for (const TLongLine &line : LongItems) add(line);
    return out;
}

bool TPriceLists::StorePricesToScene(double rate)
{
    const std::vector<TPriceWrite> writes = PriceWrites(rate);
    std::vector<CFurnitureNode *> nodes;
    for (const TPriceWrite &w : writes) nodes.push_back(CFurnitureNode::FindNodeById(w.Node));
    if (std::none_of(nodes.begin(), nodes.end(), [](CFurnitureNode *n) { return n != nullptr; })) return false;
    // Kind 12: the undo kind of product colour and price changes.
    UndoRedo::BeginAdd(12, TranslateText(QStringLiteral("Изменение цен")));
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (!nodes[i]) continue;
        if (UndoRedo::IsKindEnabled(12)) UndoRedo::AddRecord(std::make_unique<TCURProductChange>(12, nodes[i]));
        nodes[i]->GetAbout()->m_Product.price = writes[i].Price;
    }
    UndoRedo::EndAdd(nullptr);
    for (TObjectLine &line : Objects) line.CollectedCost = line.Cost;
    for (TLongLine &line : LongItems) line.CollectedCost = line.Cost;
    return true;
}

std::vector<TSurcharge> CatalogueSurcharges(const Catalogue::TCatalogueTables &tables)
{
    std::vector<TSurcharge> out;
    if (!tables.TableAdditions) return out;
    for (unsigned i = 0; i < tables.TableAdditions->Count(); ++i) {
        const Catalogue::TDBRowAddition *row = tables.TableAdditions->At(static_cast<int>(i));
        out.push_back({row->GetName(), row->Addition, row->IsUse});
    }
    return out;
}

std::vector<TChosenAtt> CatalogueAtts(const Catalogue::TCatalogueTables &tables)
{
    std::vector<TChosenAtt> out;
    if (!tables.TableAtts) return out;
    for (unsigned i = 0; i < tables.TableAtts->Count(); ++i) {
        const Catalogue::TDBRowAtts *row = tables.TableAtts->At(static_cast<int>(i));
        out.push_back({row->GetName(), row->Unit, row->Cost, false});
    }
    return out;
}

double CellNumber(const QString &text) { return NumberFormat::LeadingNumber(text); }

}
