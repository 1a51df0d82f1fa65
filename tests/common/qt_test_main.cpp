// GoogleTest main for suites that need a QApplication. The offscreen platform is the default, so
// the suite also runs (and lists its tests for CTest) where no display is set up.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
