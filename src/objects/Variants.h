#pragma once
// Execution variants of one article as the variant dialog shows them (types as columns, colour
// pairs as rows, prices per group of parts), and applying a variant to a scene object as one
// undoable change of its product texts.
#include "framework/UndoRedo/TCAUndoRedo.h"
#include "objects/ObjectDatabases.h"
#include "scene/TCURProductChange.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CFurnitureNode;

namespace Objects {

// Group codes and their names, in the order the dialog lists them.
struct TVariantGroup {
    QString Code;
    const char *Name;
};
const std::vector<TVariantGroup> &VariantGroups();

// The article's types and colour pairs that some variant of the article uses, and those
// variants, in table order.
struct TVariantContext {
    QString Article;
    std::vector<TDBRowType *> Types;
    std::vector<TDBRowColor *> Colours;
    std::vector<TDBRowFurn *> Variants;

    void Load(const TObjectDatabases &db, const QString &article);
    // The price text of the first variant of that type, colour and group; empty when none.
    QString PriceText(int32_t typeKey, int32_t colourKey, const QString &group) const;
    int32_t TypeKeyByName(const QString &type) const;
    int32_t ColorKeyByName(const QString &bodyAndFront) const;
    QStringList TypeNames() const;
    // The groups that the variants carry (the empty code for all groups first).
    QStringList GroupCodes() const;
    // The variants again, of the types and colour pairs held (none is dropped).
    void ReloadVariants(const TObjectDatabases &db);
};

// The price editor's save of one group: every variant of the group in the context goes, then a
// variant is added for each priced cell (`cell` gives a cell's text by type and colour position,
// empty for none; a text without a leading number costs 0), and the variant table is saved.
// `stage` is told each stage's name and step count, `step` each step.
struct TPriceSaveProgress {
    std::function<void(const QString &stage, int steps)> Stage;
    std::function<void()> Step;
};
void SaveGroupPrices(TObjectDatabases &db, TVariantContext &context, const QString &group,
                     const std::function<QString(std::size_t type, std::size_t colour)> &cell,
                     const TPriceSaveProgress &progress = {});

// The general floating-point text of a price: shortest form, at most 15 digits, ',' as the
// decimal separator.
QString PriceToText(double price);
// Reads the leading number of a price text ("," or "."); false when there is none.
bool ParsePrice(const QString &text, double &price);

// The undo record of a variant picked (its key and price).
using ::TCURProductChange;

// Gives the object the variant's key and price (rounded to three decimals), recording the
// change in the open undo group; then the object's own variant hook (parts and materials), when
// one is installed.
void SetVariant(CFurnitureNode *node, const QString &key, double price, const QStringList &typeNames, const QString &group);
// The hook that shows the parts of the chosen type and sets the group's materials (the
// information tree installs it; none: only the texts change).
using TApplyColourVariant = std::function<void(CFurnitureNode *, const QString &key, const QStringList &typeNames,
                                               const QString &group)>;
void SetApplyColourVariant(TApplyColourVariant hook);

// Applies a key to an object of the given article: false when the key names no priced variant.
bool ApplyVariantKey(const TVariantContext &context, CFurnitureNode *node, const QString &key, const QString &group);

}
