// The colour variant of a catalogue product: decor and panel materials renamed after the
// variant's code, the chosen variant's sub-objects shown and the others hidden.
#include "framework/Translate.h"
#include "infotree/InfoNode.h"
#include "scene/HierarchyTree.h"

#include <cmath>

namespace {
const QStringList &VariantRoles()
{
    // The order matters: ApplyColourVariant takes the first four entries, the Cyrillic ones, as
    // the roles a node's own name may give. The Latin four after them are matched only against the
    // start of a material name.
    static const QStringList roles{QStringLiteral("к"), QStringLiteral("ф"), QStringLiteral("р"), QStringLiteral("ящ"),
                                   QStringLiteral("k"), QStringLiteral("f"), QStringLiteral("r"), QStringLiteral("bx")};
    return roles;
}

// A number counts when it reads as a non-zero integer from its leading digits.
bool IsVariantNumber(const QString &text)
{
    // "16x" gives 16 and counts; "0", "x16" and an empty text do not. Digits too long for a long
    // long clear ok, so they do not count either.
    int digits = 0;
    while (digits < text.size() && text[digits].isDigit()) ++digits;
    bool ok = false;
    const long long value = text.left(digits).toLongLong(&ok);
    return ok && value != 0;
}
}

// The first part of the code does double duty: it goes into the material names and also names the
// nodes to show. The undo step is added before anything changes.
void TInfoFurnitureNode::ApplyColourVariant(const QString &code, float value, const QStringList &variantNames,
                                            const QString &roleFilter)
{
    AddChangeUndo(UndoProduct, this, ChangeProduct);
    std::vector<TInfoFurnitureNode *> nodes;
    CollectNodes(nodes, TypeDecor, true, false);
    CollectNodes(nodes, TypePanel, true, false);
    if (nodes.empty()) return;
    // Empty parts are dropped, so "A//B" reads as A and B. Parts past the end come out as empty
    // strings, and a fourth part is ignored.
    const QStringList parts = code.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString part1 = parts.value(0), part2 = parts.value(1), part3 = parts.value(2);
    if (FNode) {
        FNode->GetAbout()->m_Product.colour = code;
        FNode->GetAbout()->m_Product.price = value;
    }
    const QStringList &roles = VariantRoles();
    const QStringList own{roles.mid(0, 4)};
    const QChar bar = QLatin1Char('_');
    for (TInfoFurnitureNode *node : nodes) {
        const bool panel = node->GetType() == TypePanel;
        const auto count = static_cast<int32_t>(node->GetMaterialCount());
        for (int32_t slot = 0; slot < count; ++slot) {
            // Only slot 0 of a panel carries the variant. The others are emptied before the role
            // is tested, so this also happens on panels the filter passes over.
            if (slot > 0 && panel) {
                node->SetMaterial(QString(), slot);
                continue;
            }
            const QString name = node->GetMaterialName(slot);
            QString role = node->GetName(), number = QStringLiteral("a");
            // A node not named after one of the Cyrillic roles takes its role from its material:
            // "ф_16_X" gives role "ф" and number "16".
            if (!own.contains(role)) {
                role = name.section(bar, 0, 0);
                number = name.section(bar, 1, 1);
            } else if (panel) {
                number = name.section(bar, 1, 1);
            }
            const bool chosen = roleFilter.isEmpty() ? roles.contains(role) : role == roleFilter;
            if (!chosen) continue;
            QString renamed;
            // With code "A/B/C", a panel's "к_16_X" becomes "к_16_B" and "ф_16_X" becomes
            // "ф_16_A_B_C"; without a number, "ф_X" becomes "ф_A_B_C". Missing parts still leave
            // their bars: code "A" gives "ф_A__".
            if (panel && IsVariantNumber(number))
                renamed = role == QStringLiteral("к") ? role + bar + number + bar + part2
                                                      : QStringList{role, number, part1, part2, part3}.join(bar);
            else
                renamed = QStringList{role, part1, part2, part3}.join(bar);
            node->SetMaterial(renamed, slot);
        }
    }
    std::vector<TInfoFurnitureNode *> shown;
    FindNodesNamed(part1, shown);
    for (TInfoFurnitureNode *node : shown) node->SetVisible(true);
    std::vector<TInfoFurnitureNode *> hidden;
    for (const QString &variant : variantNames)
        if (variant != part1) FindNodesNamed(variant, hidden);
    ProductTexts = variantNames;
    // Hiding comes after showing, so a node found under both names ends hidden.
    for (TInfoFurnitureNode *node : hidden) node->SetVisible(false);
    Update();
    if (FNode) {
        long double &price = FNode->GetAbout()->m_Product.price;
        // Rounds to three decimals, which also removes the digits a float gains when widened: 0.1f
        // is stored as 0.1, not 0.10000000149.
        price = std::round(price * 1000) / 1000;
    }
}

uint32_t TInfoFurnitureNode::MemoryVariantState(InfoFurniture::TMemoryCursor *cursor, int mode)
{
    // What a colour variant changes below the product: each leaf's visibility and slot names.
    using namespace InfoFurniture;
    std::vector<TInfoFurnitureNode *> leaves;
    CollectNodes(leaves, 0, true, false);
    int32_t count = static_cast<int32_t>(leaves.size());
    uint32_t n = MemoryValue(cursor, count, mode);
    const bool reading = mode == MEMORY_READ;
    if (reading && count != static_cast<int32_t>(leaves.size()))
        throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверная длина списка (%1).")).arg(count));
    // Leaves are matched by position alone, so the tree must list them in the order they had when
    // the state was written.
    for (TInfoFurnitureNode *leaf : leaves) {
        uint8_t visible = leaf->IsVisible() ? 1 : 0;
        n += MemoryValue(cursor, visible, mode);
        int32_t slotCount = static_cast<int32_t>(leaf->GetMaterialCount());
        n += MemoryValue(cursor, slotCount, mode);
        if (reading && slotCount != static_cast<int32_t>(leaf->GetMaterialCount()))
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверное число материалов.")));
        for (int32_t slot = 0; slot < slotCount; ++slot) {
            QString name = leaf->GetMaterialName(slot);
            n += MemoryString(cursor, name, mode);
            if (reading) leaf->RenameSlot(name, slot);
        }
        if (reading) leaf->SetVisible(visible != 0, false);
    }
    return n;
}
