// Every user-interface test program runs its tests inside one QApplication
// (offscreen unless QT_QPA_PLATFORM says otherwise, for screenshots under Xvfb).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
