#pragma once
// The product description of one scene object as the properties dialog and the parameters
// frame edit it: name, article, the sizes "600x720x560" (width, height, depth, as the message
// names them; a Latin x between) and the price. Every field is checked before anything is
// written, and the object is found again by its key, so a deleted object or a text that is no
// number, or a negative size or price, changes nothing.
#include <QString>

#include <cstdint>

class CFurnitureTree;
struct PRODUCTDESCRIPTION;

namespace ObjectProperties {

struct TTexts {
    QString Name, Article, Size, Price;
};

// The texts of a description in the formats Read takes.
TTexts Texts(const PRODUCTDESCRIPTION &description);
// Reads all four fields into `into`; false with the message of the first field that does not
// read, `into` then unchanged.
bool Read(const TTexts &texts, PRODUCTDESCRIPTION &into, QString &error);
// Read into the description of the tree's node with `key`; false (nothing changed) when there
// is no such node any more or a field does not read.
bool Apply(CFurnitureTree *tree, int32_t key, const TTexts &texts, QString &error);

// One size of every selected top-level object (0 width, 1 height, 2 depth) from a typed text;
// false, nothing changed, when the text is no number.
bool WriteSelectedSize(CFurnitureTree *tree, int axis, const QString &text);

// Turns the selection an eighth of a turn about the vertical axis (`clockwise`: plus), its
// angle kept in [0, 2π); the information nodes of the selection follow. False when nothing is
// selected.
bool TurnSelection(CFurnitureTree *tree, bool clockwise);

}
