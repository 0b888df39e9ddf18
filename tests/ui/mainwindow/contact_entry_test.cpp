// The user popup's contact entry against the demo service.

#include "app_fixture.h"

#include "ui/loading/LoadingWidget2.h"
#include "ui/mainwindow/UserInfoWidget.h"
#include "utils/OvUtil.h"

#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ContactEntry : public mainwindowtest::AppTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ContactEntry, ShowsTheContactsOrTheErrorAndRemovesTheOverlay)
{
    const bool serviceAnswers = GetParam();
    if (!serviceAnswers)
        misbehave({{"fail", {{"/api/index/contactus/", 500}}}});
    QWidget window;
    window.resize(800, 600);
    window.show();
    OvUtil::mainWindow = &window;
    UserInfoWidget popup(&window);
    popup.refresh();

    bool dialogShown = false;
    if (serviceAnswers) {
        mainwindowtest::onModalOfClass("ContactUsDialog", [&dialogShown](QWidget* dialog) {
            dialogShown = true;
            dialog->close();
        });
    }
    popup.findChild<QToolButton*>("btnContactUs")->click();

    EXPECT_EQ(dialogShown, serviceAnswers);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(window.findChild<LoadingWidget2*>(), nullptr);
    EXPECT_EQ(logLines("E | 网络错误(500)") > 0, !serviceAnswers);  // the error toast logs its text
    OvUtil::mainWindow = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Service, ContactEntry, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Answers" : "Fails"); });

} // namespace
