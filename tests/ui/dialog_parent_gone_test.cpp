/*
 * Checks the static InputDialog and MessageBox2 helpers when their parent is deleted while they
 * are modal, using onModal, whose callback receives the open dialog. It also checks that getRow
 * returns the chosen row only when OK is pressed.
 */
#include "modal.h"

#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/MessageBox2.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A dialog whose parent is deleted while it is open (a tile rebuilt, the window
// closed under it) ends as rejected instead of touching freed memory.
struct ParentGoneCase {
    const char* name;
    // Runs one helper on parent and returns true when it gave that helper's rejected value: a null
    // string, -1 or QMessageBox::NoButton.
    std::function<bool(QWidget* parent)> answersRejected;
};

class ParentGoneTable : public ::testing::TestWithParam<ParentGoneCase> {};

TEST_P(ParentGoneTable, DialogEndsRejected)
{
    // The parent sits inside window, and deleting window while the dialog is open takes the parent
    // with it.
    auto* window = new QWidget;
    auto* parent = new QWidget(window);
    onModal([window](QWidget*) { delete window; });
    EXPECT_TRUE(GetParam().answersRejected(parent));
}

INSTANTIATE_TEST_SUITE_P(
    DialogParentDeleted, ParentGoneTable,
    ::testing::Values(
        ParentGoneCase{"Text",
                       [](QWidget* parent) {
                           return InputDialog::getText(parent, QString(), QStringLiteral("名称"), QLineEdit::Normal,
                                                       QStringLiteral("old"))
                               .isNull();
                       }},
        ParentGoneCase{"Row",
                       [](QWidget* parent) {
                           return InputDialog::getRow(parent, QString(), QStringLiteral("选择"),
                                                      {QStringLiteral("a"), QStringLiteral("b")}) == -1;
                       }},
        ParentGoneCase{"Question",
                       [](QWidget* parent) {
                           return MessageBox2::warning(parent, QStringLiteral("标题"), QStringLiteral("内容"),
                                                       QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::NoButton;
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputDialogRow, AnswersTheChosenRowOnlyWhenConfirmed)
{
    QWidget parent;
    const QStringList items{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Each pass registers its callback before getRow opens the dialog and chooses row 2. btnOk
    // must answer 2, and btnCancel must answer -1.
    for (const char* button : {"btnOk", "btnCancel"}) {
        onModal([button](QWidget* modal) {
            modal->findChild<QListWidget*>()->setCurrentRow(2);
            modal->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
        EXPECT_EQ(InputDialog::getRow(&parent, QString(), QStringLiteral("选择"), items),
                  button == std::string("btnOk") ? 2 : -1)
            << button;
    }
}

} // namespace
