/*
 * Tests InputDialog. getText is run once for each way of closing its modal, which is driven from
 * inside the modal's event loop through onModal. setItems is checked to reuse a single list
 * widget. Only the OK button returns the typed text; Cancel and the title-bar close both return a
 * null QString.
 */
#include "modal.h"

#include "ui/dialogs/InputDialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The three ways the test closes the modal dialog.
enum class Close { Ok, Cancel, TitleBar };

struct TextCase {
    const char* name;
    Close close;
    QString expected;
};

class GetTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(GetTextTable, ReturnsTheTypedTextOnlyWhenConfirmed)
{
    const TextCase& c = GetParam();
    QWidget parent;
    QString title;
    // The callback is registered before getText, because getText blocks until the dialog closes
    // and nothing placed after it could reach the dialog.
    onModal([&](QWidget* modal) {
        title = modal->windowTitle();
        // The initial text is selected, so typing replaces it.
        QTest::keyClicks(modal->findChild<QLineEdit*>(), QStringLiteral("new"));
        switch (c.close) {
        case Close::Ok: modal->findChild<QPushButton*>(QStringLiteral("btnOk"))->click(); break;
        case Close::Cancel: modal->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); break;
        case Close::TitleBar: titleBarCloseButton(modal)->click(); break;
        }
    });
    // The title argument is an empty QString, yet the check below expects a fixed title, so an
    // empty title falls back to a default one.
    EXPECT_EQ(InputDialog::getText(&parent, QString(), QStringLiteral("名称"), QLineEdit::Normal,
                                   QStringLiteral("old")),
              c.expected);
    EXPECT_EQ(title, QStringLiteral("提示"));
}

INSTANTIATE_TEST_SUITE_P(InputDialogClosing, GetTextTable,
                         ::testing::Values(TextCase{"Ok", Close::Ok, QStringLiteral("new")},
                                           TextCase{"Cancel", Close::Cancel, QString()},
                                           TextCase{"TitleBar", Close::TitleBar, QString()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InputDialogList, SecondSetItemsReplacesTheEntriesOfTheOneList)
{
    QWidget parent;
    InputDialog dialog(QStringLiteral("选择"), &parent);
    dialog.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Row 2 is selected before the second setItems so the test can see that the current row is
    // reset rather than kept.
    dialog.findChild<QListWidget*>()->setCurrentRow(2);
    dialog.setItems({QStringLiteral("x"), QStringLiteral("y")});

    const auto lists = dialog.findChildren<QListWidget*>();
    // A second setItems must refill the existing list, not add another list widget.
    ASSERT_EQ(lists.size(), 1);
    ASSERT_EQ(lists.first()->count(), 2);
    EXPECT_EQ(lists.first()->item(0)->text(), QStringLiteral("x"));
    EXPECT_EQ(dialog.currentRow(), 0);
}

} // namespace
