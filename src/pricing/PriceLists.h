#pragma once
// The price lists of one project (`TPriceLists`): catalogue objects counted by article, colour
// and parent; long items and crown profiles in metres (article "413" counted in pieces); the
// accompanying items the user picked; and the total with the surcharges switched on. Prices
// are in conventional units in the scene and shown times the rate here; a line remembers the
// scene objects it counted, so an edited price goes back to those objects only.
#include <QString>
#include <QVarLengthArray>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CFurnitureNode;
class CHierarchyTree;
namespace Catalogue { struct TCatalogueTables; }

namespace Pricing {

// Product kinds of a description that are priced by length.
inline constexpr int16_t KindLongItem = 4;
inline constexpr int16_t KindCrownProfile = 7;
// The long item counted in pieces of 4.2 m.
inline const char *const PieceArticle = "413";

// A size in whole millimetres, cut toward zero (a size that is no finite number, or beyond
// 2e9, is 0), shown as decimal text; empty until a size is given. Kept as the number: no
// list shows the sizes, and making their texts was a large share of a collection.
class TMillimetres {
public:
    TMillimetres() = default;
    explicit TMillimetres(long double size);
    long long Value() const { return FValue; }
    QString Text() const;
    operator QString() const { return Text(); }
    friend bool operator==(const TMillimetres &a, const QString &b) { return a.Text() == b; }

private:
    long long FValue = 0;
    bool FSet = false;
};

struct TObjectLine {
    // Members set by their initialisers alone: a value-initialised line would be zeroed first.
    TObjectLine() {}
    QString Article, Name, Color;
    int32_t Count = 0;
    double Cost = 0, Summa = 0;
    TMillimetres Width, Height, Depth;
    int32_t ParentID = -1;
    int32_t Id = 0;
    // The scene objects counted (their identifiers; most lines count a few, kept in the line
    // itself) and the price they were collected with.
    QVarLengthArray<uint64_t, 4> Nodes;
    double CollectedCost = 0;
};

struct TLongLine {
    TLongLine() {}  // as TObjectLine's
    QString Article, Name, Color;
    double Count = 0;  // metres; pieces for "413"
    double Cost = 0, Summa = 0;
    QVarLengthArray<uint64_t, 4> Nodes;
    double CollectedCost = 0;
};

struct TAttLine {
    QString Name;
    std::optional<double> Count;  // empty until the user types one
    QString Unit;
    double Cost = 0;
    int32_t ObjectID = 0;  // 0: the whole project
    QString Article{};
    int32_t OwnerID = 0;
    QString Owner{};
    double Sum() const;  // Count x Cost rounded; 0 without a count
};

struct TSurcharge {
    QString Name;
    double Percent = 0;
    bool Used = false;
};

// A row of the accompanying-items catalogue as the chooser showed it, and whether it was ticked.
struct TChosenAtt {
    QString Name, Unit;
    double Cost = 0;
    bool Ticked = false;
};

// A price to write into a scene object (conventional units).
struct TPriceWrite {
    uint64_t Node = 0;
    long double Price = 0;
};

class TPriceLists {
public:
    std::vector<TObjectLine> Objects;
    std::vector<TLongLine> LongItems;
    std::vector<TAttLine> Atts;
    double BaseSum = 0;  // objects, accompanying items and long items before surcharges
    double Total = 0;    // with the surcharges, rounded to two decimals

    // The post rule: Summa = Count x Cost rounded.
    static void Post(TObjectLine &line);
    static void Post(TLongLine &line);
    // The same under a rounding mode read once (std::fegetround) for many lines.
    static void Post(TObjectLine &line, int roundingMode);
    static void Post(TLongLine &line, int roundingMode);

    // Whether a node is the model of a wall opening (those are not priced); may be empty.
    using TIsOpening = std::function<bool(CFurnitureNode *)>;
    // Rebuilds the object and long-item lists from the top-level nodes of the tree (nodes inside
    // groups are not visited) at the rate (price x rate). Accompanying items stay.
    void CollectProject(CHierarchyTree &tree, double rate, const TIsOpening &isOpening);
    // One node into the lists: the id of the object line it added or counted, else -1.
    int32_t AddProjectLine(CFurnitureNode *node, int32_t parentId, double rate, const TIsOpening &isOpening);

    // BaseSum and Total over the lists and the surcharges in use; each surcharge is a percentage
    // of the base, not of the running total.
    void RecalcTotal(const std::vector<TSurcharge> &surcharges);

    // The chooser's answer: items of unticked catalogue rows go, ticked rows not yet listed come
    // (their cost rounded, no count), for `object` (0: the whole project). Items under a name no
    // catalogue row has stay.
    void ApplyChosenAtts(const std::vector<TChosenAtt> &catalogue, int32_t object);
    bool HasAtt(const QString &name) const;

    // The prices the lines give their objects: a line whose Cost was edited writes Cost / rate,
    // rounded, to the objects it counted; unchanged lines write nothing. None for a rate <= 0.
    std::vector<TPriceWrite> PriceWrites(double rate) const;

    // Writes the prices into their objects as one undo step ("Изменение цен"), then takes the
    // written lines as collected; objects gone meanwhile are passed over. False when nothing
    // was written.
    bool StorePricesToScene(double rate);

private:
    int32_t FNextId = 1;

    // Object lines by article, colour and parent: each object finds its line at once. Open
    // addressing over places in Objects (-1: free), at most half full; the keys are the lines'
    // own texts, so counting an object copies no text and makes no allocation.
    std::vector<int32_t> FObjectSlots;
    std::size_t FIndexed = 0;  // lines in the slots
    static uint32_t LineHash(QStringView article, QStringView colour, int32_t parent);
    // The slot of the key: the line's place, or the free slot where it would go.
    int32_t &ObjectSlot(QStringView article, QStringView colour, int32_t parent);
    // Sized for `lines` lines, every present line entered again.
    void IndexObjects(std::size_t lines);
    bool FCollecting = false;
};

// The surcharges of the catalogue and its accompanying items (none ticked), in table order.
std::vector<TSurcharge> CatalogueSurcharges(const Catalogue::TCatalogueTables &tables);
std::vector<TChosenAtt> CatalogueAtts(const Catalogue::TCatalogueTables &tables);

// Reads a number typed into a price cell, as the cell's text shows it ("2,5" or "2.5"); a text
// without a leading number is 0.
double CellNumber(const QString &text);

}
