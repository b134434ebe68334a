/*
 * Delivers a resource by trying the compiled-in copy and then the disk folder, both through one
 * reader that appends only after a complete read without error.
 */
#include "startup/ResourceStore.h"

#include "framework/Paths.h"

#include <QFile>

namespace GResourse {
namespace {
bool ReadWhole(const QString &path, QByteArray &target)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    target += bytes;
    return true;
}
}

bool Load(const char *name, QByteArray &target)
{
    if (!name || !*name) return false;
    const QString n = QString::fromLatin1(name);
    // Only plain names pass: "a/b", "a\b" and "..\a" are refused before either place is tried.
    if (n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n.startsWith(QLatin1Char('.'))) return false;
    if (ReadWhole(QStringLiteral(":/nk3d/") + n, target)) return true;
    if (Paths::ProgramFolder().isEmpty()) return false;
    return ReadWhole(Paths::FindCaseInsensitive(Paths::Join(QStringLiteral("\\Resources")), n), target);
}
}
