// The search and replacement histories in the profile ("0".."9" newest first, option bits under
// "status_%d"), and the combo-box helper the search, replace and filter dialogs share.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/wintypes.h"

class CComboBox;

// The profile sections of the histories.
#define SEARCH_HISTORY_SECTION u"SEARCH_TEXT"
#define REPLACE_HISTORY_SECTION u"REPLACE_TEXT"
// Every caller keeps ten entries.
#define SEARCH_HISTORY_COUNT 10

// Empties the combo box and fills it with the entries "0".."count-1" up to the first missing
// key (an empty value is an entry); with bits, "status_%d" of each entry (missing: 0) goes into
// bits[i]. Answers the number of entries.
int LoadSearchHistory(CComboBox* combo, const WCHAR* section, int count, int* bits);

// Puts text at the top of the history: older entries that are neither empty nor equal to text
// move down one place, the oldest beyond count are dropped, and the keys after the last entry
// are deleted. Nothing is written when entry 0 already is text with the same bits. FALSE when a
// write failed (every key is still tried; the caller reports it, see ReportHistoryNotSaved).
BOOL SaveSearchHistory(const WCHAR* section, int count, const CString& text, int withBits,
                       int bits);
// The one box of a failed history save: "検索の履歴を保存できませんでした", caption "Error".
void ReportHistoryNotSaved(HWND owner);

// write 0: the box's text into text (the typed text of a box with an edit, else the selected
// entry). write 1: selects the first entry equal to text; when there is none and text is not
// empty, text is inserted at the top and selected.
void SelectComboText(CComboBox* combo, CString& text, int write);

// The option bits of the three flags, and back.
int SearchOptionBits(int regex, int matchCase, int matchWidth);
void SplitSearchOptionBits(int bits, int* regex, int* matchCase, int* matchWidth);
