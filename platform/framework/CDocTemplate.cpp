// CDocTemplate and CSingleDocTemplate: making the document, its frame and its first view.
#include "platform/framework/CDocTemplate.h"

#include "platform/framework/CCreateContext.h"
#include "platform/framework/CDocument.h"
#include "platform/framework/CFrameWnd.h"
#include "platform/framework/CSingleDocTemplate.h"
#include "platform/framework/CWinApp.h"
#include "platform/framework/resources.h"
#include "platform/window/msgbox.h"

// Builds a document, its frame and its first view from runtime classes, and opens files or new
// documents in them. The single-document template keeps one document in m_pOnlyDoc and reuses it
// for later opens. A frame can be made ahead by PrepareFirstDocument; it waits in m_pPreparedFrame
// until OpenDocumentFile takes it or DropPreparedDocument destroys it.
IMPLEMENT_DYNAMIC_ROOT(CDocTemplate)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(idResource), m_pDocClass(docClass), m_pFrameClass(frameClass),
      m_pViewClass(viewClass) {}

BOOL CDocTemplate::GetDocString(CString& out, DocStringIndex index) const {
    return AfxExtractSubString(out, LoadResString(m_nIDResource), int(index));
}

void CDocTemplate::AddDocument(CDocument* doc) {
    doc->m_pDocTemplate = this;
}
void CDocTemplate::RemoveDocument(CDocument* doc) {
    doc->m_pDocTemplate = nullptr;
}

BOOL CDocTemplate::SaveAllModified() {
    CDocument* doc = GetFirstDocument();
    return doc ? doc->SaveModified() : TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    if (CDocument* doc = GetFirstDocument())
        doc->OnCloseDocument();
}

// AddDocument is virtual, so a derived template records the document before its frame is made.
CDocument* CDocTemplate::CreateNewDocument() {
    auto* doc = m_pDocClass ? dynamic_cast<CDocument*>(m_pDocClass->CreateObject()) : nullptr;
    if (doc)
        AddDocument(doc);
    return doc;
}

// The context travels through LoadFrame to the frame's OnCreate, where the view class is used to
// make the client view.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other) {
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    auto* frame = m_pFrameClass ? dynamic_cast<CFrameWnd*>(m_pFrameClass->CreateObject()) : nullptr;
    if (!frame)
        return nullptr;
    // A frame whose creation failed has deleted itself when it got a handle; else delete it here.
    bool created =
        frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context);
    if (!created)
        return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible) {
    frame->InitialUpdateFrame(doc, makeVisible);
}

// ---- CSingleDocTemplate ------------------------------------------------------------------

CSingleDocTemplate::CSingleDocTemplate(UINT idResource, CRuntimeClass* docClass,
                                       CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : CDocTemplate(idResource, docClass, frameClass, viewClass) {}

// A document that outlives the template must lose its pointer here, or its destructor would call
// RemoveDocument on a template that is gone.
CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc) {
        m_pOnlyDoc->m_pDocTemplate = nullptr;
        m_pOnlyDoc = nullptr;
    }
}

void CSingleDocTemplate::AddDocument(CDocument* doc) {
    CDocTemplate::AddDocument(doc);
    m_pOnlyDoc = doc;
}

// Reached from the document's destructor. The prepared frame is forgotten together with the
// document it was made for.
void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
    CDocTemplate::RemoveDocument(doc);
    if (m_pOnlyDoc == doc) {
        m_pOnlyDoc = nullptr;
        m_pPreparedFrame = nullptr;
    }
}

CFrameWnd* CSingleDocTemplate::CreateFirstDocument() {
    CDocument* doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    // If the view is removed while creation fails, OnChangedViewList sees an empty list; with the
    // flag set it would delete doc, and the delete below would be a second one.
    doc->m_bAutoDelete = FALSE; // the first frame's creation must not take it with it
    CFrameWnd* frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = TRUE;
    if (!frame)
        delete doc;
    return frame;
}

// A second call makes nothing new. Once OpenDocumentFile has taken the frame, the answer is FALSE
// although a document exists.
BOOL CSingleDocTemplate::PrepareFirstDocument() {
    if (!m_pOnlyDoc)
        m_pPreparedFrame = CreateFirstDocument();
    return m_pPreparedFrame != nullptr;
}

void CSingleDocTemplate::PrepareFirstShow() {
    if (m_pPreparedFrame)
        m_pPreparedFrame->PrepareFirstShow();
}

void CSingleDocTemplate::DropPreparedDocument() {
    CFrameWnd* frame = m_pPreparedFrame;
    m_pPreparedFrame = nullptr;
    if (frame)
        frame->DestroyWindow(); // the document goes with its last view
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCWSTR path, BOOL makeVisible) {
    CDocument* doc = m_pOnlyDoc;
    bool created = false;
    CFrameWnd* frame = nullptr;
    if (doc && m_pPreparedFrame) {
        created = true; // made ahead: nothing of it has been on show
        frame = m_pPreparedFrame;
        m_pPreparedFrame = nullptr;
    } else if (doc) {
        if (!doc->SaveModified())
            return nullptr;
        CWinApp* app = AfxGetApp();
        // The open document is shown in the main window's frame. Without such a frame it is still
        // loaded, but no frame gets an initial update.
        frame = app ? dynamic_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
    } else {
        frame = CreateFirstDocument();
        if (!frame)
            return nullptr;
        doc = m_pOnlyDoc;
        created = true;
    }
    // The title is set before OnNewDocument, so an override can replace it.
    if (!path) {
        CString name;
        GetDocString(name, docName);
        doc->SetTitle(name.IsEmpty() ? CString(u"無題") : name);
    }
    BOOL ok = path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
    // A frame made for this call, or ahead of it, is taken down again. A reused document keeps its
    // frame.
    if (!ok) {
        if (created && frame)
            frame->DestroyWindow(); // the document goes with its last view
        return nullptr;
    }
    // Stored only after a successful open, so a failed one does not change the path.
    if (path)
        doc->SetPathName(path);
    CWinApp* app = AfxGetApp();
    // Set before the initial update, so handlers that run during it already find the main window.
    if (created && app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    if (frame)
        InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
