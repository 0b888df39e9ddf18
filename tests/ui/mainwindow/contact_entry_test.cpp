// The user popup's contact entry against the demo service: the dialog opens at once
// and asks for the contacts itself, so the window answers however slowly the service
// does.

#include "app_fixture.h"

#include "ui/loading/LoadingWidget2.h"
#include "ui/mainwindow/UserInfoWidget.h"
#include "utils/OvUtil.h"
#include "utils/web/OvHttp.h"

#include <QApplication>
#include <QLabel>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

QThreadPool& requestPool()
{
    QThreadPool* pool = OVHttp::context().threadPool;
    return pool ? *pool : *QThreadPool::globalInstance();
}

class ContactEntry : public mainwindowtest::AppTest {
protected:
    void SetUp() override
    {
        mainwindowtest::AppTest::SetUp();
        window.resize(800, 600);
        window.show();
        OvUtil::mainWindow = &window;
    }
    void TearDown() override
    {
        OvUtil::mainWindow = nullptr;
        mainwindowtest::AppTest::TearDown();
    }

    // Clicks the entry and runs inDialog on the contact dialog once it is up, from
    // inside its wait; false when no dialog came.
    bool openDialog(std::function<void(QWidget* dialog)> inDialog)
    {
        UserInfoWidget popup(&window);
        popup.refresh();
        bool shown = false;
        mainwindowtest::onModalOfClass("ContactUsDialog", [&shown, inDialog](QWidget* dialog) {
            shown = true;
            inDialog(dialog);
            dialog->close();
        });
        popup.findChild<QToolButton*>("btnContactUs")->click();
        EXPECT_FALSE(popup.isVisible());
        return shown;
    }

    static QLabel* label(QWidget* dialog, const char* name) { return dialog->findChild<QLabel*>(name); }
    static bool loadingShown(QWidget* dialog)
    {
        const auto* overlay = dialog->findChild<LoadingWidget2*>();
        return overlay && overlay->isVisible();
    }

    QWidget window;
};

TEST_F(ContactEntry, TheDialogShowsTheContactsOnceTheyCome)
{
    EXPECT_TRUE(openDialog([](QWidget* dialog) {
        QLabel* email = label(dialog, "lblEmail");
        QLabel* error = label(dialog, "lblLoadError");
        ASSERT_TRUE(email && error);
        EXPECT_TRUE(waitFor([email] { return !email->text().isEmpty(); }));
        EXPECT_FALSE(loadingShown(dialog));
        EXPECT_FALSE(error->isVisible());
    }));
}

TEST_F(ContactEntry, AFailureIsShownInTheDialogInWords)
{
    misbehave({{"fail", {{"/api/index/contactus/", 500}}}});
    EXPECT_TRUE(openDialog([](QWidget* dialog) {
        QLabel* error = label(dialog, "lblLoadError");
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(waitFor([error] { return error->isVisible(); }));
        EXPECT_TRUE(error->text().contains(QStringLiteral("服务器出错了，请稍后重试（HTTP 500）"))) << error->text().toStdString();
        EXPECT_FALSE(loadingShown(dialog));
        const QWidget* contacts = dialog->findChild<QWidget*>("wigContacts");
        EXPECT_TRUE(contacts && !contacts->isVisible());
    }));
}

// The service drips its answer, a byte every 200 ms: the dialog shows that it loads,
// and closing it ends the request instead of leaving it to its deadline.
TEST_F(ContactEntry, ClosingTheDialogWhileTheServiceDripsEndsTheRequest)
{
    misbehave({{"drip_ms", 200}});
    EXPECT_TRUE(openDialog([](QWidget* dialog) {
        EXPECT_TRUE(loadingShown(dialog));
        ASSERT_NE(label(dialog, "lblEmail"), nullptr);
        EXPECT_TRUE(label(dialog, "lblEmail")->text().isEmpty());
    }));
    EXPECT_EQ(window.findChild<LoadingWidget2*>(), nullptr);
    EXPECT_TRUE(waitFor([] { return requestPool().activeThreadCount() == 0; }, std::chrono::seconds(10)))
        << "the request still runs after its dialog closed";
    misbehave({});
}

} // namespace
