/*
 * Serializes the single settings object as a project block and keeps the chooser dialogs'
 * placement in an ini file. The two paths are separate: the block passes through a memory cursor
 * and raises OnChange after a read, while the placement is written and read key by key and raises
 * nothing.
 */
#include "framework/Settings.h"

#include "framework/IniFile.h"
#include "framework/Paths.h"

namespace Settings {

using namespace InfoFurniture;

uint32_t TSettings::Memory(TMemoryCursor *cursor, int mode, uint32_t options)
{
    const uint32_t count = MemoryBlock(cursor, mode, options, "TSettings", 0,
                                       [&](TInfoMemory &m) {
                                           // The flag travels as one byte. On reading, any nonzero
                                           // value counts as true; in the other modes the byte
                                           // only carries the current flag out.
                                           uint8_t light = GlobalLight ? 1 : 0;
                                           m.Field(light);
                                           if (m.Reading()) GlobalLight = light != 0;
                                       });
    // Fired only once the block has been read, so handlers already see the new GlobalLight.
    if (mode == MEMORY_READ) OnChange.Fire(this);
    return count;
}

TSettings *GetSettings()
{
    static TSettings settings;
    return &settings;
}

void NotifySettingsChanged() { GetSettings()->OnChange.Fire(GetSettings()); }

uint32_t MemorySettings(TMemoryCursor *cursor, int mode, uint32_t options)
{
    return GetSettings()->Memory(cursor, mode, options);
}

QString SettingsFileName() { return Paths::Join(QStringLiteral("\\settings.ini")); }

namespace {
const QString kSection = QStringLiteral("Materials");
}

bool SaveFormPlacement(const QRect &geometry)
{
    TIniFile ini(SettingsFileName());
    ini.BeginUpdate();
    ini.WriteInteger(kSection, QStringLiteral("FormSelLoc_Left"), geometry.left());
    ini.WriteInteger(kSection, QStringLiteral("FormSelLoc_Top"), geometry.top());
    // Width and height are stored because RestoreFormPlacement feeds them to the QRect
    // constructor; right() would be left + width - 1.
    ini.WriteInteger(kSection, QStringLiteral("FormSelLoc_Width"), geometry.width());
    ini.WriteInteger(kSection, QStringLiteral("FormSelLoc_Height"), geometry.height());
    return ini.EndUpdate();
}

QRect RestoreFormPlacement(const QRect &current)
{
    const TIniFile ini(SettingsFileName());
    return QRect(ini.ReadInteger(kSection, QStringLiteral("FormSelLoc_Left"), current.left()),
                 ini.ReadInteger(kSection, QStringLiteral("FormSelLoc_Top"), current.top()),
                 ini.ReadInteger(kSection, QStringLiteral("FormSelLoc_Width"), current.width()),
                 ini.ReadInteger(kSection, QStringLiteral("FormSelLoc_Height"), current.height()));
}

}
