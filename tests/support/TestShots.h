#pragma once
// Pictures a test keeps for a person to look at: written into the folder NK3D_SHOTS names, none
// without it. Never under fixed names in the shared temporary folder, where a second run on the
// same machine would write over the first one's.
#include <QFile>
#include <QImage>
#include <QString>

namespace TestShots {
// `name` in the shots' folder; empty without NK3D_SHOTS.
inline QString Path(const QString &name)
{
    const QString folder = qEnvironmentVariable("NK3D_SHOTS");
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}
inline void Save(const QImage &picture, const QString &name)
{
    if (const QString path = Path(name); !path.isEmpty()) picture.save(path);
}
// A copy of `file` (a printed page) under `name`.
inline void Keep(const QString &file, const QString &name)
{
    if (const QString path = Path(name); !path.isEmpty()) {
        QFile::remove(path);
        QFile::copy(file, path);
    }
}
} // namespace TestShots
