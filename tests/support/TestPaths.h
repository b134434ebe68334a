#pragma once
// Folders of this checkout and of its build, for tests that read fixtures or start programs.
// They are linked into each program, never compiled into a test's object: the objects are then
// the same in every checkout, and a fresh clone takes them from the compiler cache.
#include <QByteArray>
#include <QString>

namespace TestPaths {
// `relative` under the checkout's root (e.g. "tests/mainwindow/data/two_boxes.prj").
QString Source(const char *relative);
// `relative` under the build folder (e.g. "catalogue").
QString Built(const char *relative);
// A program in the folder of the running test program (a child it starts).
QByteArray Beside(const char *program);
} // namespace TestPaths
