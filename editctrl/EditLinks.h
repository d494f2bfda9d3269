// Addresses in a line of the edit text: web addresses after their scheme or "www.", and mail
// addresses around an "@".
#pragma once

#include <utility>
#include <vector>

#include "platform/base/wintypes.h"

// The [start, end) unit ranges of every address in the n units of text, in text order.
void FindLinks(const WCHAR* text, int n, std::vector<std::pair<int, int>>& out);
