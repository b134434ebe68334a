/*
 * Turns the view cameras and project options into fixed byte layouts and back through a memory
 * cursor. Nothing in the bytes names a field, so each Write and its Read must keep the same order
 * and sizes. Fields that a shorter options payload may lack stand last, and Read notes in two
 * flags which of them came.
 */
#include "project/ProjectPayloads.h"

#include "framework/Cp1251.h"
#include "framework/Translate.h"

namespace Project {

void TViewCameras::Write(InfoFurniture::TMemoryCursor &cursor) const
{
    for (const TViewCameraRecord &v : Views) {
        cursor.Put(v.Eye, 12);
        cursor.Put(v.Target, 12);
        cursor.Put(v.Up, 12);
        cursor.Put(&v.FieldOfView, 4);
        cursor.Put(&v.Kind, 4);
    }
    const char zeros[20] = {};
    cursor.Put(zeros, 20);
}

void TViewCameras::Read(InfoFurniture::TMemoryCursor &cursor)
{
    // Asks for 4 * 44 = 176 bytes, leaving out the 20 closing zeros of Write, which are never
    // read.
    cursor.Need(176);
    for (TViewCameraRecord &v : Views) {
        cursor.Get(v.Eye, 12);
        cursor.Get(v.Target, 12);
        cursor.Get(v.Up, 12);
        cursor.Get(&v.FieldOfView, 4);
        cursor.Get(&v.Kind, 4);
    }
}

void TProjectOptions::Write(InfoFurniture::TMemoryCursor &cursor) const
{
    cursor.Put(&Layout, 4);
    for (const QString &caption : Captions) {
        char slot[32] = {};
        // Cutting to 15 characters, one cp1251 byte each, keeps the copy inside the slot and
        // leaves zeros behind it for Read to find.
        const QByteArray bytes = Cp1251::FromString(caption.left(CaptionLength));
        std::memcpy(slot, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        cursor.Put(slot, 32);
    }
    cursor.Put(RenderModes.data(), 16);
    cursor.Put(RoomSize.data(), 12);
}

void TProjectOptions::Read(InfoFurniture::TMemoryCursor &cursor, uint32_t length)
{
    // 4 bytes of layout and 4 * 32 of captions make 132.
    if (length < 132) throw NkDamagedData(TranslateText(QStringLiteral("Неверный формат файла !")));
    cursor.Get(&Layout, 4);
    for (QString &caption : Captions) {
        char slot[32];
        cursor.Get(slot, 32);
        const void *zero = std::memchr(slot, 0, sizeof slot);
        // A slot without a zero counts as 32 bytes long and is then cut to 15.
        const qsizetype n = zero ? static_cast<const char *>(zero) - slot : qsizetype(sizeof slot);
        caption = Cp1251::ToString(slot, std::min<qsizetype>(n, CaptionLength));
    }
    HasRenderModes = length > 132;
    if (HasRenderModes) cursor.Get(RenderModes.data(), 16);
    // With a length of 148 the render modes are read, while RoomSize keeps its earlier values and
    // its flag turns false.
    HasRoomSize = length >= 160;
    if (HasRoomSize) cursor.Get(RoomSize.data(), 12);
}

bool TProjectOptions::IsRussianCaption(const QString &caption)
{
    if (caption.isEmpty()) return false;
    const unsigned char first = static_cast<unsigned char>(Cp1251::FromChar(caption.at(0).unicode()));
    return first >= 0xC0;
}

}
