#pragma once
// The int lists of the analysis records (vertex and face numbers of planes, figures, outlines and
// edges) in their owners' blocks, inline in each serializer: the most frequent field of the tree.
#include "framework/Serialization/InfoMemory.h"
#include "framework/Translate.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace InfoAnalysis {

// Copies n int32 values; the short lists of edges and outlines by fixed-size moves instead of a
// call to memcpy.
inline void CopyInts(unsigned char *to, const int32_t *from, std::size_t n)
{
    switch (n) {
    case 0: return;
    case 1: std::memcpy(to, from, 4); return;
    case 2: std::memcpy(to, from, 8); return;
    case 3: std::memcpy(to, from, 8); std::memcpy(to + 8, from + 2, 4); return;
    case 4: std::memcpy(to, from, 16); return;
    default: std::memcpy(to, from, n * 4);
    }
}

// A count and that many int32 values, into a std::vector or an edge's inline list.
template <class M, class V> uint32_t MemoryIntList(M &m, V &values)
{
    int32_t count = static_cast<int32_t>(values.size());
    if constexpr (std::is_same_v<M, InfoFurniture::TInfoMemoryOf<InfoFurniture::MEMORY_WRITE>>) {
        // The count and the values under one bounds check, at the block's own position.
        const std::size_t bytes = 4 + values.size() * 4;
        unsigned char *p = m.Room(bytes);
        std::memcpy(p, &count, 4);
        CopyInts(p + 4, values.data(), values.size());
        m.Add(static_cast<uint32_t>(bytes));
        return static_cast<uint32_t>(bytes);
    }
    const uint32_t before = m.Count();
    m.Field(count);
    if (m.Reading()) {
        // Every value takes 4 bytes: a count beyond the bytes left is damage, not a huge allocation.
        if (count < 0 || static_cast<std::size_t>(count) > m.Remaining() / 4)
            throw NkDamagedData(TranslateText(QStringLiteral("Данные повреждены: неверная длина списка (%1).")).arg(count));
        // Made from the bytes at once: a resize would zero the values first (for the short lists
        // through the container's general insertion path) before the copy.
        const std::size_t bytes = static_cast<std::size_t>(count) * 4u;
        const unsigned char *from = m.Take(bytes); // checks the bytes are there before any is read
        values.assign(InfoFurniture::TRecordIterator<int32_t>(from), InfoFurniture::TRecordIterator<int32_t>(from + bytes));
        m.Add(static_cast<uint32_t>(count) * 4u);
        return m.Count() - before;
    }
    if (count > 0) m.Raw(values.data(), static_cast<uint32_t>(count) * 4u);
    return m.Count() - before;
}

}
