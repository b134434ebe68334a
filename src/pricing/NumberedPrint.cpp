/*
 * Chooses and numbers the objects of a view, works out the picture's size and prints the numbered
 * list to a sink. The steps are separate: the print counts its rows from 1 by itself, so the
 * descriptions must arrive in the order of the numbers given earlier, or the list and the picture
 * would disagree.
 */
#include "pricing/NumberedPrint.h"

#include "framework/Translate.h"
#include "scene/FurnitureAbout.h"
#include "scene/HierarchyTree.h"

#include <cmath>

namespace Pricing {

std::vector<TNumberedObject> NumberedObjects(CHierarchyTree &tree, const TAnchorOf &anchorOf)
{
    std::vector<TNumberedObject> out;
    if (!anchorOf) return out;
    for (int i = 0; i < tree.Count(); ++i) {
        CFurnitureNode *node = tree.GetNodeAt(i);
        if (!node || !node->GetInfoNode() || !node->GetAbout()) continue;
        if (node->GetAbout()->m_Product.article.isEmpty() || anchorOf(node->GetKey()) != 0) continue;
        // The number comes from the list's size before the push, so skipped nodes leave no gap.
        out.push_back({int(out.size()) + 1, node});
    }
    return out;
}

QSize NumberedPictureSize(int w, int h)
{
    // In double precision: a 400 x 300 view gives 760 x 570, so 1024 x 768.
    const int w0 = int(std::trunc(1.9 * w)), h0 = int(std::trunc(1.9 * h));
    // A side that comes out as 0 or less gives no usable ratio, so the picture falls back to a
    // square.
    if (w0 <= 0 || h0 <= 0) return {1024, 1024};
    if (h0 < w0) return {1024, int(std::trunc(1024.0 * h0 / w0))};
    return {int(std::trunc(1024.0 * w0 / h0)), 1024};
}

namespace {

QString NumberedPrintSize(long double v) { return QString::number(static_cast<long long>(std::trunc(v + 0.5L))); }

}

void PrintNumberedList(const TNumberedPrintInputs &in, INumberedPrintSink &sink)
{
    sink._DestroyForm();
    sink._CreateForm();
    sink._SetPathName(in.ProgramFolder);
    sink._SetAddress(in.Shop);
    sink._SetActiveReport(6);
    sink._SetPicture(in.Picture);
    sink._SetProgramVersion(in.ProgramTitle);
    sink._AddHeaderRow(in.OrderName + QStringLiteral(" №") + in.OrderNum, in.CustomerName);
    sink._SetLogoPicture(in.Logo);
    // Adds the prices before their rounding for display, so the footer can differ slightly from
    // the sum of the printed rows.
    long double sum = 0;
    int number = 0;
    for (const PRODUCTDESCRIPTION *p : in.Products) {
        const QString price = in.Locale.toString(double(p->price), 'f', 2);
        sink._AddProduct({QString::number(++number), p->article, p->name,
                         NumberedPrintSize(p->height) + QLatin1Char('/') + NumberedPrintSize(p->width) + QLatin1Char('/') +
                             NumberedPrintSize(p->depth),
                         QStringLiteral("1"), price, price});
        sum += p->price;
    }
    sink._AddFooterRow({in.Locale.toString(double(sum), 'f', 0) + QLatin1Char(' ') + TranslateText(QStringLiteral("руб.")), QString(), QString(),
                       QString()});
    sink._SetAddress(in.Shop);
    sink._ShowForm();
}

}
