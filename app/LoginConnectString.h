// The client-library connection string of the login dialog.
#pragma once

#include "platform/base/CString.h"

// The value inside single quotes with every backslash and single quote escaped by a backslash,
// so that no value can end its quotes and add settings of its own.
CString QuoteConnectValue(LPCWSTR value);

// "host = '%s' port = '%s' dbname = '%s' user = '%s' password = '%s' %s": the five values
// quoted, the options text appended after one blank as typed (it may hold further settings).
CString BuildConnectString(LPCWSTR host, LPCWSTR port, LPCWSTR dbname, LPCWSTR user,
                           LPCWSTR password, LPCWSTR options);
