// SQL text pieces of the table editor: quoted literals and names, and the caller's message buffer.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/wintypes.h"

struct PgSession;

// 1 when a backslash inside '...' is an escape on this session: the server does not report
// "standard_conforming_strings" as "on" (it is off, or the server is too old to report it).
int SqlBackslashIsEscape(const PgSession* session);

// Appends text between single quotes: every quote doubled, and every backslash doubled as well
// when backslashEscape is set, so that the value reads back exactly as given.
void AppendSqlLiteral(CString& out, const WCHAR* text, int backslashEscape);
CString SqlLiteral(const WCHAR* text, int backslashEscape);
// The inside of such a literal, without the quotes (for a '%s' of a statement text).
CString SqlLiteralBody(const WCHAR* text, int backslashEscape);

// Appends a name between double quotes with every double quote doubled.
void AppendSqlName(CString& out, const WCHAR* name);
CString SqlName(const WCHAR* name);

// Writes text into a message buffer of PG_MESSAGE_CAPACITY characters (null: nothing), cut on
// a character boundary.
void WriteMessageText(WCHAR* message, const WCHAR* text);
// Appends tail to the text in a message buffer. When both do not fit, the text already there is
// cut, not the tail (what the program appends says what became of the edits); a tail longer
// than half the buffer is cut to that half first.
void AppendMessageTail(WCHAR* message, const WCHAR* tail);

// The table text of statements and titles: "schema"."name", or "name" alone without a schema.
CString MakeTableText(const WCHAR* schema, const WCHAR* name);
// Splits a table text at its first point outside double quotes. Quoted parts lose their quotes
// (a doubled quote inside reads as one) and keep any point inside them; without a point the
// schema is empty.
void SplitQualifiedName(const WCHAR* text, CString* schema, CString* table);
