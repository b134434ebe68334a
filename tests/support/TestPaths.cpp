/*
 * Joins a relative name to a root fixed at build time, or to the running program's own folder,
 * without checking that the result exists.
 */
#include "TestPaths.h"

#include <filesystem>

// Written by CMake into each build folder (TestRoots.cpp there).
const char *Nk3dTestSourceRoot();
const char *Nk3dTestBuildRoot();

namespace TestPaths {
QString Source(const char *relative)
{
    return QString::fromUtf8(Nk3dTestSourceRoot()) + QLatin1Char('/') + QString::fromUtf8(relative);
}

QString Built(const char *relative)
{
    return QString::fromUtf8(Nk3dTestBuildRoot()) + QLatin1Char('/') + QString::fromUtf8(relative);
}

QByteArray Beside(const char *program)
{
    // Linux's link to the running executable, so the working directory does not matter; throws if
    // unreadable.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return QByteArray::fromStdString((self.parent_path() / program).string());
}
} // namespace TestPaths
