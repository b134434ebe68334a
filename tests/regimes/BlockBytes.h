#pragma once
// The bytes a counting-and-writing serializer gives, checked to agree with its count.
#include "framework/Serialization/MemoryCursor.h"
#include "framework/Serialization/InfoMemory.h"

#include <QByteArray>
#include <gtest/gtest.h>

template <class Memory> QByteArray BlockFrom(Memory memory)
{
    QByteArray bytes(qsizetype(memory(nullptr, InfoFurniture::MEMORY_COUNT)), '\0');
    auto cursor = InfoFurniture::TMemoryCursor::ForWrite(bytes);
    EXPECT_EQ(memory(&cursor, InfoFurniture::MEMORY_WRITE), uint32_t(bytes.size()));
    EXPECT_TRUE(cursor.AtEnd());
    return bytes;
}
