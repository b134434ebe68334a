#pragma once
// The project the save child writes again and again: `count` object records that all carry the
// generation of their save, so a reader can tell a complete file from a mixed or cut one.
#include "project/ProjectFile.h"

#include <QByteArray>

namespace SaveChild {

constexpr int RecordSize = 200;

inline QByteArray Objects(int count, uint32_t generation)
{
    QByteArray out;
    out.reserve(count * RecordSize);
    for (int i = 0; i < count; ++i) {
        QByteArray record = QByteArray("object ") + QByteArray::number(i) + " generation " + QByteArray::number(generation);
        record.resize(RecordSize, '.');
        out += record;
    }
    return out;
}

// The generation of a complete project image of `count` objects; -1 when it is not complete.
inline long long Generation(const QByteArray &image, int count)
{
    if (!Project::LooksLikeProject(image)) return -1;
    const Project::TChunkWalk walk = Project::WalkChunks(image);
    if (walk.Damaged || !walk.EndSeen) return -1;
    for (const Project::TChunk &c : walk.Chunks) {
        if (c.Tag != Project::TAG_OBJECTS || c.Payload.size() != count * RecordSize) continue;
        const int at = c.Payload.indexOf(" generation ");
        const QByteArray first = c.Payload.mid(at + 12, c.Payload.indexOf('.', at) - at - 12);
        const long long generation = first.toLongLong();
        return c.Payload == Objects(count, uint32_t(generation)) ? generation : -1;
    }
    return -1;
}

}
