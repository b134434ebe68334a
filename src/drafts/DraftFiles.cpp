/*
 * Keeps plotter settings in an ini file, holds the view templates for an assembly and a part, and
 * works out the button states for a list of documents. The assembly template is stored as a
 * four-byte length followed by the panel's own stream; SaveFirstDocument writes that layout and
 * LoadAssembly reads it.
 */
#include "drafts/DraftFiles.h"

#include "framework/Error.h"
#include "framework/IniFile.h"
#include "project/SafeSave.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace Drafts {

// Each value is checked on its own, so a bad one falls back to its default without spoiling the
// others: a ScaleSheet of 1.5 is replaced, 1.1 is kept. The defaults come from a fresh object, so
// values from an earlier load do not leak in.
void TPlotterSettings::Load(const QString &iniPath)
{
    const TPlotterSettings defaults;
    const TIniFile ini(iniPath);
    const int font = ini.ReadInteger(QStringLiteral("Panel"), QStringLiteral("WidthFontSizeName"), defaults.FWidthFontSizeName);
    const double ratio = ini.ReadFloat(QStringLiteral("Window"), QStringLiteral("RatioSheet"), defaults.RatioSheet);
    const double scale = ini.ReadFloat(QStringLiteral("Window"), QStringLiteral("ScaleSheet"), defaults.ScaleSheet);
    FWidthFontSizeName = font > 0 && font <= 1000 ? font : defaults.FWidthFontSizeName;
    RatioSheet = std::isfinite(ratio) && ratio > 0.01 && ratio < 100 ? ratio : defaults.RatioSheet;
    ScaleSheet = std::isfinite(scale) && scale >= 0.1 && scale <= 1.1 ? scale : defaults.ScaleSheet;
}

bool TPlotterSettings::Save(const QString &iniPath) const
{
    TIniFile ini(iniPath);
    ini.BeginUpdate();
    ini.WriteInteger(QStringLiteral("Panel"), QStringLiteral("WidthFontSizeName"), FWidthFontSizeName);
    ini.WriteFloat(QStringLiteral("Window"), QStringLiteral("RatioSheet"), RatioSheet);
    ini.WriteFloat(QStringLiteral("Window"), QStringLiteral("ScaleSheet"), ScaleSheet);
    return ini.EndUpdate();
}

TDraftTemplates::TDraftTemplates()
{
    // The layout number and the button flag must name the same index: 3 here, 0 for the part.
    Assembly.FLayout = 3;
    Assembly.FLayoutButtons[3] = 1;
    Part.FLayout = 0;
    Part.FLayoutButtons[0] = 1;
    static constexpr uint8_t Kinds[PaneCount] = {ViewTop, ViewLeft, ViewFront, ViewAxonometric};
    for (int p = 0; p < PaneCount; ++p) Part.FViewKind[size_t(Cell(p, 0))] = Kinds[p];
    Part.FRenderMode[size_t(Cell(0, 0))] = 3;
}

bool TDraftTemplates::LoadAssembly(const QString &datPath)
{
    QFile file(datPath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.read(1 << 20);
    if (bytes.size() < 4) return false;
    int32_t count = 0;
    std::memcpy(&count, bytes.constData(), 4);
    // The length must fit in the bytes after it: a 100-byte file allows at most 96. Reading stops
    // at 1 MiB, so a longer stream fails this test.
    if (count < 0 || count > bytes.size() - 4) return false;
    // Read into a copy, so damaged data leaves Assembly as it was.
    TViewPanel read = Assembly;
    try {
        auto c = InfoFurniture::TMemoryCursor::ForRead(bytes.constData() + 4, size_t(count));
        read.Read(c, nullptr);
    } catch (const NkDamagedData &) {
        return false;
    }
    read.FFresh.fill(1);
    Assembly = std::move(read);
    return true;
}

bool TDraftTemplates::SaveFirstDocument(const QString &datPath, const std::vector<TViewPanel> &documents)
{
    // Takes the first document with FRead unset; if there is none, nothing is written.
    const auto held = std::find_if(documents.begin(), documents.end(), [](const TViewPanel &d) { return !d.FRead; });
    if (held == documents.end()) return false;
    const TViewPanel &d = *held;
    const int32_t size = d.GetStreamSize();
    QByteArray image(4 + size, '\0');
    std::memcpy(image.data(), &size, 4);
    auto c = InfoFurniture::TMemoryCursor(image.data() + 4, size_t(size));
    d.Write(c);
    Project::TSafeFileWriter writer;
    return writer.Write(datPath, image) == Project::TSafeFileWriter::TResult::Saved;
}

TDocumentButtons DocumentButtons(const std::vector<TViewPanel> &documents, int current, bool editingItem,
                                 const std::function<bool(int)> &isRoot)
{
    TDocumentButtons out;
    out.ZoomWindowEnabled = !editingItem;
    out.AllPrint = true;
    for (const TViewPanel &d : documents)
        if (!d.FIsPrint) {
            out.AllPrint = false;
            break;
        }
    // Over the documents after the first (the assembly's); with none, all are included.
    bool allIncluded = true;
    int included = 0, lastIncluded = -1;
    for (size_t i = 1; i < documents.size(); ++i) {
        if (!documents[i].FIsInclude) {
            allIncluded = false;
            continue;
        }
        ++included;
        lastIncluded = int(i);
    }
    out.AllInclude = allIncluded;
    out.Icons.assign(documents.size(), -1);
    for (size_t i = 0; i < documents.size(); ++i) {
        const TViewPanel &d = documents[i];
        // A document without a tree item keeps the icon -1.
        if (d.FTreeItem < 0) continue;
        // For a root only the print mark counts. The others get 3 for print and include, 1 for
        // print alone, 2 for include alone and -1 for neither.
        if (isRoot && isRoot(int(i)))
            out.Icons[i] = d.FIsPrint ? 1 : -1;
        else
            out.Icons[i] = d.FIsPrint && d.FIsInclude ? 3 : d.FIsPrint ? 1 : d.FIsInclude ? 2 : -1;
    }
    // Some document other than the current one must be included: if only document 2 is, the button
    // is off on 2 and on for 3. It is off on the first document.
    out.IncludeEnabled = current > 0 && (included > 1 || (included == 1 && lastIncluded != current));
    return out;
}

}
