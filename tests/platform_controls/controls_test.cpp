// Controls: each control's notifications reach the parent with the right codes; their messages
// work.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/controls/CButton.h"
#include "platform/controls/CComboBox.h"
#include "platform/controls/CEdit.h"
#include "platform/controls/CProgressCtrl.h"
#include "platform/controls/CSpinButtonCtrl.h"
#include "platform/controls/CStatic.h"
#include "platform/window/CDC.h"
#include "tests/platform_controls/test_support.h"

namespace {

// clang-format off
DialogTemplate ControlsTemplate() {
    // There is no button with BS_DEFPUSHBUTTON here, and the test for Enter in a combo relies on
    // that: the dialog then falls back to IDOK.
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.cx = 300; t.cy = 200;
    t.caption = u"controls";
    t.Add(10, WC_BUTTONW, u"押す", WS_VISIBLE | WS_TABSTOP, 10, 10, 50, 14);
    t.Add(11, WC_BUTTONW, u"自動", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 30, 60, 10);
    // The check boxes 11 and 12 differ in BS_AUTOCHECKBOX against BS_CHECKBOX, that is, in who
    // changes the state on a click.
    t.Add(12, WC_BUTTONW, u"手動", WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, 80, 30, 60, 10);
    // WS_GROUP starts a radio group that runs to the next control with the style, so 20, 21 and 22
    // belong together and 23 begins another.
    t.Add(20, WC_BUTTONW, u"A", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 10, 45, 30, 10);
    t.Add(21, WC_BUTTONW, u"B", WS_VISIBLE | BS_AUTORADIOBUTTON, 45, 45, 30, 10);
    t.Add(22, WC_BUTTONW, u"C", WS_VISIBLE | BS_AUTORADIOBUTTON, 80, 45, 30, 10);
    t.Add(23, WC_BUTTONW, u"D", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 115, 45, 30, 10);
    t.Add(30, WC_EDITW, u"", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 60, 80, 12);
    t.Add(31, WC_EDITW, u"", WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_RIGHT, 100, 60, 80, 12);
    // 40 is a list to choose from and 41 has an edit field. The height of 60 in both takes in the
    // dropped list, not just the closed box.
    t.Add(40, WC_COMBOBOXW, u"", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 10, 80, 80, 60);
    t.Add(41, WC_COMBOBOXW, u"", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 100, 80, 80, 60);
    t.Add(50, PROGRESS_CLASSW, u"", WS_VISIBLE | PBS_SMOOTH, 10, 100, 100, 8);
    t.Add(60, UPDOWN_CLASSW, u"", WS_VISIBLE, 120, 100, 10, 20);
    // Both statics are made with the same styles, and the parent colours only 70, so 71 shows what
    // an untouched one looks like.
    t.Add(70, WC_STATICW, u"赤い文字", WS_VISIBLE, 10, 130, 80, 10);
    t.Add(71, WC_STATICW, u"普通の文字", WS_VISIBLE, 100, 130, 80, 10);
    return t;
}
// clang-format on

class ColourDlg : public RecordingDlg {
public:
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) override {
        // The base class sets its colours first, so the red below is not overwritten. The window
        // is tested for null before its id is asked.
        HBRUSH br = CDialog::OnCtlColor(dc, wnd, kind);
        if (kind == CTLCOLOR_STATIC && wnd && wnd->GetDlgCtrlID() == 70)
            dc->SetTextColor(RGB(255, 0, 0));
        return br;
    }
};

class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dlg.CreateIndirect(ControlsTemplate()));
        ShowActive(dlg);
        // Notices from creating and showing the dialog are dropped, so the counts in the tests
        // start at zero.
        dlg.Clear();
    }
    void TearDown() override { dlg.DestroyWindow(); }
    ColourDlg dlg;
};

