#pragma once
// The largest of assimp's 3DS test models (the folder ASSIMP_MODELS names), or empty when there
// is none: the benchmarks' real-world model.
#include <QDir>
#include <QFileInfo>
#include <QString>

inline QString LargestTestModel()
{
    QString best;
    qint64 size = -1;
    for (const QFileInfo &info : QDir(QStringLiteral(ASSIMP_MODELS)).entryInfoList({"*.3ds", "*.3DS"}, QDir::Files))
        if (info.size() > size) size = info.size(), best = info.filePath();
    return best;
}
