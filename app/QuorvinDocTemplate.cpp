// The program's document template. Until the table view is part of the program, the frame
// shows the table document in an empty view.
#include "app/QuorvinDocTemplate.h"

#include "app/CMainFrame.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "platform/framework/CView.h"
#include "platform/window/CDC.h"
#include "res/resource_frame.h"
#include "tableedit/CQuorvinDoc.h"

namespace {

class CEmptyView : public CView {
    DECLARE_DYNCREATE(CEmptyView)
public:
    void OnDraw(CDC*) override {}
};

IMPLEMENT_DYNCREATE(CEmptyView, CView)

} // namespace

CDocTemplate* CreateQuorvinDocTemplate() {
    return new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQuorvinDoc),
                                  RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CEmptyView));
}
