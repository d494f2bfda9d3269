// The groups of dialog templates compiled into the program; each subsystem's file adds its own.
#pragma once

#include <vector>

#include "platform/controls/DialogTemplate.h"

// Each appends the templates of one subsystem (res/dialogs_<area>.cpp).
void AddTableEditDialogTemplates(std::vector<DialogTemplate>& out);
void AddGridDialogTemplates(std::vector<DialogTemplate>& out);
void AddLoginDialogTemplates(std::vector<DialogTemplate>& out);
void AddTableListDialogTemplates(std::vector<DialogTemplate>& out);
void AddOptionDialogTemplates(std::vector<DialogTemplate>& out);

// Every dialog template of the program, in the order of the groups above.
const std::vector<DialogTemplate>& AllDialogTemplates();
