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
#include <cfenv>
#include <cmath>
#include <cstring>

namespace Pricing {

namespace {

// QString's order (code unit by code unit) without the library call: articles are short and
// mostly differ early.
bool TextBefore(const QString &a, const QString &b)
{
    const QChar *x = a.constData(), *y = b.constData();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (x[i] != y[i]) return x[i].unicode() < y[i].unicode();
    return a.size() < b.size();
}

// The first four code units of a text as one number that orders as the text does; a shorter
// text is padded with zeros, so only equal numbers need the whole texts compared.
uint64_t ArticlePrefix(const QString &text)
{
    uint64_t key = 0;
    const qsizetype n = std::min<qsizetype>(text.size(), 4);
    for (qsizetype i = 0; i < 4; ++i) key = key << 16 | (i < n ? text[i].unicode() : 0u);
    return key;
}

// Stable sort of lines by article: through their places, so that each line moves once. Gives
// the new place of every old one.
template <class Line> std::vector<uint32_t> SortByArticle(std::vector<Line> &lines)
{
    struct TPlace {
        uint64_t Prefix;
        uint32_t Size, Place;
    };
    std::vector<TPlace> order(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString &article = lines[i].Article;
        order[i] = {ArticlePrefix(article), static_cast<uint32_t>(std::min<qsizetype>(article.size(), UINT32_MAX)), static_cast<uint32_t>(i)};
    }
    std::stable_sort(order.begin(), order.end(), [&lines](const TPlace &a, const TPlace &b) {
        if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
        // Equal prefixes of texts no longer than four units: the shorter one first.
        if (a.Size <= 4 && b.Size <= 4) return a.Size < b.Size;
        return TextBefore(lines[a.Place].Article, lines[b.Place].Article);
    });
    std::vector<uint32_t> placeOf(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) placeOf[order[i].Place] = static_cast<uint32_t>(i);
    std::vector<Line> sorted;
    sorted.reserve(lines.size());
    for (const TPlace &entry : order) sorted.push_back(std::move(lines[entry.Place]));
    lines = std::move(sorted);
    return placeOf;
}

// Price x rate in extended precision, kept as a double.
double Rated(long double price, double rate) { return static_cast<double>(price * static_cast<long double>(rate)); }

// The reciprocal of 4.2 taken in single precision: exactly 4.2 m gives 2 pieces.
constexpr double PieceFactor = 0.23809524890787256;

}

TMillimetres::TMillimetres(long double size) : FSet(true)
{
    if (!std::isfinite(size) || std::fabs(size) > 2e9L) return;
    // The conversion cuts toward zero; through a double when that holds the size exactly (an
    // x87 conversion switches the rounding mode twice).
    const double narrow = static_cast<double>(size);
    FValue = static_cast<long double>(narrow) == size ? static_cast<long long>(narrow) : static_cast<long long>(size);
}

QString TMillimetres::Text() const { return FSet ? QString::number(FValue) : QString(); }

double TAttLine::Sum() const { return Count ? RoundMoney(*Count * Cost) : 0; }

void TPriceLists::Post(TObjectLine &line) { Post(line, std::fegetround()); }
void TPriceLists::Post(TLongLine &line) { Post(line, std::fegetround()); }
void TPriceLists::Post(TObjectLine &line, int mode) { line.Summa = RoundMoney(line.Count * line.Cost, mode); }
void TPriceLists::Post(TLongLine &line, int mode) { line.Summa = RoundMoney(line.Count * line.Cost, mode); }

int32_t TPriceLists::AddProjectLine(CFurnitureNode *node, int32_t parentId, double rate, const TIsOpening &isOpening)
{
    if (!node) return -1;
    const PRODUCTDESCRIPTION &p = node->GetAbout()->m_Product;
    if (!p.name.isEmpty() && (p.name.front() == QLatin1Char('\n') || p.name.front() == QLatin1Char('\r'))) return -1;
    if (isOpening && isOpening(node)) return -1;
    if (p.article.isEmpty()) return -1;
    if (p.catalogueType != KindLongItem && p.catalogueType != KindCrownProfile) {
        if (2 * (FIndexed + 1) > FObjectSlots.size()) IndexObjects(2 * (FIndexed + 1));
        int32_t &slot = ObjectSlot(p.article, p.colour, parentId);
        if (slot >= 0) {
            TObjectLine &line = Objects[static_cast<std::size_t>(slot)];
            ++line.Count;
            line.Nodes.push_back(node->ID());
            if (!FCollecting) Post(line);
            return line.Id;
        }
        slot = static_cast<int32_t>(Objects.size());
        ++FIndexed;
        TObjectLine &line = Objects.emplace_back();
        line.Article = p.article;
        line.Color = p.colour;
        line.Name = p.name;
        line.Count = 1;
        line.Cost = line.CollectedCost = Rated(p.price, rate);
        // The record's first size is the catalogue's width (the member named height).
        line.Width = TMillimetres(p.height);
        line.Height = TMillimetres(p.width);
        line.Depth = TMillimetres(p.depth);
        line.ParentID = parentId;
        line.Id = FNextId++;
        line.Nodes.push_back(node->ID());
        if (!FCollecting) Post(line);
        return line.Id;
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
    TLongLine &line = LongItems.emplace_back();
    line.Article = p.article;
    line.Color = p.colour;
    line.Name = p.name;
    line.Count = metres;
    line.Cost = line.CollectedCost = Rated(p.price, rate);
    line.Nodes.push_back(node->ID());
    if (!FCollecting) Post(line);
    return -1;
}

void TPriceLists::CollectProject(CHierarchyTree &tree, double rate, const TIsOpening &isOpening)
{
    Objects.clear();
    LongItems.clear();
    // Room for a line per object: the lines never move while the objects are counted.
    const auto objects = static_cast<std::size_t>(std::max(tree.Count(), 0));
    Objects.reserve(objects);
    IndexObjects(2 * objects);
    FNextId = 1;
    // The sums of counted lines follow once, at the end.
    FCollecting = true;
    for (CFurnitureNode *node = tree.GetFirst(); node; node = node->GetNext()) AddProjectLine(node, -1, rate, isOpening);
    FCollecting = false;
    const int mode = std::fegetround();
    for (TObjectLine &line : Objects) Post(line, mode);
    for (TLongLine &line : LongItems) Post(line, mode);
    SortByArticle(LongItems);
    // Every colour of "413" is counted in whole pieces.
    for (TLongLine &line : LongItems)
        if (line.Article == QLatin1String(PieceArticle)) {
            line.Count = std::ceil(line.Count * PieceFactor);
            Post(line, mode);
        }
    // The index keeps its keys: each slot follows its line to the new place.
    const std::vector<uint32_t> placeOf = SortByArticle(Objects);
    // Without a branch: the free slots are spread at random.
    if (!placeOf.empty())
        for (int32_t &slot : FObjectSlots) {
            const int32_t held = slot;
            const auto moved = static_cast<int32_t>(placeOf[static_cast<std::size_t>(std::max(held, 0))]);
            slot = held < 0 ? held : moved;
        }
}

uint32_t TPriceLists::LineHash(QStringView article, QStringView colour, int32_t parent)
{
    // Four code units at a time, each word multiplied in, and the bits mixed down at the end
    // (the slot is taken from the low ones): the texts are short, and a general string hash
    // costs more than the probes it saves.
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t h = static_cast<uint32_t>(parent);
    const auto mix = [&h](QStringView text) {
        const char16_t *units = text.utf16();
        for (qsizetype rest = text.size(); rest > 0; rest -= 4, units += 4) {
            uint64_t word = 0;
            if (rest >= 4) std::memcpy(&word, units, 8);
            else
                for (qsizetype i = 0; i < rest; ++i) word |= static_cast<uint64_t>(units[i]) << (16 * i);
            h = (h ^ word) * k;
            h ^= h >> 32;
        }
        h = (h ^ static_cast<uint64_t>(text.size())) * k;
    };
    mix(article);
    mix(colour);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<uint32_t>(h);
}

int32_t &TPriceLists::ObjectSlot(QStringView article, QStringView colour, int32_t parent)
{
    // Short texts: compared in place, not by a library call.
    const auto same = [](const QString &a, QStringView b) {
        if (a.size() != b.size()) return false;
        const QChar *x = a.constData(), *y = b.data();
        for (qsizetype i = 0; i < b.size(); ++i)
            if (x[i] != y[i]) return false;
        return true;
    };
    const std::size_t mask = FObjectSlots.size() - 1;
    for (std::size_t i = LineHash(article, colour, parent) & mask;; i = (i + 1) & mask) {
        int32_t &slot = FObjectSlots[i];
        if (slot < 0) return slot;
        const TObjectLine &line = Objects[static_cast<std::size_t>(slot)];
        if (line.ParentID == parent && same(line.Article, article) && same(line.Color, colour)) return slot;
    }
}

void TPriceLists::IndexObjects(std::size_t lines)
{
    std::size_t size = 16;
    while (size < lines || size < 2 * Objects.size()) size *= 2;
    FObjectSlots.assign(size, -1);
    FIndexed = 0;
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        const TObjectLine &line = Objects[i];
        ObjectSlot(line.Article, line.Color, line.ParentID) = static_cast<int32_t>(i);
        ++FIndexed;
    }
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
