// The client-library connection string of the login dialog.
#pragma once

#include "platform/base/CString.h"

// The value inside single quotes with every backslash and single quote escaped by a backslash,
// so that no value can end its quotes and add settings of its own.
CString QuoteConnectValue(LPCWSTR value);

// "host = '%s' port = '%s' dbname = '%s' user = '%s' password = '%s' %s": the five values
// quoted, then the settings of the options text. The options text is read as the client
// library reads connection strings, and each setting it makes follows, quoted, so that the
// string holds exactly what the library read from it. FALSE, with the message for the user,
// when the options do not parse or set a keyword that has a field of its own (host, hostaddr,
// port, dbname, user, password), which they would silently override.
BOOL BuildConnectString(LPCWSTR host, LPCWSTR port, LPCWSTR dbname, LPCWSTR user, LPCWSTR password,
                        LPCWSTR options, CString& connectString, CString& message);
