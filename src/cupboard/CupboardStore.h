#pragma once
// What the program keeps of cabinets from one run to the next in its cabinet data file: the
// defaults of new cabinets under "SETTINGS" and the pattern list under "PATTERNS". Loaded at
// start, stored at exit; the failures come back as texts for the window to show. Until the
// interior's part classes are there, the defaults' record is left in the file as it stands.
#include <QString>
#include <QStringList>

class TPatternsCupboard;
struct TCabinetDefaults;
struct TCabinetInterior;

namespace CupboardFile {

// Reads both records of `file` (the program's file when empty); an absent file or record
// changes nothing. Each distinct failure text comes back once. The defaults' record is read into
// `defaults` and holds the settings of the interior's part classes: those of `interior`.
QStringList LoadCupboardData(TPatternsCupboard &patterns, TCabinetDefaults &defaults, const TCabinetInterior &interior, const QString &file = {});
// Reads the defaults' record alone, as LoadCupboardData does.
QStringList LoadCupboardSettings(TCabinetDefaults &defaults, const TCabinetInterior &interior, const QString &file = {});
// Writes both records.
QStringList StoreCupboardData(TPatternsCupboard &patterns, TCabinetDefaults &defaults, const TCabinetInterior &interior, const QString &file = {});

}
