// Scrambled passwords of the saved connections: an alphabet letter, then the password's
// ANSI code-page bytes written six bits a character in that alphabet.
//
// The scrambling only keeps a password from being read at a glance; it is the form the
// sibling editor reads from a shared profile, not a protection. The alphabets are a setting
// (section "SETUP", key "PASSWORD_ALPHABETS" of the program's own profile) whose default is
// the table built in here.
#pragma once

#include "platform/base/CString.h"

// Alphabets numbered 0 to 10 (scrambling picks one of 0 to 9), each of 64 distinct characters.
constexpr int kScrambleAlphabetCount = 11;
constexpr int kScrambleAlphabetSize = 64;
// The longest scrambled text and so the longest password in bytes of the ANSI code page.
constexpr int kMaxScrambledChars = 255;
constexpr int kMaxPasswordBytes = 189;

// FALSE when the password cannot be stored so that it comes back unchanged (a character
// outside the ANSI code page, or more than kMaxPasswordBytes bytes); out is then empty.
// An empty password gives an empty text.
BOOL ScramblePassword(LPCWSTR plain, CString& out);
// Never fails: a text that does not decode cleanly gives whatever the decoding yields.
CString UnscramblePassword(LPCWSTR scrambled);

// The built-in table: the 11 alphabets one after the other (704 characters).
CString DefaultScrambleAlphabets();
// Takes the table from text in the same form; FALSE (table unchanged) when it is not 11
// alphabets of 64 distinct non-zero characters.
BOOL SetScrambleAlphabets(LPCWSTR text);
// Reads the setting from the program's own profile; a missing or malformed value gives the
// built-in table.
void RefreshScrambleAlphabets();
