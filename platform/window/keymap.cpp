// Keys: the Qt-key -> VK table (Japanese 106/109 layout), tracked key state, key names.
#include <QChar>
#include <QCursor>
#include <cstring>

#include "platform/base/CString.h"
#include "platform/base/wstr.h"
#include "platform/window/input.h"
#include "platform/window/qt/QvKeys.h"

namespace {

// clang-format off
struct CharKey { char16_t normal; char16_t shifted; UINT vk; };
// Punctuation and digits of the JIS keyboard: the unshifted and shifted character of each key.
const CharKey kCharKeys[] = {
    {u'1', u'!', '1'}, {u'2', u'"', '2'}, {u'3', u'#', '3'}, {u'4', u'$', '4'},
    {u'5', u'%', '5'}, {u'6', u'&', '6'}, {u'7', u'\'', '7'}, {u'8', u'(', '8'},
    {u'9', u')', '9'}, {u'0', 0, '0'},
    {u'-', u'=', VK_OEM_MINUS}, {u'^', u'~', VK_OEM_7},  {u'\\', u'|', VK_OEM_5},
    {u'@', u'`', VK_OEM_3},     {u'[', u'{', VK_OEM_4},  {u';', u'+', VK_OEM_PLUS},
    {u':', u'*', VK_OEM_1},     {u']', u'}', VK_OEM_6},  {u',', u'<', VK_OEM_COMMA},
    {u'.', u'>', VK_OEM_PERIOD},{u'/', u'?', VK_OEM_2},  {0, u'_', VK_OEM_102},
    {u' ', 0, VK_SPACE},
};

// Keys whose Qt code says nothing about their VK. Several Qt keys may share one VK: Return and the
// keypad's Enter are both VK_RETURN, and Backtab, which Qt reports for Shift+Tab, is VK_TAB.
struct QtKey { int key; UINT vk; };
const QtKey kQtKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},      {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},          {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},            {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},    {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},        {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Meta, VK_LWIN},        {Qt::Key_Menu, VK_APPS},       {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_Print, VK_SNAPSHOT},   {Qt::Key_CapsLock, VK_CAPITAL},{Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},{Qt::Key_Clear, VK_CLEAR},     {Qt::Key_Help, VK_HELP},
    {Qt::Key_Henkan, VK_CONVERT},   {Qt::Key_Muhenkan, VK_NONCONVERT},
    {Qt::Key_Zenkaku_Hankaku, VK_KANJI}, {Qt::Key_Hiragana_Katakana, VK_KANA},
    {Qt::Key_yen, VK_OEM_5},        {Qt::Key_Underscore, VK_OEM_102},
};

// Searched by vk in ScanCode and by scan code in GetKeyNameTextW. Scan codes may repeat: 0x45 is
// Num Lock when extended and Pause when not.
struct KeyName { UINT vk; UINT scan; bool extended; const char16_t* name; };
const KeyName kKeyNames[] = {
    {VK_ESCAPE, 0x01, false, u"Esc"},       {VK_BACK, 0x0E, false, u"Backspace"},
    {VK_TAB, 0x0F, false, u"Tab"},          {VK_RETURN, 0x1C, false, u"Enter"},
    {VK_CONTROL, 0x1D, false, u"Ctrl"},     {VK_SHIFT, 0x2A, false, u"Shift"},
    {VK_MENU, 0x38, false, u"Alt"},         {VK_SPACE, 0x39, false, u"Space"},
    {VK_CAPITAL, 0x3A, false, u"Caps Lock"},{VK_NUMLOCK, 0x45, true, u"Num Lock"},
    {VK_SCROLL, 0x46, false, u"Scroll Lock"},{VK_HOME, 0x47, true, u"Home"},
    {VK_UP, 0x48, true, u"Up"},             {VK_PRIOR, 0x49, true, u"Page Up"},
    {VK_LEFT, 0x4B, true, u"Left"},         {VK_RIGHT, 0x4D, true, u"Right"},
    {VK_END, 0x4F, true, u"End"},           {VK_DOWN, 0x50, true, u"Down"},
    {VK_NEXT, 0x51, true, u"Page Down"},    {VK_INSERT, 0x52, true, u"Insert"},
    {VK_DELETE, 0x53, true, u"Delete"},     {VK_APPS, 0x5D, true, u"Application"},
    {VK_PAUSE, 0x45, false, u"Pause"},      {VK_SNAPSHOT, 0x37, true, u"Prnt Scrn"},
    {VK_CONVERT, 0x79, false, u"Convert"},  {VK_NONCONVERT, 0x7B, false, u"Nonconvert"},
};
// Indexed by vk - 'A', while the codes follow the rows of the keyboard: 'A' is 0x1E, but 'Q' is
// 0x10.
const UINT kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25,
                              0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F,
                              0x11, 0x2D, 0x15, 0x2C};
