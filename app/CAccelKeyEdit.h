// CAccelKeyEdit: the key edit of the key-assignment dialog: a pressed key combination replaces
// its text with the combination's key text; typed characters never reach it.
#pragma once

#include "platform/controls/CEdit.h"

class CAccelKeyEdit : public CEdit {
public:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};
