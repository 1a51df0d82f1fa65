// GoogleTest main of the Qt suites: one QApplication for the whole run, on the offscreen
// platform unless QT_QPA_PLATFORM chose another (qt_offscreen.cpp), so the suites also run, and
// list their tests for CTest, where no display is set up.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