// clang-format on

BYTE g_keys[256];     // 0x80 while down, 0x01 toggled
POINT g_cursor{0, 0}; // the pointer position set by SetCursorPos

// Keys that carry the extended bit (bit 24) in a key message's lParam, which tells the arrow and
// editing keys from the keypad keys with the same scan codes.
bool IsExtended(UINT vk) {
    switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_APPS:
    case VK_LWIN:
    case VK_RWIN:
    case VK_RCONTROL:
    case VK_RMENU:
        return true;
    default:
        return false;
    }
}

// Computes the codes of digits and function keys and takes letters and named keys from the tables.
// Answers 0 for a key found in none of them.
UINT ScanCode(UINT vk) {
    if (vk >= 'A' && vk <= 'Z')
        return kLetterScan[vk - 'A'];
    if (vk >= '1' && vk <= '9')
        return 0x02 + (vk - '1');
    // 0 stands after 9 on the keyboard row, so it follows 9's code 0x0A instead of preceding 1's
    // code 0x02.
    if (vk == '0')
        return 0x0B;
    if (vk >= VK_F1 && vk <= VK_F1 + 9)
        return 0x3B + (vk - VK_F1);
    // F1 to F10 run from 0x3B to 0x44. The next two codes belong to Num Lock and Scroll Lock, so
    // F11 and F12 are 0x57 and 0x58.
    if (vk == VK_F1 + 10 || vk == VK_F1 + 11)
        return 0x57 + (vk - VK_F1 - 10);
    for (const KeyName& k : kKeyNames)
        if (k.vk == vk)
            return k.scan;
    return 0;
}

// The table entry of a digit, punctuation key or space, or null for other keys.
const CharKey* CharKeyOf(UINT vk) {
    for (const CharKey& k : kCharKeys)
        if (k.vk == vk)
            return &k;
    return nullptr;
}

} // namespace

