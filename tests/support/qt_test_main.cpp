#include "support/unexpected_question.h"

#include <QApplication>

#include <gtest/gtest.h>

// Widget tests need one QApplication for the whole run. They run offscreen unless
// the caller chose a platform (screenshots are taken under Xvfb with QT_QPA_PLATFORM=xcb).
// A question no case expects fails its case instead of holding it (unexpected_question.h).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::failOnUnexpectedQuestions();
    return RUN_ALL_TESTS();
}
