// The menu resources of the table view, as data: the framework's menu registry takes them.
#pragma once

#include "platform/framework/resources.h"

// Menu resource 137: its first submenu is the table view's context menu.
MenuTemplate MakeViewContextMenuTemplate();
