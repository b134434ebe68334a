#pragma once
// The information tree's catalogue-object page about one catalogue product: the product it is
// bound to, one execution variant of it shown there, and the product's variant text.
#include <QString>

class TFrameInfoTree;

namespace Objects {
class TDBRowObjectProduct;
class TDBRowFurn;

class TTreeProductPage {
public:
    explicit TTreeProductPage(TFrameInfoTree &frame) : FFrame(frame) {}

    // The product the page is about (none: the variant display does nothing); the variant
    // display is shown while a product is bound.
    void SetProductRow(TDBRowObjectProduct *row);
    TDBRowObjectProduct *ProductRow() const { return FRow; }
    // One variant of the bound product: its key as the colour, given to the shown object, its
    // picture in the preview. Another product or none: nothing changes.
    void ShowVariant(const TDBRowObjectProduct *product, TDBRowFurn *variant);
    // The product row's variant text; an equal text leaves the row unmodified.
    static void SetVariantName(TDBRowObjectProduct &row, const QString &text);

private:
    TFrameInfoTree &FFrame;
    TDBRowObjectProduct *FRow = nullptr;
};
}
