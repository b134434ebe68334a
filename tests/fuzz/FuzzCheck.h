#pragma once
// What every fuzz entry checks: refusals are fine, a broken internal condition or a broken
// promise of the reader is a finding.
#include "framework/Error.h"
#include "editing/LightShkaf.h"
#include "scene/FurnitureTree.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>

class CMyD3DApp;

namespace Fuzz {

// The fuzzer's input as a byte array.
inline QByteArray Bytes(const uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Aborts (the fuzzer's crash) or calls the handler a test installed.
[[noreturn]] void Finding(const char *what);

// Runs a reader: refusals are fine, a broken internal condition is a finding.
template <class F> void Refusable(F read)
{
    try {
        read();
    } catch (const NkBrokenCondition &e) {
        std::fprintf(stderr, "%s\n", e.what());
        Finding("broken condition while reading");
    } catch (const NkError &) {
    }
}

// What a tree holds must write again: the count and the writer must agree.
void WriteBack(CFurnitureTree &tree);

// The one engine of the entries that need lamps and engine meshes.
CMyD3DApp &EngineApp();

// Two ordinary products on that engine: what a read may not delete, rename or make a lamp.
struct TEngineScene {
    CFurnitureTree Tree;
    // The lamps the read added go with the scene.
    TLamps Lamps;
    Events::TLink LampsProvided;
    TEngineScene();
    void CheckProducts();
};

}
