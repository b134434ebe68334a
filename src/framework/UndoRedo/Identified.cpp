/*
 * Hands out increasing identifiers from one counter, which a restored identifier can only raise.
 */
#include "framework/UndoRedo/Identified.h"

namespace UndoRedo {

namespace {
uint64_t gLastIdentifier = 0;
}

uint64_t NextIdentifier() { return ++gLastIdentifier; }

void ReserveIdentifier(uint64_t id)
{
    if (id > gLastIdentifier) gLastIdentifier = id;
}

}
