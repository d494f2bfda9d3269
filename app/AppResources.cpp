// Registers the dialog templates, string table, menus and tool bar of res/ with the layers below.
#include "app/AppResources.h"

#include "res/ResDialogs.h"
#include "res/ResFrame.h"

void RegisterAppResources() {
    RegisterDialogTemplates(AllDialogTemplates());
    for (const StringResourceEntry& e : FrameStringTable())
        RegisterStringResource(e.id, e.text);
    RegisterToolBarTemplate(MainFrameToolBar());
    // A menu bar that another part of the program registers under the same id replaces ours.
    if (!FindMenuTemplate(MainFrameMenu().id))
        RegisterMenuTemplate(MainFrameMenu());
    RegisterMenuTemplate(GridCalcMenu());
}
