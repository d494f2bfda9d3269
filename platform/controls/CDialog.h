// CDialog: modal and modeless dialogs built from a dialog template, with keyboard navigation.
//
// DoModal builds the window from the template (resource id or in-memory), sends WM_INITDIALOG
// and runs its own modal loop until EndDialog; EndDialog inside OnInitDialog makes DoModal
// return at once without showing the dialog. Messages sent from other threads are answered
// while the loop runs. Enter sends WM_COMMAND for the focused push button, else the default
// button when it is enabled, else IDOK; Esc and the close box send IDCANCEL; Tab moves the
// focus through the WS_TABSTOP controls. A focus window whose WM_GETDLGCODE asks for the key
// keeps it. Dialog units come from the dialog font's average character size.
//
// A modal dialog given a show delay (SetShowDelay) stays unmapped until its loop has run that
// long, so an operation that ends sooner shows no window at all. Until it shows, the loop drops
// the user's input (keys, mouse, wheel, shortcuts, the close box) to every window that was on
// show when it began, as the shown modal dialog blocks them; a window opened meanwhile (a
// message box) takes input as usual, and a modal one keeps the dialog from showing until it has
// gone (shown over it, the dialog would take the input that box needs to be answered). The keys
// held from the other windows go to them once the loop ends, if the dialog never showed: to the
// user the program was only busy, and typing ahead after a quick command loses nothing.
//
// A derived dialog handles its controls' notifications by overriding OnCommand / OnNotify /
// WindowProc and passing the rest to CDialog's.
#pragma once

#include <memory>

#include "platform/controls/DialogTemplate.h"
#include "platform/controls/ctrlconst.h"
#include "platform/window/CGdiObject.h"
#include "platform/window/CWnd.h"

class CDataExchange;
class CDC;

class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT idTemplate, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modal: IDOK / IDCANCEL or EndDialog's value; -1 when the window cannot be made.
    virtual INT_PTR DoModal();
    // Makes the modal window and its controls ahead, hidden and not yet initialised, while
    // the caller waits for something else; the next DoModal starts from WM_INITDIALOG. FALSE
    // (and nothing made) when the window cannot be made.
    BOOL PrepareModal();
    // DoModal shows the window only after this many milliseconds of its loop (0, the default:
    // at once; INFINITE: only when EndShowDelay is called). OnInitDialog may still set it.
    void SetShowDelay(UINT ms) { m_showDelayMs = ms; }
    UINT GetShowDelay() const { return m_showDelayMs; }
    // Shows a modal dialog that still waits for its delay now; nothing once it shows or ended.
    void EndShowDelay();
    // Whether the modal window has been on show in this DoModal (a dialog that ended within
    // its show delay never was; its controls may still have run).
    BOOL WasShown() const;
    // DoModal then uses this template (copied) instead of a resource.
    BOOL InitModalIndirect(const DialogTemplate& tmpl, CWnd* parent = nullptr);
    // Modeless: the window stays until DestroyWindow; Create may run again after that.
    virtual BOOL Create(UINT idTemplate, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate& tmpl, CWnd* parent = nullptr);
    // Ends a modal dialog with the result (also from OnInitDialog). A modeless dialog is hidden.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();     // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel(); // EndDialog(IDCANCEL)
    virtual void DoDataExchange(CDataExchange* dx);
    // FALSE when a field failed (the user was told and the field has the focus).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    virtual void OnGetMinMaxInfo(MINMAXINFO* mmi);
    // Owner-drawn controls; the default passes the drawing to a CButton's DrawItem.
    virtual void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);

    void SetDefID(UINT id);
    DWORD GetDefID() const; // MAKELONG(id, DC_HASDEFID), 0 without a default button
    void NextDlgCtrl();
    void PrevDlgCtrl();
    void GotoDlgCtrl(CWnd* ctl);
    // Dialog units to pixels of this dialog's font.
    void MapDialogRect(LPRECT rect) const;
    // The client size in pixels that a template gets, measured with the template's font.
    static CSize TemplateClientSize(const DialogTemplate& tmpl);
    // Measures the dialogs' own font (a template's default) once now, so that its faces are
    // loaded before the first dialog is made (which then measures it at once).
    static void PrepareFont();
    CFont* GetDialogFont() { return &m_font; }
    const DialogTemplate* GetTemplate() const;
    BOOL IsModal() const { return m_modal; }

    // Dialog items
    void SetDlgItemText(int id, LPCWSTR text);
    int GetDlgItemText(int id, CString& text) const;
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId) const;
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    // Platform side: the window that replaces the template's control id (dialog data exchange).
    BOOL SubclassDlgItem(UINT id, CWnd& ctl);

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // A dialog's default processing: WM_CLOSE becomes IDCANCEL, the background is the face colour.
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override;

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    // Builds the window and its controls and runs the initialisation; FALSE when it failed.
    BOOL BuildWindow(const DialogTemplate& tmpl, CWnd* parent, bool modal);
    // Its two halves: the window and its controls; WM_INITDIALOG and the first focus.
    BOOL MakeWindow(const DialogTemplate& tmpl, CWnd* parent, bool modal);
    BOOL InitWindow();
    void PostNcDestroy() override;

private:
    struct Impl;
    BOOL CreateControls(const DialogTemplate& tmpl);
    BOOL FinishModeless(const DialogTemplate& tmpl);
    void ComputeBaseUnits();
    static void BaseUnitsOf(const DialogTemplate* tmpl, CFont& font, int* baseX, int* baseY);
    void ApplyMinMax();
    BOOL Navigate(MSG* msg);
    CWnd* FirstTabStop() const;
    void PressDefault(CWnd* focus, UINT code);

    std::unique_ptr<Impl> m_impl;
    CFont m_font;
    int m_baseX = 6, m_baseY = 13;
    bool m_modal = false;
    int m_result = -1;
    UINT m_defId = 0;
    UINT m_showDelayMs = 0;
};

// TRUE while a modal dialog's loop runs with its window not yet shown (the idle processing and
// the accelerators wait for it as for a shown modal dialog).
BOOL IsHiddenModalLoopRunning();

// Moves ctl right after `after` in its parent's tab order (null: to the front), and stacks its
// widget the same way. The window layer's SetWindowPos keeps the order of siblings as it is.
BOOL PlaceAfterInTabOrder(CWnd& ctl, const CWnd* after);

// The handle forms of the dialog item calls.
BOOL SetDlgItemTextW(HWND dlg, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dlg, int id, LPWSTR text, int max);
LRESULT SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
BOOL EndDialog(HWND dlg, INT_PTR result);
