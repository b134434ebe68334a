// Fuzz entries of the pricing readers: the saved price lines, the report master's block and a
// work table's ".wc" file.
#include "FuzzCheck.h"
#include "FuzzTargets.h"
#include "framework/Error.h"
#include "framework/Serialization/InfoMemory.h"
#include "pricing/PriceInfo.h"
#include "pricing/ReportMaster.h"
#include "pricing/WorkTableFile.h"

namespace Fuzz {

void PriceLines(const uint8_t *data, std::size_t size)
{
    Pricing::TPriceInfoLines lines;
    lines.Lines.push_back({QString(), QStringLiteral("kept"), 1, QString(), 2});
    auto cursor = InfoFurniture::TMemoryCursor::ForRead(data, size);
    try {
        lines.LoadPriceInfo(cursor);
    } catch (const NkError &) {
        if (lines.Lines.size() != 1 || lines.Lines[0].Name != QStringLiteral("kept")) Finding("a refused read changed the lines");
        return;
    }
    // What was read is written in exactly its counted size, byte for byte as it was read (names
    // and units of bytes no character stands for too).
    QByteArray out(static_cast<qsizetype>(lines.PriceInfoSize()), '\0');
    auto writer = InfoFurniture::TMemoryCursor::ForWrite(out);
    lines.SavePriceInfo(writer);
    if (!writer.AtEnd()) Finding("price lines wrote another size than they counted");
    if (out != QByteArray(reinterpret_cast<const char *>(data), out.size())) Finding("price lines are not written back as read");
}

void ReportMaster(const uint8_t *data, std::size_t size)
{
    Pricing::TMasterReport master(nullptr, nullptr);
    QByteArray in(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(in);
    try {
        master.Memory(&cursor, InfoFurniture::MEMORY_READ, 0);
    } catch (const NkError &) {
        return;
    }
    const uint32_t counted = master.Memory(nullptr, InfoFurniture::MEMORY_COUNT, 0);
    QByteArray out(static_cast<qsizetype>(counted), '\0');
    auto writer = InfoFurniture::TMemoryCursor::ForWrite(out);
    master.Memory(&writer, InfoFurniture::MEMORY_WRITE, 0);
    if (!writer.AtEnd()) Finding("a report master wrote another size than it counted");
}

void WorkTable(const uint8_t *data, std::size_t size)
{
    Pricing::CWorkCalculatedSetiings settings;
    settings.Add()->Name = QStringLiteral("kept");
    const QByteArray in(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (!settings.Read(in)) {
        if (settings.Fields.size() != 1 || settings.Fields[0].Name != QStringLiteral("kept")) Finding("a refused read changed the columns");
        return;
    }
    // What was read reads back the same.
    Pricing::CWorkCalculatedSetiings again;
    if (!again.Read(settings.Image()) || again.Image() != settings.Image()) Finding("a work table does not read back");
}

}
