// What a finding of any entry does.
#include "FuzzCheck.h"
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

namespace {
TFindingHandler gFindingHandler = nullptr;
}

void Finding(const char *what)
{
    if (gFindingHandler) gFindingHandler(what);  // a test's handler throws
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

void SetFindingHandler(TFindingHandler handler) { gFindingHandler = handler; }

}
