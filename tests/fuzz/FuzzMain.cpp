// The libFuzzer entry of one target; the target is chosen at build time by NK3D_FUZZ_TARGET.
#include "FuzzTargets.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::NK3D_FUZZ_TARGET(data, size);
    return 0;
}
