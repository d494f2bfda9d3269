// CSingleDocTemplate: one document in one frame; opening another file reuses both.
#pragma once

#include "platform/framework/CDocTemplate.h"

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                       CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    // A null path makes a new document (OnNewDocument), else opens the file (OnOpenDocument).
    // The present document is asked SaveModified first. nullptr when that or the opening failed.
    CDocument* OpenDocumentFile(LPCWSTR path, BOOL makeVisible = TRUE) override;
    // Makes the first document and its frame ahead of the first OpenDocumentFile, which then
    // opens or starts that document in them, as if it had just made them: the frame, hidden and
    // not yet the application's main window, can be built while something else runs. FALSE
    // when either could not be made (the first OpenDocumentFile then makes them itself).
    BOOL PrepareFirstDocument();
    // Readies the prepared frame's first show (CWnd::PrepareFirstShow); nothing without one.
    void PrepareFirstShow();
    // Destroys a prepared frame (and its document) that no OpenDocumentFile has taken.
    void DropPreparedDocument();
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
    CDocument* GetFirstDocument() const override { return m_pOnlyDoc; }

protected:
    // The first document (m_pOnlyDoc) and its frame; the frame, or nullptr when either could not
    // be made.
    CFrameWnd* CreateFirstDocument();

    CDocument* m_pOnlyDoc = nullptr;
    CFrameWnd* m_pPreparedFrame = nullptr; // the frame of m_pOnlyDoc, made ahead and not taken
};
