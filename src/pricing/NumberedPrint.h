#pragma once
// The print of the active view with numbered objects: which top-level objects get a number (the
// same rule the views' numbering overlay follows), the picture's size, and the numbered list
// handed, call by call, to a report sink in one fixed order.
#include <QLocale>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class CHierarchyTree;
class CFurnitureNode;
struct PRODUCTDESCRIPTION;

namespace Pricing {

struct TNumberedObject {
    int Number = 0;
    CFurnitureNode *Node = nullptr;
};

// The base an object is anchored to (0: none); empty when the document has no anchorings, and
// then nothing is numbered.
using TAnchorOf = std::function<int32_t(int32_t key)>;

// The top-level nodes in their order that have an information node, an article and no base;
// numbered 1, 2, 3 ... without gaps.
std::vector<TNumberedObject> NumberedObjects(CHierarchyTree &tree, const TAnchorOf &anchorOf);

// The scene picture for a view of w x h pixels: 1024 along its longer side.
QSize NumberedPictureSize(int w, int h);

class INumberedPrintSink {
public:
    virtual ~INumberedPrintSink() = default;
    virtual void _DestroyForm() = 0;
    virtual void _CreateForm() = 0;
    virtual void _SetPathName(const QString &folder) = 0;
    virtual void _SetAddress(const QString &shop) = 0;
    virtual void _SetActiveReport(int report) = 0;
    virtual void _SetPicture(const QString &file) = 0;
    virtual void _SetProgramVersion(const QString &title) = 0;
    virtual void _AddHeaderRow(const QString &order, const QString &customer) = 0;
    virtual void _SetLogoPicture(const QString &file) = 0;
    // Number, article, name, "h/w/d", count, price, sum.
    virtual void _AddProduct(const QStringList &cells) = 0;
    virtual void _AddFooterRow(const QStringList &cells) = 0;
    // Shows the report; returns when it is closed.
    virtual void _ShowForm() = 0;
};

struct TNumberedPrintInputs {
    QString ProgramFolder, Shop, Picture, ProgramTitle, Logo;
    QString OrderName, OrderNum, CustomerName;
    // The numbered objects' descriptions, in their numbers' order.
    std::vector<const PRODUCTDESCRIPTION *> Products;
    // Prices carry its thousands separator.
    QLocale Locale = QLocale::system();
};

// A sink's failure passes on.
void PrintNumberedList(const TNumberedPrintInputs &inputs, INumberedPrintSink &sink);

}
