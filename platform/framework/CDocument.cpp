// CDocument: views, titles and the save-modified question.
#include "platform/framework/CDocument.h"

#include <algorithm>

#include "platform/framework/CDocTemplate.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CView.h"
#include "platform/window/msgbox.h"

// Keeps the list of views on a document, tells them of changes, and ties the document's life to
// them. Adding or removing a view ends in OnChangedViewList, which refreshes frame titles or, when
// the last view has gone and m_bAutoDelete is set, closes and deletes the document. Closing
// destroys the frames, which takes the views with them. The new, open and save steps here only
// reset state; reading and writing a file is left to overrides.
IMPLEMENT_DYNAMIC_ROOT(CDocument)

CDocument::CDocument() = default;

// Both sides are unlinked, so neither a remaining view nor the template keeps a pointer to the
// deleted document.
CDocument::~CDocument() {
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCWSTR title) {
    m_strTitle = CString(title);
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCWSTR path, BOOL) {
    m_strPathName = CString(path);
    CString name = m_strPathName;
    // "docs/a.qvn" has its last slash at 4, so the title starts at 5: "a.qvn". Without a slash the
    // result is -1 and the whole path is the title.
    int slash = name.ReverseFind(u'/');
    SetTitle(name.Mid(slash + 1));
}

void CDocument::AddView(CView* view) {
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
    // May delete this document, so no member may be used after it.
    OnChangedViewList();
}

// A position is the index of the next view plus one.
POSITION CDocument::GetFirstViewPosition() const {
    return m_views.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

// With two views the position goes 1, 2, null. A position past the end, for instance after a view
// was removed, ends the walk with nullptr.
CView* CDocument::GetNextView(POSITION& pos) const {
    size_t index = size_t(reinterpret_cast<uintptr_t>(pos));
    if (index == 0 || index > m_views.size()) {
        pos = nullptr;
        return nullptr;
    }
    CView* view = m_views[index - 1];
    pos = index < m_views.size() ? reinterpret_cast<POSITION>(uintptr_t(index + 1)) : nullptr;
    return view;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    std::vector<CView*> views = m_views; // a view may go while the others are told
    // The lookup in the live list comes before the pointer is used, so a view removed meanwhile is
    // skipped. One added meanwhile is not told.
    for (CView* v : views)
        if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end())
            v->OnUpdate(sender, hint, hintObject);
}

// Several views in one frame, as in a splitter, update its title once.
void CDocument::UpdateFrameCounts() {
    std::vector<CFrameWnd*> frames;
    for (CView* v : m_views) {
        CFrameWnd* f = v->GetParentFrame();
        if (f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    }
    for (CFrameWnd* f : frames)
        f->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCWSTR) {
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCWSTR) {
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    BOOL autoDelete = m_bAutoDelete;
    // Otherwise the last view to go would call OnCloseDocument again through OnChangedViewList.
    m_bAutoDelete = FALSE; // closing the frames must not delete the document midway
    std::vector<CView*> views = m_views;
    std::vector<CFrameWnd*> frames;
    for (CView* v : views)
        if (CFrameWnd* f = v->GetParentFrame())
            if (std::find(frames.begin(), frames.end(), f) == frames.end())
                frames.push_back(f);
    // The frames were collected beforehand, because destroying one changes m_views.
    for (CFrameWnd* f : frames)
        f->DestroyWindow();
    m_bAutoDelete = autoDelete;
    DeleteContents();
    // The caller must not touch the document after OnCloseDocument returns.
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::SaveModified() {
    if (!IsModified())
        return TRUE;
    CString text;
    text.Format(u"%s への変更を保存しますか?",
                (m_strTitle.IsEmpty() ? CString(u"無題") : m_strTitle).GetString());
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    // A failed save answers FALSE and so keeps the document open. The path may be empty for a
    // document that was never saved.
    case IDYES:
        return OnSaveDocument(m_strPathName);
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) {
    return SaveModified();
}

void CDocument::OnChangedViewList() {
    if (m_views.empty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}