namespace qvkeys {

// Goes from the most specific rule to the most general, and the first match wins. The keypad tests
// must come before the character table, which would turn a keypad 5 into the '5' of the main row.
UINT VirtualKey(int key, Qt::KeyboardModifiers mods) {
    // Qt's letter codes are the upper-case ASCII letters, as are the virtual keys.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return UINT(key);
    if ((mods & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9)
        return VK_NUMPAD0 + UINT(key - Qt::Key_0);
    if (mods & Qt::KeypadModifier) {
        switch (key) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        // Other keypad keys, such as Enter or the arrows, are found in the tables below.
        default:
            break;
        }
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    for (const QtKey& k : kQtKeys)
        if (k.key == key)
            return k.vk;
    // Qt names a punctuation key by the character it typed, so both columns are searched: Shift+1
    // arrives as '!' and gives '1'. Key 0 is kept out because 0 marks an empty column in the
    // table.
    if (key > 0 && key < 0x80) {
        for (const CharKey& k : kCharKeys)
            if (k.normal == key || k.shifted == key)
                return k.vk;
    }
    return 0;
}

// Packs the lParam of a key message: repeat count 1, scan code in bits 16 to 23, extended in bit
// 24, Alt in bit 29, previously down in bit 30, release in bit 31. Pressing Left (0x4B, extended)
// gives 0x014B0001 and releasing it 0xC14B0001.
LPARAM KeyLParam(UINT vk, bool press, bool autoRepeat, bool alt) {
    DWORD lp = 1 | (ScanCode(vk) << 16);
    if (IsExtended(vk))
        lp |= 1u << 24;
    if (alt)
        lp |= 1u << 29;
    // A released key was down before, so a release sets both top bits; a press sets bit 30 just
    // for auto-repeat.
    if (!press)
        lp |= 3u << 30;
    else if (autoRepeat)
        lp |= 1u << 30;
    return LPARAM(lp);
}

// The characters a key press types, possibly none. Ctrl alone gives control codes and Alt alone
// nothing; Ctrl and Alt together go on to the event's text, since AltGr characters can arrive that
// way.
QString Characters(const QKeyEvent* e, UINT vk) {
    Qt::KeyboardModifiers mods = e->modifiers();
    bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
    int key = e->key();
    if (alt && !ctrl)
        return QString(); // Alt chords type nothing
    if (ctrl && !alt) {
        // Ctrl+A is 0x01 and Ctrl+Z 0x1A; Shift makes no difference.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QString(QChar(char16_t(key - Qt::Key_A + 1)));
        switch (key) {
        case Qt::Key_BracketLeft:
            return QString(QChar(0x1B));
        case Qt::Key_Backslash:
        case Qt::Key_yen:
            return QString(QChar(0x1C));
        case Qt::Key_BracketRight:
            return QString(QChar(0x1D));
        case Qt::Key_AsciiCircum:
            return QString(QChar(0x1E));
        case Qt::Key_Underscore:
            return QString(QChar(0x1F));
        // Ctrl+Enter types a line feed, plain Enter a carriage return (below).
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QString(QChar(0x0A));
        case Qt::Key_Backspace:
            return QString(QChar(0x7F));
        case Qt::Key_Space:
            return QString(QChar(0x20));
        default:
            return QString();
        }
    }
    // Decided by virtual key, so these give the same character whatever text Qt attached to the
    // event.
    switch (vk) {
    case VK_TAB:
        return QString(QChar(0x09)); // Backtab arrives with text 0x0B
    case VK_RETURN:
        return QString(QChar(0x0D));
    case VK_ESCAPE:
        return QString(QChar(0x1B));
    case VK_BACK:
        return QString(QChar(0x08));
    case VK_DELETE:
        return QString();
    default:
        break;
    }
    QString out;
    // Drops control characters, which the cases above have already dealt with.
    for (QChar c : e->text())
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    return out;
}

// Records a press or release and is the one place here that flips the toggle bit.
void SetKeyDown(UINT vk, bool down) {
    // 0 is VirtualKey's answer for an unknown key; above 255 would fall outside g_keys.
    if (vk == 0 || vk > 255)
        return;
    BYTE& k = g_keys[vk];
    // Flips on the change from up to down, so auto-repeat leaves it alone. From 0x00, Caps Lock
    // goes to 0x81 when pressed, 0x01 when released, 0x80 when pressed again and 0x00 at the end.
    if (down && !(k & 0x80))
        k ^= 0x01;
    k = BYTE(down ? (k | 0x80) : (k & ~0x80));
}

// Brings Shift, Ctrl and Alt in line with an event's modifiers, so that a release that was not
// delivered here does not leave a key down. The toggle bits stay as they are.
void TrackModifiers(Qt::KeyboardModifiers mods) {
    auto set = [](UINT vk, bool down) {
        g_keys[vk] = BYTE(down ? (g_keys[vk] | 0x80) : (g_keys[vk] & ~0x80));
    };
    set(VK_SHIFT, mods & Qt::ShiftModifier);
    set(VK_CONTROL, mods & Qt::ControlModifier);
    set(VK_MENU, mods & Qt::AltModifier);
}

// Takes the full set of held buttons: one missing from it is marked as up.
void TrackButtons(Qt::MouseButtons buttons) {
    auto set = [](UINT vk, bool down) {
        g_keys[vk] = BYTE(down ? (g_keys[vk] | 0x80) : (g_keys[vk] & ~0x80));
    };
    set(VK_LBUTTON, buttons & Qt::LeftButton);
    set(VK_RBUTTON, buttons & Qt::RightButton);
    set(VK_MBUTTON, buttons & Qt::MiddleButton);
}

} // namespace qvkeys

// ---- input.h -----------------------------------------------------------------------------

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    BYTE k = g_keys[vk];
    // The left and right modifier keys answer with the state of the common key, so the two sides
    // can't be told apart.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        k = g_keys[VK_SHIFT];
    else if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        k = g_keys[VK_CONTROL];
    else if (vk == VK_LMENU || vk == VK_RMENU)
        k = g_keys[VK_MENU];
    // Bit 15 is the sign of a SHORT, so a key that is down also tests as negative.
    return SHORT(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
    return SHORT(GetKeyState(vk) & 0x8000);
}

// 'a' gives 0x41, 'A' gives 0x141 and '!' gives 0x131, the '1' key with Shift.
SHORT VkKeyScanW(WCHAR ch) {
    if (ch >= u'a' && ch <= u'z')
        return SHORT(ch - u'a' + 'A');
    if (ch >= u'A' && ch <= u'Z')
        return SHORT(0x100 | ch);
    for (const CharKey& k : kCharKeys) {
        // The test for nonzero keeps the character 0 from matching an empty column.
        if (k.normal && k.normal == ch)
            return SHORT(k.vk);
        if (k.shifted && k.shifted == ch)
            return SHORT(0x100 | k.vk);
    }
    switch (ch) {
    case 0x08:
        return VK_BACK;
    case 0x09:
        return VK_TAB;
    case 0x0D:
        return VK_RETURN;
    case 0x1B:
        return VK_ESCAPE;
    default:
        return -1;
    }
}

UINT MapVirtualKeyW(UINT code, UINT mapType) {
    switch (mapType) {
    case MAPVK_VK_TO_VSC:
        return ScanCode(code);
    case MAPVK_VSC_TO_VK:
        // Tries the virtual keys upwards, so the lowest wins where a scan code is shared: 0x45
        // gives VK_PAUSE (0x13), not VK_NUMLOCK (0x90).
        for (UINT vk = 1; vk < 256; ++vk)
            if (ScanCode(vk) == code)
                return vk;
        return 0;
    case MAPVK_VK_TO_CHAR:
        if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
            return code;
        // The key of VK_OEM_102 has no unshifted character in the table, so it answers '_'.
        if (const CharKey* k = CharKeyOf(code))
            return k->normal ? k->normal : k->shifted;
        if (code >= VK_NUMPAD0 && code <= VK_NUMPAD9)
            return u'0' + (code - VK_NUMPAD0);
        return 0;
    default:
        return 0;
    }
}

// Reads the scan code and extended bit as KeyLParam packs them. Keys without a table name get one
// from their virtual key.
int GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    UINT scan = (DWORD(lParam) >> 16) & 0xFF;
    bool extended = (DWORD(lParam) >> 24) & 1;
    std::u16string name;
    // Enter, Ctrl and Alt match with either extended bit, since the keypad's Enter and the
    // right-hand Ctrl and Alt differ from the others in that bit alone.
    for (const KeyName& k : kKeyNames)
        if (k.scan == scan &&
            (k.extended == extended || k.vk == VK_RETURN || k.vk == VK_CONTROL || k.vk == VK_MENU))
            name = k.name;
    if (name.empty()) {
        // Scan code 0x3F maps to VK_F5 and gives "F5"; 0x1E maps to 'A' and gives "A".
        UINT vk = MapVirtualKeyW(scan, MAPVK_VSC_TO_VK);
        if (vk >= VK_F1 && vk <= VK_F1 + 23)
            name = u"F" + std::u16string(CString::FromUtf8(std::to_string(vk - VK_F1 + 1)).str());
        else if (UINT ch = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR))
            name = std::u16string(1, char16_t(ch));
    }
    // Cuts the name to leave room for the terminator, which the returned length does not count. An
    // unknown key gives an empty string and 0.
    int n = std::min(size - 1, int(name.size()));
    std::memcpy(buffer, name.data(), size_t(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return n;
}

// Asks Qt for the pointer's current screen position; unlike the key states, it does not come from
// tracked events.
BOOL GetCursorPos(LPPOINT point) {
    if (!point)
        return FALSE;
    QPoint p = QCursor::pos();
    *point = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    QCursor::setPos(x, y);
    g_cursor = POINT{x, y};
    return TRUE;
}
