// Mapping the pages of a block ahead of its first stores.
#include "platform/base/memmap.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels answer EINVAL and nothing happens
#endif

void PrefaultForWrite(void* begin, size_t bytes) {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t from = (uintptr_t(begin) + page - 1) & ~(page - 1);
    uintptr_t to = (uintptr_t(begin) + bytes) & ~(page - 1);
    if (to > from)
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}
