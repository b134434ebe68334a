/*
 * Binds the information tree's page to one product row and passes variant data on to the frame.
 * SetProductRow comes first, since ShowVariant acts only for the bound row.
 */
#include "objects/ui/TreeProductPage.h"

#include "infotree/ui/InfoTreeFrame.h"
#include "objects/ObjectDatabases.h"
#include "objects/ObjectRows.h"

#include <QImage>

namespace Objects {

void TTreeProductPage::SetProductRow(TDBRowObjectProduct *row)
{
    FRow = row;
    FFrame.ShowVariantPanel(row != nullptr);
}

void TTreeProductPage::ShowVariant(const TDBRowObjectProduct *product, TDBRowFurn *variant)
{
    // Row addresses are compared, not contents; passing the test also proves FRow non-null for the
    // next line.
    if (!product || !variant || product != FRow) return;
    TObjectDatabases *db = FRow->Set();
    QImage picture;
    variant->GetPreview(picture);
    FFrame.ShowVariant(db ? variant->GetVariantKey(*db) : QString(), picture);
}

void TTreeProductPage::SetVariantName(TDBRowObjectProduct &row, const QString &text)
{
    if (row.Color != text) row.SetVariantName(text);
}

}
