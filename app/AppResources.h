// Registers the program's frame resources (string table, menus, tool bar) with the framework.
#pragma once

// Idempotent; the application object does it when it is made, before any window.
void RegisterAppResources();
