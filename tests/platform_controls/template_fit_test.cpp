// Every dialog template of the program, built in this machine's fonts at its own size, holds
// its controls and their texts.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>

#include "platform/controls/CDialog.h"
#include "platform/controls/ctrlconst.h"
#include "res/ResDialogs.h"
#include "tests/support/dialog_fit.h"

namespace {

// A property page's template as a window of its own, with the client size it has in its sheet.
DialogTemplate AsWindow(const DialogTemplate& t) {
    DialogTemplate w = t;
    if (w.style & WS_CHILD)
        w.style = (w.style & ~WS_CHILD) | WS_POPUP;
    w.style &= ~WS_VISIBLE;
    return w;
}

TEST(DialogTemplateFit, EveryTemplateHoldsItsControlsAndTheirTextsInThisMachinesFonts) {
    ASSERT_FALSE(AllDialogTemplates().empty());
    for (const DialogTemplate& t : AllDialogTemplates()) {
        SCOPED_TRACE("dialog " + std::to_string(t.id) + " " + t.caption.ToUtf8());
        CDialog dlg;
        ASSERT_TRUE(dlg.CreateIndirect(AsWindow(t), nullptr));
        dlg.ShowWindow(SW_SHOW);
        dialog_fit::ExpectControlsFit(dlg);
        dlg.DestroyWindow();
    }
}

// The check itself: a label wider than its text's room, a control past the client area, two
// controls on one place and a progress bar lower than its font's line are each found.
TEST(DialogTemplateFit, TheCheckFindsACutLabelAControlOutsideAndAnOverlap) {
    struct Row {
        const char* name;
        short labelWidth, editX, buttonX, barHeight;
        int failures;
    };
    const Row rows[] = {
        {"all fit", 60, 70, 130, 12, 0},
        {"label cut", 10, 70, 130, 12, 1},
        {"button outside", 60, 70, 190, 12, 1},
        {"edit over the button", 60, 120, 130, 12, 1},
        {"bar cut", 60, 70, 130, 4, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
        t.cx = 200;
        t.cy = 40;
        t.fontFace = u"ＭＳ Ｐゴシック";
        t.pointSize = 9;
        t.Add(100, WC_STATICW, u"検索文字列", WS_VISIBLE | SS_LEFT, 5, 5, row.labelWidth, 8);
        t.Add(101, WC_EDITW, u"", WS_VISIBLE | WS_BORDER, row.editX, 5, 50, 12);
        t.Add(102, WC_BUTTONW, u"OK", WS_VISIBLE, row.buttonX, 5, 40, 14);
        t.Add(103, PROGRESS_CLASSW, u"", WS_VISIBLE, 5, 22, 100, row.barHeight);
        CDialog dlg;
        ASSERT_TRUE(dlg.CreateIndirect(t, nullptr));
        dlg.ShowWindow(SW_SHOW);
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter reporter(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &failures);
            dialog_fit::ExpectControlsFit(dlg);
        }
        EXPECT_EQ(failures.size(), row.failures);
        dlg.DestroyWindow();
    }
}

} // namespace
