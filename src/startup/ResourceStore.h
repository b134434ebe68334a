#pragma once
// The program's resource store: pictures, animations and the translation dictionary by name.
// Resources compiled into the program come first; then the folder "\Resources\" of the data root,
// where later additions can lie without rebuilding.
#include <QByteArray>

namespace GResourse {
// Appends the bytes of the named resource to `target`; true when it was delivered. False leaves
// `target` unchanged; nothing is reported.
bool Load(const char *name, QByteArray &target);
}
