// The key assignment: records, profile section "ACCELERATOR", defaults and key texts.
#include "app/AccelTable.h"

#include <cstdlib>
#include <cstring>

#include "platform/base/wformat.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "res/resource_commands.h"

namespace {

// Keeps the key-to-command records in one realloc-grown array and turns key presses into texts and
// back. A text goes through ParseKeyText to a pair of fVirt and key, and that pair is what Find,
// removal and assignment work on; MakeKeyText goes the other way for display. Loading, copying and
// restoring the defaults all clear the array first and then refill it through AddAccel, so growth
// happens in one place. Saving writes the records under numbered profile keys that loading reads
// back with the same key builder.
constexpr int kGrowBy = 100;
// The flags every parsed key text starts from. Find compares fVirt as a whole, so the default
// records must carry the same two bits: Ctrl+Z is 0x03 | FCONTROL (0x08) = 0x0B.
constexpr BYTE kVirtBase = FVIRTKEY | FNOINVERT;
const WCHAR kSection[] = u"ACCELERATOR";

struct KeyName {
    UINT vk;
    const WCHAR* name;
};

// clang-format off
const KeyName kKeyNames[] = {
    {0x01, u"LBUTTON"}, {0x02, u"RBUTTON"}, {0x03, u"CANCEL"}, {0x04, u"MBUTTON"},
    {0x08, u"BACK"}, {0x09, u"TAB"}, {0x0C, u"CLEAR"}, {0x0D, u"ENTER"},
    {0x13, u"PAUSE"}, {0x14, u"CAPITAL"}, {0x15, u"KANA"}, {0x17, u"JUNJA"},
    {0x18, u"FINAL"}, {0x19, u"KANJI"}, {0x1B, u"ESCAPE"}, {0x1C, u"CONVERT"},
    {0x1D, u"NONCONVERT"}, {0x1E, u"ACCEPT"}, {0x1F, u"MODECHANGE"}, {0x20, u"SPACE"},
    {0x21, u"PRIOR"}, {0x22, u"NEXT"}, {0x23, u"END"}, {0x24, u"HOME"},
    {0x25, u"LEFT"}, {0x26, u"UP"}, {0x27, u"RIGHT"}, {0x28, u"DOWN"},
    {0x29, u"SELECT"}, {0x2A, u"PRINT"}, {0x2B, u"EXECUTE"}, {0x2C, u"SNAPSHOT"},
    {0x2D, u"INSERT"}, {0x2E, u"DELETE"}, {0x2F, u"HELP"},
    {0x5B, u"LWIN"}, {0x5C, u"RWIN"}, {0x5D, u"APPS"},
    {0x60, u"NUMPAD0"}, {0x61, u"NUMPAD1"}, {0x62, u"NUMPAD2"}, {0x63, u"NUMPAD3"},
    {0x64, u"NUMPAD4"}, {0x65, u"NUMPAD5"}, {0x66, u"NUMPAD6"}, {0x67, u"NUMPAD7"},
    {0x68, u"NUMPAD8"}, {0x69, u"NUMPAD9"},
    {0x6A, u"MULTIPLY"}, {0x6B, u"ADD"}, {0x6C, u"SEPARATOR"}, {0x6D, u"SUBTRACT"},
    {0x6E, u"DECIMAL"}, {0x6F, u"DIVIDE"},
    {0x70, u"F1"}, {0x71, u"F2"}, {0x72, u"F3"}, {0x73, u"F4"}, {0x74, u"F5"}, {0x75, u"F6"},
    {0x76, u"F7"}, {0x77, u"F8"}, {0x78, u"F9"}, {0x79, u"F10"}, {0x7A, u"F11"},
    {0x7B, u"F12"}, {0x7C, u"F13"}, {0x7D, u"F14"}, {0x7E, u"F15"}, {0x7F, u"F16"},
    {0x80, u"F17"}, {0x81, u"F18"}, {0x82, u"F19"}, {0x83, u"F20"}, {0x84, u"F21"},
    {0x85, u"F22"}, {0x86, u"F23"}, {0x87, u"F24"},
    {0x90, u"NUMLOCK"}, {0x91, u"SCROLL"},
};
// Guards the table against a row lost or added by accident; change the number together with the
// rows.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == 80);

// Each row is fVirt, key, command. SetDefaultAccelTable appends the rows without looking for
// duplicates, so no two may share both fVirt and key. One command may have several rows, as undo
// does.
const ACCEL kDefaultKeys[] = {
    {0x0B, 0x5A, ID_EDIT_UNDO}, // Ctrl+Z     元に戻す
    {0x13, 0x08, ID_EDIT_UNDO}, // Alt+BACK   元に戻す
    {0x0B, 0x59, ID_EDIT_REDO}, // Ctrl+Y     やり直し
    {0x0B, 0x43, ID_EDIT_COPY}, // Ctrl+C     コピー
    {0x0B, 0x2D, ID_EDIT_COPY}, // Ctrl+INSERT コピー
    {0x0B, 0x58, ID_EDIT_CUT}, // Ctrl+X     切り取り
    {0x07, 0x2E, ID_EDIT_CUT}, // Shift+DELETE 切り取り
    {0x0B, 0x56, ID_EDIT_PASTE}, // Ctrl+V     貼り付け
    {0x07, 0x2D, ID_EDIT_PASTE}, // Shift+INSERT 貼り付け
    {0x0B, 0x41, ID_EDIT_SELECT_ALL}, // Ctrl+A     すべて選択
    {0x03, 0x71, ID_CELL_EDIT}, // F2         セル編集
    {0x13, 0x0D, ID_ENTER_NEWLINE}, // Alt+ENTER  改行を入力
    {0x0B, 0x46, ID_SEARCH}, // Ctrl+F     検索
    {0x0B, 0x48, ID_REPLACE}, // Ctrl+H     置換
    {0x03, 0x72, ID_SEARCH_NEXT}, // F3         次を検索
    {0x13, 0x72, ID_CLEAR_SEARCH_TEXT}, // Alt+F3     検索文字列の強調表示を解除
    {0x07, 0x72, ID_SEARCH_PREV}, // Shift+F3   前を検索
};
// clang-format on

bool IsLetterOrDigit(UINT c) {
    // Virtual-key codes of letters and digits equal their upper-case character codes, so one test
    // serves both. Lower case must stay out: 'a' is 0x61, which as a virtual key is NUMPAD1.
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Pads the index to four digits: "CMD" and 7 give "CMD_0007". Load and save both build their keys
// here, so a changed format would orphan stored records.
CString IndexedKey(const WCHAR* prefix, int index) {
    CString key;
    key.Format(u"%s_%.4d", prefix, index);
    return key;
}

} // namespace

const WCHAR* FindVirtualKeyName(UINT vk) {
    for (const KeyName& k : kKeyNames)
        if (k.vk == vk)
            return k.name;
    return nullptr;
}

// Modifiers are written in a fixed order, so equal combinations give equal texts: F5 (0x74) with
// Ctrl and Shift reads "Ctrl+Shift+F5".
CString MakeKeyText(UINT vk, BOOL alt, BOOL ctrl, BOOL shift) {
    CString text;
    if (alt)
        text += u"Alt+";
    if (ctrl)
        text += u"Ctrl+";
    if (shift)
        text += u"Shift+";
    if (IsLetterOrDigit(vk)) {
        text += WCHAR(vk);
    } else if (const WCHAR* name = FindVirtualKeyName(vk)) {
        text += name;
    } else {
        // The modifier keys themselves have no character, so a bare Ctrl reads "Ctrl+".
        UINT ch = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0xFFFFu;
        // Zero means the key makes no character, and the text then ends after its modifiers. The
        // mask has already dropped the high bit that marks a dead key.
        if (ch != 0)
            text += WCHAR(ch);
    }
    return text;
}

CString MakeKeyText(const ACCEL& record) {
    return MakeKeyText(record.key, (record.fVirt & FALT) != 0, (record.fVirt & FCONTROL) != 0,
                       (record.fVirt & FSHIFT) != 0);
}

// Modifiers are found by searching the whole text, so their order doesn't matter here; the key is
// what follows the last '+'.
void ParseKeyText(const WCHAR* text, BYTE& fVirt, WORD& key) {
    CString s(text ? text : u"");
    fVirt = kVirtBase;
    if (s.Find(u"Alt+") >= 0)
        fVirt |= FALT;
    if (s.Find(u"Ctrl+") >= 0)
        fVirt |= FCONTROL;
    if (s.Find(u"Shift+") >= 0)
        fVirt |= FSHIFT;
    // Without a '+' ReverseFind gives -1, so Mid(0) takes the whole text. "Alt+F3" has it at 3, so
    // Mid(4) gives "F3".
    CString part = s.Mid(s.ReverseFind(u'+') + 1);
    key = 0;
    if (part.GetLength() == 1 && IsLetterOrDigit(part[0])) {
        key = part[0];
        return;
    }
    for (const KeyName& k : kKeyNames) {
        if (part == k.name) {
            key = WORD(k.vk);
            return;
        }
    }
    // An empty key part (a text ending in '+') names no key.
    if (part.IsEmpty())
        return;
    // The scan's high byte tells the shift state that types the character; the key is its
    // low byte (the modifiers are the text's own).
    SHORT scan = VkKeyScanW(part[0]);
    // -1 means the keyboard layout has no key for the character, and key stays 0. A lower-case "a"
    // ends up here and gives 0x41, the same key as "A".
    if (scan != -1)
        key = WORD(scan & 0xFF);
}

AccelTable::~AccelTable() {
    ClearAccelTable();
}

// Resets count and capacity along with the pointer, so the next AddAccel sees 0 == 0 and allocates
// afresh.
void AccelTable::ClearAccelTable() {
    std::free(m_records);
    m_records = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void AccelTable::CopyAccelTable(const AccelTable& other) {
    // Without this test, copying a table onto itself would clear the source before it is read.
    if (&other == this)
        return;
    ClearAccelTable();
    for (int i = 0; i < other.m_count; ++i)
        AddAccel(other.m_records[i].fVirt, other.m_records[i].key, other.m_records[i].cmd);
}

void AccelTable::SetDefaultAccelTable() {
    ClearAccelTable();
    for (const ACCEL& a : kDefaultKeys)
        AddAccel(a.fVirt, a.key, a.cmd);
}

int AccelTable::AddAccel(BYTE fVirt, WORD key, WORD cmd) {
    if (m_count == m_capacity) {
        int capacity = m_capacity + kGrowBy;
        // The result is held apart from m_records: when realloc fails the old block is still valid
        // and owned, and the table stays as it was. A null m_records makes this a first
        // allocation. Capacity goes 0, 100, 200, so the 101st record causes the second growth.
        void* grown = std::realloc(m_records, size_t(capacity) * sizeof(ACCEL));
        if (!grown)
            return 0;
        m_records = static_cast<ACCEL*>(grown);
        m_capacity = capacity;
    }
    // Appends without checking for an equal key; AssignAccelKey removes the old record before it
    // comes here.
    m_records[m_count++] = ACCEL{fVirt, key, cmd};
    return 1;
}

void AccelTable::LoadAccelTable() {
    ClearAccelTable();
    CWinApp* app = AfxGetApp();
    // -1 stands for "no count stored" and survives the trip through the unsigned return value. It
    // must differ from 0, so that a user who removed every key gets an empty table back and not
    // the defaults.
    int count = app ? int(app->GetProfileInt(kSection, u"ACCEL_CNT", -1)) : -1;
    if (count == -1) {
        SetDefaultAccelTable();
        return;
    }
    if (count > kMaxRecords)
        count = kMaxRecords; // a larger count can only be a damaged profile
    for (int i = 0; i < count; ++i) {
        // A missing value reads -1: such a record, or one with a negative value, is skipped.
        int cmd = int(app->GetProfileInt(kSection, IndexedKey(u"CMD", i), -1));
        int key = int(app->GetProfileInt(kSection, IndexedKey(u"KEY", i), -1));
        int virt = int(app->GetProfileInt(kSection, IndexedKey(u"VIRT", i), -1));
        if (cmd < 0 || key < 0 || virt < 0)
            continue;
        // Narrowing comes before the zero tests below, so a value such as 0x10000, which becomes 0
        // in a WORD, is dropped too.
        WORD cmd16 = WORD(cmd), key16 = WORD(key);
        BYTE virt8 = BYTE(virt);
        // A virtual key is one byte: an older build stored a key typed with Shift with the
        // shift state in its high byte, which no key press matches.
        if (virt8 & FVIRTKEY)
            key16 &= 0xFF;
        // Tested after the mask: a virtual key stored as 0x0141 is kept as 0x41, but 0x0100
        // becomes 0 and is left out. Skipped records leave no gaps in the array.
        if (cmd16 != 0 && key16 != 0 && virt8 != 0)
            AddAccel(virt8, key16, cmd16);
    }
}

BOOL AccelTable::SaveAccelTable() const {
    CWinApp* app = AfxGetApp();
    if (!app)
        return FALSE;
    CWaitCursor wait;
    // The count's result starts ok, and a later failure can only turn it to FALSE.
    BOOL ok = app->WriteProfileInt(kSection, u"ACCEL_CNT", m_count);
    for (int i = 0; i < m_count; ++i) {
        const ACCEL& r = m_records[i];
        if (!app->WriteProfileInt(kSection, IndexedKey(u"CMD", i), r.cmd) ||
            !app->WriteProfileInt(kSection, IndexedKey(u"KEY", i), r.key) ||
            !app->WriteProfileInt(kSection, IndexedKey(u"VIRT", i), r.fVirt))
            ok = FALSE;
    }
    return ok;
}

// All bits of fVirt must match, so Ctrl+C (0x0B) and Ctrl+Shift+C (0x0F) are different keys.
int AccelTable::Find(WORD key, BYTE fVirt) const {
    for (int i = 0; i < m_count; ++i)
        if (m_records[i].key == key && m_records[i].fVirt == fVirt)
            return i;
    return -1;
}

int AccelTable::RemoveAccelKey(WORD key, BYTE fVirt) {
    int i = Find(key, fVirt);
    if (i < 0)
        return 0;
    // Source and target overlap, hence memmove. With 5 records and i = 1, 5 - 1 - 1 = 3 records
    // move up; for the last record the size is 0. The capacity is kept.
    std::memmove(m_records + i, m_records + i + 1, size_t(m_count - i - 1) * sizeof(ACCEL));
    --m_count;
    return 1;
}

int AccelTable::RemoveAccelKeyText(const WCHAR* keyText) {
    BYTE fVirt;
    WORD key;
    ParseKeyText(keyText, fVirt, key);
    return key != 0 ? RemoveAccelKey(key, fVirt) : 0;
}

int AccelTable::AssignAccelKey(WORD cmd, const WCHAR* keyText) {
    BYTE fVirt;
    WORD key;
    ParseKeyText(keyText, fVirt, key);
    // Tested before anything is removed, so a text that names no key leaves the table unchanged.
    if (key == 0)
        return 0;
    // A key thus serves one command at a time. If a record was removed, its slot is free and the
    // append needs no growth. The new record goes to the end, so its text comes last among the
    // command's keys.
    RemoveAccelKey(key, fVirt);
    return AddAccel(fVirt, key, cmd);
}

int AccelTable::GetCommandKeyNames(UINT cmd, CString& out) const {
    out.Empty();
    bool found = false;
    for (int i = 0; i < m_count; ++i) {
        if (m_records[i].cmd != cmd)
            continue;
        if (found)
            out += u", ";
        out += MakeKeyText(m_records[i]);
        found = true;
    }
    return found ? 0 : -1;
}

// The return value is the start for the next call. With the default table, undo gives "Ctrl+Z" and
// 1, then "Alt+BACK" and 2, then -1.
int AccelTable::FindNextCommandKey(UINT cmd, int start, CString& out) const {
    out.Empty();
    for (int i = start < 0 ? 0 : start; i < m_count; ++i) {
        if (m_records[i].cmd == cmd) {
            out = MakeKeyText(m_records[i]);
            return i + 1;
        }
    }
    return -1;
}

int AccelTable::FindKeyCommand(const WCHAR* keyText) const {
    BYTE fVirt;
    WORD key;
    ParseKeyText(keyText, fVirt, key);
    int i = key != 0 ? Find(key, fVirt) : -1;
    // The WORD command widens to a non-negative int, so it can't be mistaken for -1.
    return i < 0 ? -1 : m_records[i].cmd;
}
