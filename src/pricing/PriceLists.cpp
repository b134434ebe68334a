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
// Written digit by digit (the general number formatting was most of a line's cost), and the
// texts of recent sizes are shared: a project repeats its widths and heights.
QString WholeMillimetres(long double size, TPriceLists::TSizeTexts &recent)
{
    if (!std::isfinite(size) || std::fabs(size) > 2e9L) return QStringLiteral("0");
    const long long whole = static_cast<long long>(size);  // the conversion cuts toward zero
    TPriceLists::TSizeText &slot = recent[static_cast<std::size_t>(whole) % recent.size()];
    if (!slot.Text.isNull() && slot.Value == whole) return slot.Text;
    char16_t digits[24];
    int at = 24;
    unsigned long long rest = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole) : static_cast<unsigned long long>(whole);
    do {
        digits[--at] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (whole < 0) digits[--at] = u'-';
    slot.Value = whole;
    slot.Text = QString(reinterpret_cast<const QChar *>(digits + at), 24 - at);
    return slot.Text;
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
    if (!p.name.isEmpty() && (p.name.front() == QLatin1Char('\n') || p.name.front() == QLatin1Char('\r'))) return -1;
    if (isOpening && isOpening(node)) return -1;
    if (p.article.isEmpty()) return -1;
    if (p.catalogueType != KindLongItem && p.catalogueType != KindCrownProfile) {
        const auto hit = FObjectIndex.find(TLineView{p.article, p.colour, parentId});
        if (hit != FObjectIndex.end()) {
            TObjectLine &line = Objects[hit->second];
            ++line.Count;
            line.Nodes.push_back(node->ID());
            if (!FCollecting) Post(line);
            return line.Id;
        }
        FObjectIndex.emplace(TLineKey{p.article, p.colour, parentId}, Objects.size());
        TObjectLine line;
        line.Article = p.article;
        line.Color = p.colour;
        line.Name = p.name;
        line.Count = 1;
        line.Cost = line.CollectedCost = Rated(p.price, rate);
        // The record's first size is the catalogue's width (the member named height).
        line.Width = WholeMillimetres(p.height, FSizeTexts);
        line.Height = WholeMillimetres(p.width, FSizeTexts);
        line.Depth = WholeMillimetres(p.depth, FSizeTexts);
        line.ParentID = parentId;
        line.Id = FNextId++;
        // Most lines count a few objects: one allocation serves them.
        line.Nodes.reserve(4);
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
    FObjectIndex.reserve(static_cast<std::size_t>(tree.Count()));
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
    // The lines are sorted through their places, so each moves once and the index keeps its keys.
    std::vector<std::size_t> order(Objects.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return Objects[a].Article < Objects[b].Article; });
    std::vector<std::size_t> placeOf(order.size());
    std::vector<TObjectLine> sorted;
    sorted.reserve(Objects.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        placeOf[order[i]] = i;
        sorted.push_back(std::move(Objects[order[i]]));
    }
    Objects = std::move(sorted);
    for (auto &entry : FObjectIndex) entry.second = placeOf[entry.second];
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
