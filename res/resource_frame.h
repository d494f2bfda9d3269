// Resource ids of the main frame: its tool bar, menus, status panes and commands.
#pragma once

// clang-format off
#define IDR_MAINFRAME            128   // document string, menu bar, tool bar
#define IDR_GRID_CALC_MENU       158   // the status bar's summary-type menu

// Status-bar panes
#define ID_INDICATOR_CONNECT     59144 // the connection text
#define ID_INDICATOR_DATALOCK    59145 // the data-lock state
#define ID_INDICATOR_GRID_CALC   59146 // the selection summary
#define ID_INDICATOR_END         59147 // "END" while the grid is in End mode

// Commands of the application object and the frame
#define ID_FONT_SETTING          32771
#define ID_OPTIONS               32786
#define ID_LOGIN_INFO            32788
#define ID_RECONNECT             32921
#define ID_KEY_ASSIGN            32945
#define ID_COL_WIDTH             32785 // handled by no window: its button stays disabled

// Summary types of the status bar: command id minus ID_GRID_CALC_SUM is the type
#define ID_GRID_CALC_SUM         35240
#define ID_GRID_CALC_AVERAGE     35241
#define ID_GRID_CALC_MAX         35242
#define ID_GRID_CALC_MIN         35243
#define ID_GRID_CALC_NONE        35244
// clang-format on
