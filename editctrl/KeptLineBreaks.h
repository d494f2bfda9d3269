// The line breaks of a text loaded into an edit data. The edit data writes every break with
// its one newline type; a text whose breaks are of mixed kinds keeps them here with its lines,
// and Text gives each line of the edited text its own break back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/CString.h"

class CEditData;

class KeptLineBreaks {
public:
    // Remembers text's breaks when they are mixed. Returns the LINE_FEED_ type of its first
    // break (LF when it has none), the type to load the text with.
    int Load(const WCHAR* text);
    void Clear();
    bool IsMixed() const { return !m_breaks.empty(); }
    // The text of d, its lines joined by the breaks kept for them; for a text loaded with
    // mixed breaks only.
    CString Text(const CEditData& d) const;
    // The break after each line but the last of the edited lines, by kind.
    std::vector<unsigned char> Breaks(const std::vector<std::u16string_view>& now) const;

private:
    std::vector<unsigned char> m_breaks;
    std::vector<std::u16string> m_lines; // the loaded lines, with m_breaks only
};
