// GoogleTest runner for the batch suites that need widgets: one QApplication for the whole run
// (offscreen platform, set by the test's environment).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
