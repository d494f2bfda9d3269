// The program's document template: the table document, the main frame and the table view.
#include "app/QuorvinDocTemplate.h"

#include "app/CMainFrame.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "res/resource_frame.h"
#include "tableedit/CQuorvinDoc.h"
#include "tableedit/CQuorvinView.h"

CDocTemplate* CreateQuorvinDocTemplate() {
    return new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQuorvinDoc),
                                  RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CQuorvinView));
}
