#pragma once
// What the cabinet model needs of the catalogue and the user, as one struct of callbacks. The
// program's catalogue answers by default (InstallCatalogueCupboardServices); tests set their
// own. An empty member means: no such row, no question asked (the first answer).
#include <QString>
#include <functional>
#include <optional>

struct TCupboardServices {
    // The thickness (SizeZ) of a plate-material row of that name; none when the table lacks it.
    std::function<std::optional<double>(const QString &name)> PlateThickness;
    // Whether the edge-material table has a row of that name.
    std::function<bool(const QString &name)> HasEdgeMaterial;
    // A warning with Yes, No and Cancel: 1 Yes, 0 No, -1 Cancel.
    std::function<int(const QString &text)> AskYesNoCancel;
    // A warning with Yes and Cancel: true Yes.
    std::function<bool(const QString &text)> AskYesCancel;
    // A message with OK.
    std::function<void(const QString &text)> Tell;
};

TCupboardServices &CupboardServices();
// Answers from the program's materials catalogue.
void InstallCatalogueCupboardServices();
