/*
 * Gathers one article's types, colour pairs and variants from the catalogue tables, answers price
 * lookups on them, rewrites the prices of one group, and puts a chosen variant on a scene object.
 * A TVariantContext has to be loaded before its lookups find anything, and it holds pointers to
 * the tables' rows, so SaveGroupPrices refills its variants after deleting and adding rows.
 * ApplyVariantKey takes a key apart, finds the two row keys and the price text in the context, and
 * passes the result to SetVariant, which records the undo step, writes the texts and calls the
 * installed hook.
 */
#include "objects/Variants.h"
#include "framework/Translate.h"
#include "objects/ObjectTables.h"

#include "framework/UndoRedo/UndoRedo.h"
#include "scene/FurnitureAbout.h"
#include "scene/HierarchyTree.h"

#include <cmath>

namespace Objects {

// Built on first use and kept for the program's life, so the returned reference stays valid.
// GroupCodes and the dialog's list both follow this order.
const std::vector<TVariantGroup> &VariantGroups()
{
    static const std::vector<TVariantGroup> groups{{QString(), "ВСЕ ГРУППЫ"},
                                                   {QStringLiteral("ф"), "Фасад"},
                                                   {QStringLiteral("к"), "Корпус"},
                                                   {QStringLiteral("р"), "Рамка"},
                                                   {QStringLiteral("ящ"), "Ящики"}};
    return groups;
}

// A variant is matched to the article through its type and colour keys: all of the article's types
// and colours are gathered first, the variants are picked by them, and only then are the unused
// ones left out.
void TVariantContext::Load(const TObjectDatabases &db, const QString &article)
{
    Article = article;
    Types.clear();
    Colours.clear();
    Variants.clear();
    std::vector<TDBRowType *> types;
    std::vector<TDBRowColor *> colours;
    for (TDBRowType *t : db.DBTableType->Rows)
        if (t->Artikul == article) types.push_back(t);
    for (TDBRowColor *c : db.DBTableColor->Rows)
        if (c->Artikul == article) colours.push_back(c);
    // Both keys must belong to the article: a variant with type 3 and colour 8 is kept only if 3
    // is among its types and 8 among its colours.
    auto hasType = [&](int32_t key) { return std::any_of(types.begin(), types.end(), [&](auto *t) { return t->Index == key; }); };
    auto hasColour = [&](int32_t key) {
        return std::any_of(colours.begin(), colours.end(), [&](auto *c) { return c->Index == key; });
    };
    for (TDBRowFurn *f : db.DBTableFurn->Rows)
        if (hasType(f->Type) && hasColour(f->Color)) Variants.push_back(f);
    // Types and colour pairs that no variant uses are not shown.
    for (TDBRowType *t : types)
        if (std::any_of(Variants.begin(), Variants.end(), [&](auto *f) { return f->Type == t->Index; })) Types.push_back(t);
    for (TDBRowColor *c : colours)
        if (std::any_of(Variants.begin(), Variants.end(), [&](auto *f) { return f->Color == c->Index; })) Colours.push_back(c);
}

// Filters by the types and colours already held and leaves those lists alone, so the column and
// row positions of an open grid still fit after a save, even where a type has lost its last price.
// A new Load would leave that type out.
void TVariantContext::ReloadVariants(const TObjectDatabases &db)
{
    Variants.clear();
    const auto hasType = [&](int32_t key) { return std::any_of(Types.begin(), Types.end(), [&](auto *t) { return t->Index == key; }); };
    const auto hasColour = [&](int32_t key) {
        return std::any_of(Colours.begin(), Colours.end(), [&](auto *c) { return c->Index == key; });
    };
    for (TDBRowFurn *f : db.DBTableFurn->Rows)
        if (hasType(f->Type) && hasColour(f->Color)) Variants.push_back(f);
}

void SaveGroupPrices(TObjectDatabases &db, TVariantContext &context, const QString &group,
                     const std::function<QString(std::size_t type, std::size_t colour)> &cell,
                     const TPriceSaveProgress &progress)
{
    // Both callbacks are optional; calling an empty std::function would throw, hence the tests
    // here and in `step`.
    const auto stage = [&](const char *name, std::size_t steps) {
        if (progress.Stage) progress.Stage(TranslateText(QString::fromUtf8(name)), int(steps));
    };
    const auto step = [&] {
        if (progress.Step) progress.Step();
    };
    // Latest first, so the rows still to be visited keep their places.
    stage("Удаление вариантов", context.Variants.size());
    for (auto it = context.Variants.rbegin(); it != context.Variants.rend(); ++it) {
        // The group is compared exactly. The empty code therefore deletes only variants whose own
        // code is empty, not those of every group.
        if ((*it)->Vid == group) db.DBTableFurn->Delete(*it);
        step();
    }
    // Some of these pointers belong to rows just deleted, so they are dropped before anything can
    // read them. Types and Colours stay, as the loops below index by them.
    context.Variants.clear();
    stage("Добавление цен", context.Types.size() * context.Colours.size());
    for (std::size_t t = 0; t < context.Types.size(); ++t)
        for (std::size_t c = 0; c < context.Colours.size(); ++c) {
            const QString text = cell(t, c).trimmed();
            const int32_t typeKey = context.Types[t]->Index, colourKey = context.Colours[c]->Index;
            // An empty cell adds no row, and since the old row is already gone, clearing a cell is
            // how a price is removed.
            if (!text.isEmpty() && typeKey > 0 && colourKey > 0) {
                double price = 0;
                ParsePrice(text, price);
                TDBRowFurn *f = db.DBTableFurn->NewRow(nullptr);
                f->SetType(typeKey);
                f->SetColor(colourKey);
                f->SetVid(group);
                f->SetCost(price);
                f->Post();
            }
            step();
        }
    db.DBTableFurn->Save();
    context.ReloadVariants(db);
}

// A variant that costs 0 gives "0", not an empty text, so it still counts as priced for
// ApplyVariantKey.
QString TVariantContext::PriceText(int32_t typeKey, int32_t colourKey, const QString &group) const
{
    for (const TDBRowFurn *f : Variants)
        if (f->Type == typeKey && f->Color == colourKey && f->Vid == group) return PriceToText(f->Cost);
    return QString();
}

int32_t TVariantContext::TypeKeyByName(const QString &type) const
{
    for (const TDBRowType *t : Types)
        if (t->Type == type) return t->Index;
    return -1;
}

int32_t TVariantContext::ColorKeyByName(const QString &bodyAndFront) const
{
    for (const TDBRowColor *c : Colours)
        if (c->ColorK + QLatin1Char('/') + c->ColorF == bodyAndFront) return c->Index;
    return -1;
}

QStringList TVariantContext::TypeNames() const
{
    QStringList names;
    for (const TDBRowType *t : Types) names << t->Type;
    return names;
}

// Goes through the fixed group list rather than the variants, so each code appears once and in the
// dialog's order; a code outside that list is not reported.
QStringList TVariantContext::GroupCodes() const
{
    QStringList codes;
    for (const TVariantGroup &g : VariantGroups())
        if (std::any_of(Variants.begin(), Variants.end(), [&](auto *f) { return f->Vid == g.Code; })) codes << g.Code;
    return codes;
}

// QString::number writes '.' whatever the locale, so one replacement is enough: 1234.5 becomes
// "1234,5".
QString PriceToText(double price)
{
    QString text = QString::number(price, 'g', 15);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Takes digits, points and a minus in first place, and stops at the first other character: "-12,5
// abc" gives -12.5. "1.2.3" is taken whole, fails to convert and gives 0 with false, so `price` is
// set in either case.
bool ParsePrice(const QString &text, double &price)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    int end = 0;
    while (end < t.size() && (t[end].isDigit() || t[end] == QLatin1Char('.') || (end == 0 && t[end] == QLatin1Char('-')))) ++end;
    bool ok = false;
    price = t.left(end).toDouble(&ok);
    if (!ok || !std::isfinite(price)) price = 0;
    return ok && std::isfinite(price);
}

namespace {
TApplyColourVariant &ColourHook()
{
    static TApplyColourVariant hook;
    return hook;
}
}

void SetApplyColourVariant(TApplyColourVariant hook) { ColourHook() = std::move(hook); }

void SetVariant(CFurnitureNode *node, const QString &key, double price, const QStringList &typeNames, const QString &group)
{
    if (!node) return;
    // The record is made before the texts change, while the node still holds its former key and
    // price.
    if (UndoRedo::IsKindEnabled(12)) UndoRedo::AddRecord(std::make_unique<TCURProductChange>(12, node));
    PRODUCTDESCRIPTION &d = node->GetAbout()->m_Product;
    d.colour = key;
    // 12.34567 is stored as 12.346.
    d.price = std::round(price * 1000.0) / 1000.0;
    // Runs after both texts are set, so the hook finds the new key on the node.
    if (const TApplyColourVariant &hook = ColourHook()) hook(node, key, typeNames, group);
}

// Everything is looked up before SetVariant is called, so a false result leaves the object
// unchanged and adds no undo record.
bool ApplyVariantKey(const TVariantContext &context, CFurnitureNode *node, const QString &key, const QString &group)
{
    QString type, body, front;
    SplitVariantKey(key, type, body, front);
    const int32_t t = context.TypeKeyByName(type), c = context.ColorKeyByName(body + QLatin1Char('/') + front);
    if (t < 0 || c < 0) return false;
    const QString text = context.PriceText(t, c, group);
    if (text.isEmpty()) return false;
    double price = 0;
    ParsePrice(text, price);
    SetVariant(node, key, price, context.TypeNames(), group);
    return true;
}

}