TEST_F(ControlsTest, ButtonsNotifyClicksAndKeepTheirStates) {
    QTest::mouseClick(ItemWidget(dlg, 10), Qt::LeftButton);
    EXPECT_EQ(dlg.Count(WM_COMMAND, 10, BN_CLICKED), 1);

    QTest::mouseClick(ItemWidget(dlg, 11), Qt::LeftButton);
    EXPECT_EQ(dlg.Count(WM_COMMAND, 11, BN_CLICKED), 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(11), UINT(BST_CHECKED)) << "an auto check box checks itself";

    QTest::mouseClick(ItemWidget(dlg, 12), Qt::LeftButton);
    EXPECT_EQ(dlg.Count(WM_COMMAND, 12, BN_CLICKED), 1);
    // The click is notified but the state stays: with BS_CHECKBOX the parent has to set the mark
    // itself, and this dialog does not.
    EXPECT_EQ(dlg.IsDlgButtonChecked(12), UINT(BST_UNCHECKED))
        << "a plain check box leaves it to its parent";

    // Earlier clicks on button 10 are forgotten, so the 1 expected after BM_CLICK belongs to that
    // message alone.
    dlg.Clear();
    dlg.CheckDlgButton(11, BST_UNCHECKED);
    EXPECT_TRUE(dlg.notices.empty()) << "BM_SETCHECK sends no notification";
    // BM_CLICK acts like a click by the user and notifies the parent, unlike BM_SETCHECK above.
    dlg.SendDlgItemMessage(10, BM_CLICK);
    EXPECT_EQ(dlg.Count(WM_COMMAND, 10, BN_CLICKED), 1);
}

TEST_F(ControlsTest, AutoRadioButtonsClearTheirGroupOnly) {
    // One button in each group is checked before the click on 21. Clearing must then reach 20, in
    // the same group, and leave 23 alone.
    dlg.CheckDlgButton(20, BST_CHECKED);
    dlg.CheckDlgButton(23, BST_CHECKED);
    QTest::mouseClick(ItemWidget(dlg, 21), Qt::LeftButton);
    EXPECT_EQ(dlg.Count(WM_COMMAND, 21, BN_CLICKED), 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(20), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(21), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(22), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(23), 1u) << "the next WS_GROUP starts another group";
    // Answers the id of the checked button within the range, not its position.
    EXPECT_EQ(dlg.GetCheckedRadioButton(20, 22), 21);
}

TEST_F(ControlsTest, EditsNotifyChangesFromTypingAndFromSetText) {
    QWidget* edit = ItemWidget(dlg, 30);
    edit->setFocus();
    QTest::keyClicks(edit, "ab");
    // Each typed character is one change. The count is not cleared in between, so setting the text
    // makes it 3.
    EXPECT_EQ(dlg.Count(WM_COMMAND, 30, EN_CHANGE), 2);
    dlg.SetDlgItemText(30, u"xyz");
    EXPECT_EQ(dlg.Count(WM_COMMAND, 30, EN_CHANGE), 3);
    CString text;
    dlg.GetDlgItemText(30, text);
    EXPECT_EQ(text, CString(u"xyz"));

    // The cast is not checked at run time; it relies on the template making a CEdit for WC_EDITW.
    CEdit* e = static_cast<CEdit*>(dlg.GetDlgItem(30));
    // An end of -1 means the end of the text, so in "xyz" the selection is 1 to 3. Replacing "yz"
    // with "Q" leaves "xQ".
    e->SetSel(1, -1);
    int s = 0, t = 0;
    e->GetSel(s, t);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(t, 3);
    e->ReplaceSel(u"Q");
    dlg.GetDlgItemText(30, text);
    EXPECT_EQ(text, CString(u"xQ"));

    e->SendMessage(EM_SETREADONLY, TRUE);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(edit)->isReadOnly());
    // The message has to change the style bit as well as the widget, since code may ask either for
    // the read-only state.
    EXPECT_TRUE(e->GetStyle() & ES_READONLY);
}

TEST_F(ControlsTest, DigitsOnlyEditRefusesOtherCharactersAndIsRightAligned) {
    auto* edit = qobject_cast<QLineEdit*>(ItemWidget(dlg, 31));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // The refused characters are dropped one at a time while the digits around them stay, so
    // "1a2-3" becomes "123".
    QTest::keyClicks(edit, "1a2-3");
    EXPECT_EQ(edit->text(), QString("123"));
    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
}

