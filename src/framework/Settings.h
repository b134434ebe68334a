#pragma once
// The program settings saved with every project (the SETTING chunk), and the placement of the
// catalogue chooser dialogs in settings.ini.
#include "framework/Events/TDPEvent.h"
#include "framework/Serialization/InfoMemory.h"

#include <QRect>
#include <QString>

namespace Settings {

class TSettings {
public:
    // Raised after the settings changed as a whole (read from a project or from settings.ini).
    Events::_1_::TPEvent<TSettings *> OnChange;
    // The virtual light source of the 3D views is on.
    bool GlobalLight = true;

    // Block "TSettings", version 0: options word and the GlobalLight byte (29 bytes).
    uint32_t Memory(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);
};

TSettings *GetSettings();
void NotifySettingsChanged();
// The SETTING chunk payload operation of the project file.
uint32_t MemorySettings(InfoFurniture::TMemoryCursor *cursor, int mode, uint32_t options);

// "\settings.ini" in the program folder.
QString SettingsFileName();
// One placement shared by every catalogue chooser dialog (section "Materials").
bool SaveFormPlacement(const QRect &geometry);
// Reads the placement back, each value defaulting to the current one.
QRect RestoreFormPlacement(const QRect &current);

}
