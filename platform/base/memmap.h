// Memory that is about to be written: its pages mapped ahead in one request.
#pragma once

#include <cstddef>

// Asks the system to map the whole pages inside [begin, begin + bytes) for writing now, in one
// request instead of one page fault at each page's first store (a large block that is filled
// from start to end, such as a fetched result's text, otherwise spends a good part of its time
// in those faults). The contents are unchanged (fresh pages read as zero, as they would). Only a
// hint: a system or a range that cannot be mapped ahead is left to fault as usual.
void PrefaultForWrite(void* begin, size_t bytes);
