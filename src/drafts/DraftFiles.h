#pragma once
// The draft window's own files: "Plotter.ini" (caption font and sheet) and "Plotter.dat" (the
// template of new assembly documents), the two templates of new documents and the document
// buttons' states and tree icons.
#include "drafts/ViewPanel.h"

#include <QString>
#include <functional>
#include <vector>

namespace Drafts {

struct TPlotterSettings {
    int FWidthFontSizeName = 20;
    double RatioSheet = 29.0 / 21.0;
    double ScaleSheet = 0.9;

    // A missing file, key or a value that is no usable number gives the default.
    void Load(const QString &iniPath);
    bool Save(const QString &iniPath) const;
};

struct TDraftTemplates {
    // Groups and the roots: four panes (layout 3). A single part: one pane (layout 0) with top,
    // left, front and axonometry, the first pane without hidden lines.
    TViewPanel Assembly, Part;
    TDraftTemplates();

    // The assembly template from "Plotter.dat" (a 32-bit count, then one document record),
    // every layout fresh again; a missing or damaged file leaves the defaults (false).
    bool LoadAssembly(const QString &datPath);
    // The first document the window holds as the file's template, saved whole or not at all:
    // documents read from a project that no entry of the window took (FRead) are passed over;
    // with none left the file is left as it is.
    static bool SaveFirstDocument(const QString &datPath, const std::vector<TViewPanel> &documents);
};

// What the document buttons show.
struct TDocumentButtons {
    bool AllPrint = false, AllInclude = false, IncludeEnabled = false, ZoomWindowEnabled = false;
    // Per document: the state icon of its tree item (-1 none).
    std::vector<int> Icons;
};
// `isRoot(i)` tells whether document i stands for a root of the objects tree.
TDocumentButtons DocumentButtons(const std::vector<TViewPanel> &documents, int current, bool editingItem,
                                 const std::function<bool(int)> &isRoot);

}
