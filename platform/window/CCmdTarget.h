// CObject and CCmdTarget: the roots of the window classes; command routing hooks in here.
#pragma once

#include "platform/base/wintypes.h"

class CObject {
public:
    virtual ~CObject() = default;
};

// The framework routes command ids through OnCmdMsg (view -> document -> frame -> app).
class CCmdTarget : public CObject {
public:
    // nCode is the notification code (0 for a command, CN_UPDATE_COMMAND_UI for update-UI);
    // pExtra carries the CCmdUI for update-UI. TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
};

#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)
