/*
 * Stubs of the hint hook: loading reports success, and nothing becomes loaded.
 */
#include "startup/Hints.h"

bool LoadHintsLibrary(const QString &) { return true; }
bool HintsLibraryLoaded() { return false; }
