// The modal helper gives up: a case that waits for a dialog that never comes fails
// with a message, and the exec() of the dialog that is up instead returns, so the
// case ends instead of hanging.

#include "modal.h"

#include "ui/dialogs/InputDialog.h"

#include <gtest/gtest-spi.h>

namespace {

TEST(ModalHelper, GivesUpWithAMessageAndEndsTheExecThatWaits)
{
    QWidget parent;
    parent.show();
    bool acted = false;
    QString answer = QStringLiteral("unchanged");
    EXPECT_NONFATAL_FAILURE(
        {
            onModalOfClass("NoSuchDialog", [&acted](QWidget*) { acted = true; }, std::chrono::milliseconds(300));
            answer = InputDialog::getText(&parent, QStringLiteral("t"), QStringLiteral("l"), QLineEdit::Normal,
                                          QStringLiteral("typed"));
        },
        "no modal window of class NoSuchDialog came up within 300 ms, closing the InputDialog that is up");
    EXPECT_FALSE(acted);
    EXPECT_TRUE(answer.isEmpty()) << "the dialog was closed, not answered";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
