#pragma once
// A growing image that serializers write into without counting it first: each block fills in
// its own size when it closes, so a save walks its objects once. The bytes never move while the
// image grows (an address range is reserved up front and committed as the writer reaches it):
// a serializer may keep a pointer into what it wrote, as it may with a cursor over a fixed buffer.
#include "framework/Serialization/MemoryCursor.h"

#include <QByteArray>
#include <cstddef>

namespace InfoFurniture {

class TMemoryImage {
public:
    TMemoryImage();
    ~TMemoryImage();
    TMemoryImage(const TMemoryImage &) = delete;
    TMemoryImage &operator=(const TMemoryImage &) = delete;

    // Starts an empty image and returns the cursor that writes it. The memory of earlier images
    // is written over, so an owner that saves again and again keeps its pages warm.
    TMemoryCursor &Start();
    TMemoryCursor &Cursor() { return FCursor; }

    const char *Data() const { return reinterpret_cast<const char *>(FBase); }
    std::size_t Size() const { return FCursor.Offset(); }
    // The bytes written so far, without a copy: valid until the next Start or the image's end.
    QByteArray View() const;
    // A copy of the bytes written so far.
    QByteArray Bytes() const;

private:
    friend class TMemoryCursor;
    void Grow(TMemoryCursor &cursor, std::size_t n);

    unsigned char *FMapped = nullptr; // the reservation as mapped
    unsigned char *FBase = nullptr;   // its first large-page boundary, where the image starts
    std::size_t FReserved = 0;
    std::size_t FCommitted = 0;
    TMemoryCursor FCursor;
};

}
