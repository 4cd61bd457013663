#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    testing_support::IsolateHome();
    // Widget tests run without a display unless the x11 label put them under Xvfb.
    // A Wayland session's display is none of theirs either: the tests that need one set it.
    if (!std::getenv("DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::unsetenv("WAYLAND_DISPLAY");
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