TEST_F(ControlsTest, DropDownListKeepsItemDataAndNotifiesOnlyTheUsersChoice) {
    CComboBox* box = static_cast<CComboBox*>(dlg.GetDlgItem(40));
    EXPECT_EQ(box->AddString(u"一"), 0);
    EXPECT_EQ(box->AddString(u"二"), 1);
    // Inserting at 0 moves the others down: the order is now 零, 一, 二, so index 2 in the lines
    // below is 二.
    EXPECT_EQ(box->InsertString(0, u"零"), 0);
    box->SetItemData(2, 0xBEEF);
    EXPECT_EQ(box->GetCount(), 3);
    EXPECT_EQ(box->GetCurSel(), CB_ERR) << "adding selects nothing";
    EXPECT_EQ(box->SetCurSel(1), 1);
    EXPECT_TRUE(dlg.notices.empty()) << "CB_SETCURSEL notifies nothing";
    EXPECT_EQ(box->GetItemData(2), DWORD_PTR(0xBEEF));
    CString t;
    box->GetLBText(2, t);
    EXPECT_EQ(t, CString(u"二"));
    box->GetWindowText(t);
    // A drop-down list has no text of its own; its window text is the selected entry, here index
    // 1.
    EXPECT_EQ(t, CString(u"一"));

    ItemWidget(dlg, 40)->setFocus();
    // The Down key moves the choice from 1 to 2 as a user would, and so notifies the parent, which
    // SetCurSel did not.
    QTest::keyClick(ItemWidget(dlg, 40), Qt::Key_Down);
    EXPECT_EQ(box->GetCurSel(), 2);
    ASSERT_EQ(dlg.Count(WM_COMMAND, 40, CBN_SELCHANGE), 1);
    ASSERT_EQ(dlg.Count(WM_COMMAND, 40, CBN_SELENDOK), 1);
    // Both counts were asserted to be 1 first, so each index is sure to be found and names a
    // single notice. Only their order is left to check.
    size_t change = 0, endOk = 0;
    for (size_t i = 0; i < dlg.notices.size(); ++i) {
        if (dlg.notices[i].code == CBN_SELCHANGE && dlg.notices[i].id == 40)
            change = i;
        if (dlg.notices[i].code == CBN_SELENDOK && dlg.notices[i].id == 40)
            endOk = i;
    }
    EXPECT_LT(change, endOk);
    // Answers how many entries remain, 3 - 1 = 2, not the index deleted.
    EXPECT_EQ(box->DeleteString(0), 2);
    // An index past the end answers CB_ERR and also removes the selection there was.
    EXPECT_EQ(box->SetCurSel(5), CB_ERR);
    EXPECT_EQ(box->GetCurSel(), CB_ERR);
}

