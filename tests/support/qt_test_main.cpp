// Test main for window tests: a QApplication on the offscreen platform unless one is chosen, with
// the program's dialog templates registered as the program registers them at start-up.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "res/ResDialogs.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    RegisterDialogTemplates(AllDialogTemplates());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
