// The program's themes on a real X server, whose platform theme puts stock icons on
// the buttons of message boxes: drawn small and scaled up, they look pixelated, so
// the themes leave them out, on the program's message boxes and on Qt's About box.

#include "modal.h"
#include "themed_test.h"

#include "ui/dialogs/MessageBox2.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The buttons of the dialog's button boxes that show an icon.
QStringList buttonsWithIcons(QWidget* dialog)
{
    QStringList found;
    for (auto* box : dialog->findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            if (!button->icon().isNull())
                found << button->text();
        }
    }
    return found;
}

class ThemedDialogs : public ThemedTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the X11 platform (run through run_with_openbox.sh)";
        applyTheme(GetParam());
    }
};

TEST_P(ThemedDialogs, MessageBoxButtonsCarryNoStockIcons)
{
    QStringList question;
    onModal([&question](QWidget* dialog) {
        question = buttonsWithIcons(dialog);
        dialog->close();
    });
    MessageBox2::exec(nullptr, QStringLiteral("Delete game"), QStringLiteral("Delete the game?"),
                      QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    EXPECT_TRUE(question.isEmpty()) << question.join(", ").toStdString();

    QStringList about;
    onModal([&about](QWidget* dialog) {
        about = buttonsWithIcons(dialog);
        dialog->close();
    });
    QMessageBox::aboutQt(nullptr, QString());
    EXPECT_TRUE(about.isEmpty()) << about.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ThemedDialogs, ::testing::Values(1, 2),
                         [](const auto& info) { return std::string(info.param == 2 ? "Dark" : "Light"); });

} // namespace