TEST_F(ControlsTest, DropDownComboWithEditTypingFindingAndHistory) {
    CComboBox* box = static_cast<CComboBox*>(dlg.GetDlgItem(41));
    box->AddString(u"Select");
    box->AddString(u"selection");
    box->SetWindowText(u"typed");
    // From here the entries are "newest" at 0, "Select" at 1 and "selection" at 2, and the
    // searches below count on these numbers.
    box->InsertString(0, u"newest"); // a history entry goes on top; the edit keeps its text
    CString t;
    box->GetWindowText(t);
    EXPECT_EQ(t, CString(u"typed"));
    // A start of -1 searches from the first entry.
    EXPECT_EQ(box->FindStringExact(-1, u"SELECT"), 1) << "case is ignored";
    // Entry 1 would match too, but it is the one the search starts after, so "selection" at 2 is
    // found.
    EXPECT_EQ(box->FindString(1, u"sel"), 2) << "the search starts after the given entry";
    EXPECT_EQ(box->FindString(-1, u"none"), CB_ERR);

    QLineEdit* edit = qobject_cast<QComboBox*>(ItemWidget(dlg, 41))->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // The calls above may have recorded notices, and only the typing that follows is to be
    // counted.
    dlg.Clear();
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(dlg.Count(WM_COMMAND, 41, CBN_EDITCHANGE), 1);
    EXPECT_EQ(dlg.Count(WM_COMMAND, 41, CBN_SELCHANGE), 0);
    EXPECT_EQ(box->SetCurSel(1), 1);
    // Moves the caret to the end without selecting, so the "y" is added to "Select" and does not
    // replace it.
    edit->end(false);
    QTest::keyClicks(edit, "y");
    EXPECT_EQ(box->GetCurSel(), CB_ERR) << "typing leaves no entry selected";
    box->GetWindowText(t);
    EXPECT_EQ(t, CString(u"Selecty"));
    // Matches by the beginning of the entry, selects it and copies its full text into the edit.
    EXPECT_EQ(box->SelectString(-1, u"new"), 0);
    box->GetWindowText(t);
    EXPECT_EQ(t, CString(u"newest"));
    box->ResetContent();
    EXPECT_EQ(box->GetCount(), 0);
    // Clearing the entries also empties the edit field.
    EXPECT_EQ(box->GetWindowTextLength(), 0);
}

TEST_F(ControlsTest, EnterInTheEditOfAComboPressesTheDefaultButtonAndFocusIsNotified) {
    QLineEdit* edit = qobject_cast<QComboBox*>(ItemWidget(dlg, 41))->lineEdit();
    ASSERT_NE(edit, nullptr);
    // The focus starts in another control, so moving it gives one kill-focus and one set-focus
    // notice. Clear then drops what the first move recorded.
    ItemWidget(dlg, 30)->setFocus();
    dlg.Clear();
    edit->setFocus();
    EXPECT_EQ(dlg.Count(WM_COMMAND, 30, EN_KILLFOCUS), 1);
    EXPECT_EQ(dlg.Count(WM_COMMAND, 41, CBN_SETFOCUS), 1);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dlg.Count(WM_COMMAND, IDOK, BN_CLICKED), 1) << "no default button: IDOK";
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(dlg.Count(WM_COMMAND, IDCANCEL, BN_CLICKED), 1);
}

// A search box opened on its last pattern kept the caret at the start with nothing selected,
// so a new pattern typed into it was joined to the old one.
TEST_F(ControlsTest, AComboGivenTheFocusSelectsItsTextAndTypingReplacesIt) {
    CComboBox* box = static_cast<CComboBox*>(dlg.GetDlgItem(41));
    QLineEdit* edit = qobject_cast<QComboBox*>(ItemWidget(dlg, 41))->lineEdit();
    ASSERT_NE(edit, nullptr);
    box->SetWindowText(u"last");
    // Takes the focus elsewhere first, so that SetFocus on the combo is a real change of focus and
    // triggers the selection.
    ItemWidget(dlg, 30)->setFocus();
    box->SetFocus();
    EXPECT_EQ(edit->selectedText(), QString("last"));
    // The first character replaces the selected "last"; the others follow it.
    QTest::keyClicks(edit, "new");
    CString t;
    box->GetWindowText(t);
    EXPECT_EQ(t, CString(u"new"));
}

TEST_F(ControlsTest, ProgressBarKeepsA32BitRangeAndSteps) {
    CProgressCtrl* bar = static_cast<CProgressCtrl*>(dlg.GetDlgItem(50));
    // Three million does not fit in 16 bits, so a range cut to that size would show in the values
    // read back.
    bar->SetRange32(0, 3000000);
    bar->SetStep(100);
    // StepIt answers the position before the step: 0 first, then two steps of 100 bring the bar to
    // 200. SetPos below answers the old 200 in the same way.
    EXPECT_EQ(bar->StepIt(), 0);
    bar->StepIt();
    EXPECT_EQ(bar->GetPos(), 200);
    EXPECT_EQ(bar->SetPos(2999950), 200);
    EXPECT_EQ(qobject_cast<QProgressBar*>(ItemWidget(dlg, 50))->value(), 2999950);
    // 2999950 + 100 lies beyond 3000000, so the position goes back to the low end and does not
    // stop at the limit.
    bar->StepIt(); // past the end the bar starts over
    EXPECT_LT(bar->GetPos(), 100);
    // A position below the range is raised to its lower limit.
    bar->SetPos(-5);
    EXPECT_EQ(bar->GetPos(), 0);
    // Started at -1, so the expected 0 must have been written by GetRange.
    int lo = -1, hi = -1;
    bar->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 3000000);
}

