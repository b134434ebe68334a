#pragma once
// What the cabinet model needs of the catalogue and the user, as one struct of callbacks. Whoever
// owns a scene (the document) owns its cabinets' services and provides them for that scene while
// the link returned lives; the program's catalogue answers the look-ups
// (InstallCatalogueCupboardServices). An empty member means: no such row, no question asked (the
// first answer).
#include "cupboard/CabinetInterior.h"
#include "framework/Events/TDPEvent.h"

#include <QString>
#include <functional>
#include <optional>

class CFurnitureTree;
class TCupboard;
class TDependPanel;
class TInfoFurnitureTree;
struct TCabinetDefaults;  // cupboard/PartDefaults.h

// What the cabinets of one scene tell those who show them (each listener keeps the link of its
// subscription), and the cabinet of that scene the editor shows.
struct TCupboardNotices {
    TCupboardNotices() = default;
    // Services copied copy what they answer, never the scene's listeners or its current cabinet.
    TCupboardNotices(const TCupboardNotices &) {}
    TCupboardNotices &operator=(const TCupboardNotices &) { return *this; }

    TCupboard *Current = nullptr;
    // A cabinet became or stays current; none is current any more.
    Events::TPEvent<TCupboard *> CurrentSet;
    Events::TPEvent<> CurrentCleared;
    // A cabinet goes (still whole), a part goes (its board still named by it): whoever shows or
    // keeps it forgets it.
    Events::TPEvent<TCupboard *> Destroying;
    Events::TPEvent<TDependPanel *> PartDestroying;
};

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
    // The interior the scene's new cabinets are made with; none: the standard one.
    std::optional<TCabinetInterior> Interior;
    // The scene's notices: told through the services the cabinets are given, which they only read.
    mutable TCupboardNotices Notices;
    // The defaults of the scene's cabinets and parts (not owned); none: each cabinet of the
    // scene starts from the standard ones and keeps its own (TCupboard::Defaults).
    TCabinetDefaults *Defaults = nullptr;
};

// The cabinets of the scene ask these services (not owned: they outlive the link) until the link
// is dropped; a later provision for the same scene stands in front of an earlier one.
[[nodiscard]] Events::TLink ProvideCupboardServices(const CFurnitureTree &scene, const TCupboardServices &services);
// The services of the cabinets of the scene, or of the information tree's scene; empty ones when
// none are provided.
const TCupboardServices &CupboardServices(const CFurnitureTree *scene);
const TCupboardServices &CupboardServices(const TInfoFurnitureTree *tree);
// The notices of the scene's cabinets, or of the information tree's scene: those of the latest
// services provided for it; none when none are.
TCupboardNotices *CupboardNotices(const CFurnitureTree *scene);
TCupboardNotices *CupboardNotices(const TInfoFurnitureTree *tree);
// The interior of the scene's cabinets: that of the latest provision bringing one, else the
// standard interior.
const TCabinetInterior &CabinetInterior(const CFurnitureTree *scene);
const TCabinetInterior &CabinetInterior(const TInfoFurnitureTree *tree);
// The defaults of the scene's cabinets, which their edits change: those of the latest provision
// bringing them; none when nobody provides them.
TCabinetDefaults *ProvidedCabinetDefaults(const CFurnitureTree *scene);
TCabinetDefaults *ProvidedCabinetDefaults(const TInfoFurnitureTree *tree);
// The defaults the scene's next cabinet starts with: those provided, else the standard ones,
// which nothing changes.
const TCabinetDefaults &CabinetDefaults(const CFurnitureTree *scene);
const TCabinetDefaults &CabinetDefaults(const TInfoFurnitureTree *tree);
// The look-ups answered from the program's materials catalogue.
void InstallCatalogueCupboardServices(TCupboardServices &services);
