#pragma once
// Temporary files of the program: the folder "\Temp\" of the data root, emptied of "*.tmp" files
// at every start, and unique names in it.
#include <QString>

namespace TempFiles {
// The folder, with a closing separator.
QString TempFolder();
// Creates a new empty file "Nk3D_" [text "_"] counter ".tmp" in the folder and returns its path.
// The file is created exclusively and the counter moves past it, so no two calls (nor two
// programs) get the same name. Throws NkError when no file can be created.
QString MakeTempFileName(const QString &text = QString());
// Deletes every "*.tmp" file of the folder; files that cannot be deleted are passed over.
void DeleteTempFiles();
// The counter (tests).
quint64 Counter();
void ResetCounter();
}

// Whole millimetres from an extent: the integer part, plus 1 when the first decimal of the
// single-precision value's 15-digit text is 6 to 9 (2.5 gives 2, 2.75 gives 3, 2.6f gives 2).
int RoundByText(float value);