TEST_F(ControlsTest, UpDownProposesTheDeltaAndTheParentMayRefuse) {
    auto* widget = ItemWidget(dlg, 60);
    ASSERT_NE(widget, nullptr);
    QList<QToolButton*> arrows = widget->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The arrows are told apart by what they show, since the order in which findChildren returns
    // them is no promise of which is up.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    QTest::mouseClick(up, Qt::LeftButton);
    ASSERT_EQ(dlg.deltas.size(), 1u);
    // With the default range the upper end, 0, is the smaller number, so the up arrow proposes -1.
    // After SetRange(0, 10) the same arrow proposes +1.
    EXPECT_EQ(dlg.deltas[0].iDelta, -1) << "the default range runs from 100 down to 0";
    EXPECT_EQ(dlg.deltas[0].hdr.code, UDN_DELTAPOS);
    QTest::mouseClick(down, Qt::LeftButton);
    ASSERT_EQ(dlg.deltas.size(), 2u);
    EXPECT_EQ(dlg.deltas[1].iDelta, 1);

    CSpinButtonCtrl* spin = static_cast<CSpinButtonCtrl*>(dlg.GetDlgItem(60));
    spin->SetRange(0, 10);
    spin->SetPos(5);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(dlg.deltas.back().iDelta, 1);
    EXPECT_EQ(spin->GetPos(), 6);
    // A non-zero answer from the parent refuses the change, so the position stays at 6.
    dlg.deltaAnswer = 1; // refused
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(spin->GetPos(), 6);
}

