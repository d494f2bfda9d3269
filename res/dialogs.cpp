// The index of every dialog template compiled into the program, looked up by resource id.
#include <vector>

#include "res/ResDialogs.h"

const std::vector<DialogTemplate>& AllDialogTemplates() {
    static const std::vector<DialogTemplate> all = [] {
        std::vector<DialogTemplate> v;
        AddTableEditDialogTemplates(v);
        AddGridDialogTemplates(v);
        AddLoginDialogTemplates(v);
        AddTableListDialogTemplates(v);
        AddOptionDialogTemplates(v);
        return v;
    }();
    return all;
}
