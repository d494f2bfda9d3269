// AccelTable: the user's key assignment as a growable array of ACCEL records, its profile
// section "ACCELERATOR", the default keys and the key texts shown to the user.
//
// Key texts read "Alt+Ctrl+Shift+KEY" (each modifier only when held), KEY being a letter or
// digit itself, a name of the key-name table ("F5", "DELETE", ...) or the key's character.
// Every record's fVirt is FVIRTKEY | FNOINVERT plus the modifiers held.
#pragma once

#include "platform/base/CString.h"
#include "platform/framework/accel.h"

class AccelTable {
public:
    AccelTable() = default;
    ~AccelTable();
    AccelTable(const AccelTable&) = delete;
    AccelTable& operator=(const AccelTable&) = delete;

    // Empties the table and frees its array.
    void ClearAccelTable();
    // The table becomes a copy of other, record by record.
    void CopyAccelTable(const AccelTable& other);
    // The table becomes the 17 default records.
    void SetDefaultAccelTable();
    // Reads the section "ACCELERATOR": no "ACCEL_CNT" gives the defaults, a count of 0 (or
    // below -1) an empty table. At most kMaxRecords records are read; a record with a missing
    // or negative value is skipped.
    void LoadAccelTable();
    // Every key with every combination of Alt, Ctrl and Shift: more records than a table can
    // usefully hold.
    static constexpr int kMaxRecords = 256 * 8;
    // Writes "ACCEL_CNT" and the records (keys of a longer earlier table stay, unread). Every
    // value is written even after one failed; FALSE when any write failed.
    BOOL SaveAccelTable() const;

    // Appends a record: 1, or 0 when the array cannot grow (the record is dropped).
    int AddAccel(BYTE fVirt, WORD key, WORD cmd);
    // Parses keyText, takes its key away from whichever command had it and gives it to cmd.
    // 1 done, 0 when the text names no key or the record cannot be added.
    int AssignAccelKey(WORD cmd, const WCHAR* keyText);
    // Removes the first record with this key and fVirt (later records move up): 1, or 0 when
    // there is none.
    int RemoveAccelKey(WORD key, BYTE fVirt);
    int RemoveAccelKeyText(const WCHAR* keyText);
    // The key texts of every record of cmd in table order, joined by ", ": 0 when there is at
    // least one, -1 (and an empty text) when there is none.
    int GetCommandKeyNames(UINT cmd, CString& out) const;
    // The first record of cmd at or after start: its key text in out and the index after it,
    // or -1 (out empty) when there is none.
    int FindNextCommandKey(UINT cmd, int start, CString& out) const;
    // The command of the record with the key and modifiers of keyText, or -1.
    int FindKeyCommand(const WCHAR* keyText) const;

    const ACCEL* GetData() const { return m_records; }
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }

private:
    int Find(WORD key, BYTE fVirt) const;

    ACCEL* m_records = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};

// The key text of a virtual key with the modifiers held: "Ctrl+" alone for a bare modifier.
CString MakeKeyText(UINT vk, BOOL alt, BOOL ctrl, BOOL shift);
// The key text of a record.
CString MakeKeyText(const ACCEL& record);
// fVirt and virtual key of a key text; key is 0 when the text names no key.
void ParseKeyText(const WCHAR* text, BYTE& fVirt, WORD& key);
// The name of a virtual key in the key-name table, or nullptr.
const WCHAR* FindVirtualKeyName(UINT vk);
