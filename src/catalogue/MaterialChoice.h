#pragma once
// What the plate and edge-band choosers offer: classes, thicknesses and names narrowed one after
// the other from the candidates their owner hands them. Built without widgets.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace Catalogue {

class TAFolderBase;
class TDBTableClass;

// One candidate as the choosers see it; a null row stands for "no edge band".
struct TMaterialCandidate {
    TAFolderBase *Row = nullptr;
    int32_t Class = 0;
    double SizeZ = 0;
    QString Name;
};

// The filters and the choice a chooser keeps between fills; its owner sets them before a fill.
struct TMaterialChoiceState {
    int32_t SelectedClass = -1;
    double SelectedThickness = -1.0;
    QString SelectedName;
    // 1 class, 2 thickness, 4 names, 8 pictures.
    int ShowMask = 15;
    // The thickness list from the thinnest up rather than in the order first met.
    bool SortThicknesses = false;
    bool ClassShown() const { return ShowMask & 1; }
    bool ThicknessShown() const { return ShowMask & 2; }
    bool PicturesShown() const { return ShowMask & 8; }
    // The name list stays when the pictures are hidden: a choice by name is always possible.
    bool NamesShown() const { return (ShowMask & 4) || !PicturesShown(); }
};

// The lists of one fill, each in the order shown; an index of -1 selects nothing.
struct TMaterialChoiceLists {
    std::vector<int32_t> ClassKeys;  // sorted by the class names
    QStringList ClassTexts;
    int ClassIndex = -1;
    std::vector<double> Thicknesses;  // in the order first met, or sorted as the state asks
    QStringList ThicknessTexts;
    int ThicknessIndex = -1;
    // One entry per distinct name, sorted by the name list's text; the picture list shows the
    // same entries in the same order, so that a position means one entry in both.
    QStringList Names;                 // the empty name for no edge band
    std::vector<TAFolderBase *> Rows;  // the row whose picture stands for the name
    QStringList NameTexts, PictureTexts;
    int NameIndex = -1, PictureIndex = -1;
};

// Chooser thicknesses are equal within this many metres.
constexpr double kChooserThicknessTolerance = 0.0001;

// The thickness in whole millimetres as the thickness list shows it: 0.016 -> "16".
QString ThicknessText(double sizeZ);

// Fills the lists from the candidates under the state's filters. `edge`: the edge-band chooser,
// which puts "no edge band" first and falls back to the first class and thickness when the
// selected ones are not offered (writing them into the state). Candidates named "\n\t" are
// never offered.
TMaterialChoiceLists BuildMaterialChoice(const std::vector<TMaterialCandidate> &candidates, const TDBTableClass *classes,
                                         TMaterialChoiceState &state, bool edge);

} // namespace Catalogue
