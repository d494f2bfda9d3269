// The About box: version line, link colour and opening the link.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cstdlib>

#include "app/CAboutDlg.h"
#include "login_support.h"
#include "platform/controls/ctrlconst.h"
#include "platform/framework/CWinApp.h"
#include "platform/window/CDC.h"
#include "platform/window/seams.h"
#include "res/resource_login.h"

namespace {

// Keeps a modeless About box open for each test and replaces the opening of URLs with a hook, so a
// click on the link is recorded in m_opened and no browser starts.
class AboutTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        m_old = SetUrlOpenHook([this](const CString& url) {
            m_opened.push_back(url);
            return TRUE;
        });
        ASSERT_TRUE(m_dlg.Create(IDD_ABOUTBOX));
        m_dlg.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        if (m_dlg.m_hWnd)
            m_dlg.DestroyWindow();
        // The hook captured this fixture, so the earlier one must be back before the fixture is
        // destroyed.
        SetUrlOpenHook(m_old);
        LoginTest::TearDown();
    }
    CRect LinkRect() {
        CRect rc;
        m_dlg.m_link.GetWindowRect(&rc);
        // Converted to the dialog's client coordinates, the ones ClickAt sends.
        m_dlg.ScreenToClient(&rc);
        return rc;
    }
    // The click goes to the dialog and not to the link control, so the dialog's own hit test is
    // what gets tried.
    void ClickAt(int x, int y) { m_dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }

    CAboutDlg m_dlg;
    UrlOpenHook m_old;
    std::vector<CString> m_opened;
};

// Separate from AboutTest, whose SetUp creates the dialog before a test body could load the icon.
class AboutIconTest : public LoginTest {};

TEST_F(AboutIconTest, TheAboutBoxDrawsTheProgramsIcon) {
    ASSERT_TRUE(AfxLoadAppIcon(u"quorvin")) << "data/quorvin.png beside the test";
    CAboutDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_ABOUTBOX));
    dlg.ShowWindow(SW_SHOW);
    QWidget* icon = nullptr;
    // Several static controls share the dialog; masking the style leaves the static's type, which
    // singles out the icon.
    for (CWnd* c = dlg.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        if ((c->GetStyle() & SS_TYPEMASK) == SS_ICON && qobject_cast<QLabel*>(c->GetWidget()))
            icon = c->GetWidget();
    ASSERT_NE(icon, nullptr);
    QImage shown = icon->grab().toImage();
    int frame = 0; // pixels of the icon's blue frame
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            QColor c = shown.pixelColor(x, y);
            // Each channel may be off by up to 23, so red passes from 24 to 70. This leaves room
            // for blending when the icon is scaled.
            frame += std::abs(c.red() - 0x2f) < 24 && std::abs(c.green() - 0x5f) < 24 &&
                     std::abs(c.blue() - 0xa8) < 24;
        }
    EXPECT_GT(frame, 50) << "no icon drawn";
    dlg.DestroyWindow();
}

TEST_F(AboutTest, VersionLineNamesProgramAndFourPartVersion) {
    CString line;
    m_dlg.GetDlgItemText(IDC_ABOUT_VERSION, line);
    // The prefix is 16 characters long with its closing space, so the version starts at index 16.
    ASSERT_EQ(line.Left(16), CString(u"Quorvin Version "));
    CString version = line.Mid(16);
    int dots = 0;
    for (int i = 0; i < version.GetLength(); ++i) {
        if (version[i] == u'.')
            ++dots;
        else
            EXPECT_TRUE(version[i] >= u'0' && version[i] <= u'9') << line.ToUtf8();
    }
    EXPECT_EQ(dots, 3) << line.ToUtf8();
}

TEST_F(AboutTest, LinkIsBlueAndOtherTextIsNot) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetTextColor(RGB(0, 0, 0));
    m_dlg.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc.GetSafeHdc()), LPARAM(m_dlg.m_link.m_hWnd));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 255));
    // Back to black, or the blue left by the first message would make the second check fail.
    dc.SetTextColor(RGB(0, 0, 0));
    m_dlg.SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc.GetSafeHdc()),
                      LPARAM(m_dlg.GetDlgItem(IDC_ABOUT_VERSION)->m_hWnd));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
}

TEST_F(AboutTest, ClickOnLinkEdgesOpensItAndBesideItNothing) {
    CRect rc = LinkRect();
    CString url;
    m_dlg.m_link.GetWindowText(url);
    // One pixel past the right or bottom edge is the nearest miss, as this link counts both edges
    // as its own, unlike an ordinary rectangle test.
    ClickAt(rc.right + 1, rc.top);
    ClickAt(rc.left, rc.bottom + 1);
    EXPECT_TRUE(m_opened.empty());
    ClickAt(rc.right, rc.bottom); // edges included
    ClickAt(rc.left, rc.top);
    ASSERT_EQ(m_opened.size(), 2u);
    EXPECT_EQ(m_opened[0], url);
    m_dlg.m_link.ShowWindow(SW_HIDE);
    ClickAt(rc.left + 2, rc.top + 2);
    EXPECT_EQ(m_opened.size(), 2u); // a hidden link is no link
}

} // namespace
