// Registration of the document file type with the desktop, in the XDG form.
//
// Registering writes a MIME type for "*<ext>" ($XDG_DATA_HOME/mime/packages/<typeId>.xml) and
// a desktop entry that opens such files with this program
// ($XDG_DATA_HOME/applications/<typeId>.desktop); removing deletes both. $XDG_DATA_HOME is
// ~/.local/share when unset. The desktop's caches are refreshed when their tools exist.
#pragma once

#include "platform/base/CString.h"

// ext with its dot (".qvn"), typeId ("Quorvin.Document"). TRUE when both files were written.
BOOL RegisterDocumentFileType(LPCWSTR ext, LPCWSTR typeId, LPCWSTR typeName, LPCWSTR appName);
BOOL UnregisterDocumentFileType(LPCWSTR ext, LPCWSTR typeId);
// The type id registered for ext by this program, or an empty text.
CString QueryDocumentFileType(LPCWSTR ext);
// The MIME type name of a type id ("Quorvin.Document" -> "application/x-quorvin-document").
CString DocumentMimeType(LPCWSTR typeId);
