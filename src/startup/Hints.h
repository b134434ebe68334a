#pragma once
// The hook for rich hints read from a library of hint forms. No such library exists: every hint is
// the standard tooltip of its control, whether or not a file "Hints.dll" lies in the data root.
#include <QString>

// Returns true; looks at no file and changes nothing.
bool LoadHintsLibrary(const QString &path);
// True while a hint library is loaded, which is never.
bool HintsLibraryLoaded();
