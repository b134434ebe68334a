#pragma once
// The main window's own payloads of the project file: the four view cameras ("GLOCAME.") and
// the project options ("PROJOPT."). Plain data here; the main window applies them to its views.
#include "framework/Serialization/MemoryCursor.h"

#include <QString>
#include <array>
#include <cstdint>

namespace Project {

struct TViewCameraRecord {
    float Eye[3] = {0, 0, 0};
    float Target[3] = {0, 0, 1};
    float Up[3] = {0, 1, 0};
    float FieldOfView = 0.785398f;
    int32_t Kind = 0; // 0 perspective, 1 orthographic
};

// Four 44-byte records, view 0 first, then 20 zero bytes: 196 bytes.
struct TViewCameras {
    std::array<TViewCameraRecord, 4> Views;

    static constexpr uint32_t Size() { return 196; }
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // Consumes the four records (176 bytes).
    void Read(InfoFurniture::TMemoryCursor &cursor);
};

struct TProjectOptions {
    int32_t Layout = 1;                     // view layout number 1..12
    std::array<QString, 4> Captions;        // at most 15 characters each
    std::array<int32_t, 4> RenderModes{};   // present when the payload is longer than 132 bytes
    std::array<int32_t, 3> RoomSize{};      // length, height, width; present from 160 bytes
    bool HasRenderModes = true;
    bool HasRoomSize = true;

    static constexpr uint32_t Size() { return 160; }
    static constexpr int CaptionLength = 15;
    void Write(InfoFurniture::TMemoryCursor &cursor) const;
    // `length` is the payload length: 132 bytes hold layout and captions, 148 add the render
    // modes, 160 the room size. A shorter payload is damaged.
    void Read(InfoFurniture::TMemoryCursor &cursor, uint32_t length);
    // A caption stored in Russian (its first byte a cp1251 letter 0xC0..0xFF) is shown translated.
    static bool IsRussianCaption(const QString &caption);
};

}