TEST_F(ControlsTest, CtlColorSetsTheTextColourOfOneStatic) {
    QWidget* red = ItemWidget(dlg, 70);
    QWidget* plain = ItemWidget(dlg, 71);
    // Both statics are drawn before their palettes are read, so the parent has had its chance to
    // colour each of them.
    red->grab();
    plain->grab();
    EXPECT_EQ(red->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_NE(plain->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

// The darkest grey level a widget draws: its text, where it has any.
int DarkestLevel(QWidget* w) {
    QImage img = w->grab().toImage();
    // Starts at white, the highest level, so each darker pixel lowers it; an image without pixels
    // would answer 255.
    int darkest = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            darkest = std::min(darkest, qGray(img.pixel(x, y)));
    return darkest;
}

TEST_F(ControlsTest, DisabledControlsAreDrawnGreyed) {
    // The two edit fields are empty in the template. Without text there would be only frame and
    // background to compare.
    dlg.SetDlgItemText(30, u"abc");
    dlg.SetDlgItemText(41, u"abc");
    struct Row {
        int id;
        const char* what;
    };
    // clang-format off
    const Row rows[] = {
        {10, "push button"}, {11, "check box"}, {20, "radio button"}, {30, "edit"},
        {41, "drop-down combo"}, {70, "static the parent colours"}, {71, "static"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CWnd* ctl = dlg.GetDlgItem(r.id);
        // Each control is compared with itself, enabled and disabled, so no particular theme
        // colour is assumed.
        int enabled = DarkestLevel(ctl->GetWidget());
        ctl->EnableWindow(FALSE);
        int disabled = DarkestLevel(ctl->GetWidget());
        ctl->EnableWindow(TRUE);
        // Lighter text means a higher level. With black text at 0 the disabled control must reach
        // at least 41.
        EXPECT_GT(disabled, enabled + 40) << "enabled " << enabled << ", disabled " << disabled;
    }
}

TEST_F(ControlsTest, ComboBoxesKeepTheirClosedHeight) {
    CComboBox made;
    ASSERT_TRUE(
        made.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 150, 130, 250), &dlg, 42));
    made.SetWindowText(u"typed");
    struct Row {
        CWnd* box;
        const char* what;
    };
    const Row rows[] = {{dlg.GetDlgItem(40), "drop-down list from the template"},
                        {dlg.GetDlgItem(41), "drop-down from the template"},
                        {&made, "created with a list height"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QWidget* w = r.box->GetWidget();
        CRect rc;
        r.box->GetWindowRect(&rc);
        EXPECT_EQ(rc.Height(), w->sizeHint().height());
        // A fixed limit besides the size hint, in case the hint itself were as tall as the list.
        EXPECT_LT(rc.Height(), 40);
        // Asks for a height of 100 again. The width of 120 is taken, while the height stays that
        // of the closed box.
        r.box->MoveWindow(10, 150, 120, 100);
        r.box->GetWindowRect(&rc);
        EXPECT_EQ(rc.Height(), w->sizeHint().height()) << "moved with a list height";
        EXPECT_EQ(rc.Width(), 120);
    }
    QLineEdit* edit = qobject_cast<QComboBox*>(made.GetWidget())->lineEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_GE(edit->height(), edit->fontMetrics().height()) << "the edit field shows its text";
    // The combo is a local object and the dialog outlives it, so its window is destroyed before it
    // goes out of scope.
    made.DestroyWindow();
}

TEST_F(ControlsTest, SetFontReachesTheWidget) {
    CFont font;
    LOGFONTW lf{};
    lf.lfHeight = -20;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CWnd* label = dlg.GetDlgItem(71);
    label->SetFont(&font);
    // The height of -20 means 20 pixels of character height, which matches Qt's pixel size with no
    // conversion to points.
    EXPECT_EQ(label->GetWidget()->font().pixelSize(), 20);
    // Answers the very object that was set, not an equal copy.
    EXPECT_EQ(label->GetFont(), &font);
}

TEST(ControlsCreate, TheStandardClassNamesMakeTheirWidgets) {
    RecordingDlg host;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 100;
    t.cy = 50;
    ASSERT_TRUE(host.CreateIndirect(t));
    CWnd plain;
    // The widget is chosen by the window class name: even a plain CWnd gets a real button when it
    // is created as "Button".
    ASSERT_TRUE(plain.CreateEx(0, u"Button", u"押す", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20),
                               &host, 7));
    EXPECT_NE(qobject_cast<QAbstractButton*>(plain.GetWidget()), nullptr);
    host.DestroyWindow();
}

TEST(ControlsCreate, ControlsMadeByTheirClassesWorkWithoutATemplate) {
    RecordingDlg host;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 100;
    t.cy = 50;
    ASSERT_TRUE(host.CreateIndirect(t));
    CButton button;
    ASSERT_TRUE(button.Create(u"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 90, 30),
                              &host, IDCANCEL));
    CStatic label;
    ASSERT_TRUE(label.Create(u"msg", WS_CHILD | WS_VISIBLE, CRect(10, 40, 90, 60), &host, 110));
    EXPECT_EQ(host.GetDlgItem(IDCANCEL), &button);
    CRect rc;
    button.GetWindowRect(&rc);
    // GetWindowRect answers in screen coordinates, so the rectangle is brought back to the host's
    // client area. It equals the one given, as Create takes pixels and not the dialog units of a
    // template.
    host.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(10, 10, 90, 30));
    label.SetWindowText(u"新しい");
    EXPECT_EQ(qobject_cast<QLabel*>(label.GetWidget())->text(), QString::fromUtf8("新しい"));
    host.DestroyWindow();
    // Destroying the parent destroys its children's windows. The objects are local and remain, so
    // their handles must be cleared.
    EXPECT_EQ(button.m_hWnd, nullptr);
}

} // namespace
