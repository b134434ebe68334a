#include "framework/Serialization/MemoryImage.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace InfoFurniture {

namespace {
// Address space only: nothing is committed until written, so the range can be far larger than
// any image. A system that refuses it gets a smaller range.
constexpr std::size_t kLargestRange = std::size_t(1) << 36;
constexpr std::size_t kSmallestRange = std::size_t(1) << 26;
// Committed in steps that at least double, so a large image costs a handful of system calls.
// Steps of whole 2 MiB pages from a 2 MiB boundary let the system back the image with large
// pages: a fresh page costs a fault each, and small pages would take hundreds of them.
constexpr std::size_t kStep = std::size_t(2) << 20;
// What an image keeps committed for the next one; more is handed back when it starts again.
constexpr std::size_t kKept = std::size_t(1) << 25;

std::size_t RoundUp(std::size_t n, std::size_t step) { return (n + step - 1) / step * step; }
}

TMemoryImage::TMemoryImage()
{
    for (std::size_t range = kLargestRange; range >= kSmallestRange; range /= 2) {
        void *p = mmap(nullptr, range + kStep, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            FMapped = static_cast<unsigned char *>(p);
            FBase = FMapped + (kStep - reinterpret_cast<std::uintptr_t>(p) % kStep) % kStep;
            FReserved = range;
            break;
        }
    }
    if (!FBase) throw std::bad_alloc();
    madvise(FBase, FReserved, MADV_HUGEPAGE); // a hint; without it the image works the same
    FCursor = TMemoryCursor(FBase, 0);
    FCursor.FImage = this;
}

TMemoryImage::~TMemoryImage() { munmap(FMapped, FReserved + kStep); }

TMemoryCursor &TMemoryImage::Start()
{
    if (FCommitted > kKept) {
        // A rare huge image: its pages beyond what the next one is likely to use go back.
        madvise(FBase + kKept, FCommitted - kKept, MADV_DONTNEED);
        mprotect(FBase + kKept, FCommitted - kKept, PROT_NONE);
        FCommitted = kKept;
    }
    FCursor = TMemoryCursor(FBase, FCommitted);
    FCursor.FImage = this;
    return FCursor;
}

QByteArray TMemoryImage::View() const { return QByteArray::fromRawData(Data(), static_cast<qsizetype>(Size())); }

QByteArray TMemoryImage::Bytes() const { return QByteArray(Data(), static_cast<qsizetype>(Size())); }

void TMemoryImage::Grow(TMemoryCursor &cursor, std::size_t n)
{
    // Only the image's own cursor grows it, and only while it is not narrowed to a part.
    if (&cursor != &FCursor || cursor.FEnd != FBase + FCommitted) cursor.ThrowPastEnd(n);
    const std::size_t used = cursor.Offset();
    if (n > FReserved - used) cursor.ThrowPastEnd(n);
    std::size_t committed = RoundUp(std::max(used + n, FCommitted + std::max(FCommitted, kStep)), kStep);
    committed = std::min(committed, FReserved);
    if (mprotect(FBase + FCommitted, committed - FCommitted, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
    FCommitted = committed;
    cursor.FEnd = FBase + FCommitted;
}

void TMemoryCursor::Extend(std::size_t n)
{
    if (!FImage) ThrowPastEnd(n);
    FImage->Grow(*this, n);
}

}
