/*
 * Reads the dialog's numbers into a copy of the options through the range table's field pointers,
 * so one bad edit discards them all.
 */
#include "sketcher/SketchOptions.h"

QString ApplyOptionTexts(const std::function<QString(const char *control)> &text, TSketchOptions &block)
{
    TSketchOptions result = block;
    for (const TSketchOptionRange &r : SketchOptionRanges) {
        bool ok = false;
        const int value = text(r.control).trimmed().toInt(&ok);
        if (!ok || value < r.minimum || value > r.maximum)
            return QString::fromLatin1(r.control);
        result.*r.field = value;
    }
    block = result;
    return {};
}
