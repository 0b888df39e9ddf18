// The modal helper gives up: a case that waits for a dialog that never comes fails
// with a message, and the exec() of the dialog that is up instead returns, so the
// case ends instead of hanging. A question that no case expects fails its case as
// soon as it has waited its short limit, naming what it asks, and its exec() returns.

#include "modal.h"

#include "support/unexpected_question.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/MessageBox2.h"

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

TEST(UnexpectedQuestion, FailsTheCaseNamingItAndEndsItsExec)
{
    QWidget parent;
    parent.show();
    bool confirmed = true;
    EXPECT_NONFATAL_FAILURE(
        confirmed = MessageBox2::confirm(&parent, QStringLiteral("Delete the 3 games whose files are gone?")),
        "an unexpected question waited for an answer: MessageBox2 MessageBox \"提示\": Delete the 3 games whose "
        "files are gone? (closed)");
    EXPECT_FALSE(confirmed) << "the question was closed, not answered";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A question the case waits for with the modal helper is no unexpected one, however
// long the case takes to answer it.
TEST(UnexpectedQuestion, OneTheCaseExpectsWaitsForItsAnswer)
{
    QWidget parent;
    parent.show();
    onModal([](QWidget* modal) {
        const auto pastTheLimit = testsupport::kUnexpectedQuestionLimit + std::chrono::milliseconds(500);
        testsupport::waitFor([] { return false; }, pastTheLimit);
        modal->findChild<QMessageBox*>()->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(MessageBox2::confirm(&parent, QStringLiteral("Go on?")));
}

} // namespace
