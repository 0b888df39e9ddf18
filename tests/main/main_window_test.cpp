#include "ui/mainwindow/MainWindow.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"

#include "support/isolated_home.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

namespace {

class MainWindowClose : public testsupport::IsolatedHome {
protected:
    void SetUp() override
    {
        IsolatedHome::SetUp();
        OvUtil::config = new Config(helmkit::utf8ToWide((home() / "orvane.cfg").string()));
    }

    void TearDown() override
    {
        delete OvUtil::config;
        OvUtil::config = nullptr;
        OvUtil::mainWindow = nullptr;
        IsolatedHome::TearDown();
    }
};

TEST_F(MainWindowClose, SavesTheWindowSize)
{
    MainWindow window;
    EXPECT_EQ(OvUtil::mainWindow, &window);
    window.show();
    window.resize(1000, 700);

    window.close();

    const Config saved(OvUtil::config->file);
    EXPECT_EQ(saved.W, 1000);
    EXPECT_EQ(saved.H, 700);
    EXPECT_FALSE(saved.Maximized);
}

} // namespace
