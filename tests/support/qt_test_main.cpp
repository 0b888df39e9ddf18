#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need one QApplication for the whole run. They run offscreen unless
// the caller chose a platform (screenshots are taken under Xvfb with QT_QPA_PLATFORM=xcb).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
