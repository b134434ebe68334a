#pragma once
// Hands the memory the process has freed back to the system, so that what is made next lands
// on fresh pages (page faults, as in a process's first open). The programs take their memory
// from tcmalloc where the build links it (see the top CMakeLists.txt) and from glibc otherwise;
// glibc's malloc_trim does not reach tcmalloc's free lists.
#include <malloc.h>

extern "C" void MallocExtension_ReleaseFreeMemory(void) __attribute__((weak));

inline void ReleaseFreedMemory()
{
    if (MallocExtension_ReleaseFreeMemory)
        MallocExtension_ReleaseFreeMemory();
    else
        malloc_trim(0);
}
