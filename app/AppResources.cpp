// Registers the frame's string table, menus and tool bar of res/ with the framework.
#include "app/AppResources.h"

#include "res/ResFrame.h"

void RegisterAppResources() {
    for (const StringResourceEntry& e : FrameStringTable())
        RegisterStringResource(e.id, e.text);
    RegisterToolBarTemplate(MainFrameToolBar());
    // A menu bar that another part of the program registers under the same id replaces ours.
    if (!FindMenuTemplate(MainFrameMenu().id))
        RegisterMenuTemplate(MainFrameMenu());
    RegisterMenuTemplate(GridCalcMenu());
}
