// The login as start-up and "接続先を変更..." run it: the login dialog with the last login's
// fields and the saved connections of the chosen place.
#pragma once

#include "platform/base/CString.h"

struct PgSession;

// Runs the login dialog without a parent, with user, host, port and database of the last login
// from the program's own profile and, when shareConnectInfo is set, the sibling's saved
// connections. On OK: the four fields are stored back, the new session and its connection
// string are handed to the caller (who closes the old session and installs these) and 0 is
// answered. On Cancel: 1, nothing changed.
int RunLoginDialog(int shareConnectInfo, PgSession** session, CString* connectString);
