#include "widgetkit/QtElidedLabel.h"

#include "widgetkit/BoundedText.h"

#include "support/shown_text.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

const QString kLongName = QStringLiteral("超长的游戏名称").repeated(46);
const QString kLongWord = QStringLiteral("Supercalifragilistic").repeated(16);

// Asks for the tool tip at the label's middle, as hovering does; the text it shows.
QString toolTipOf(QtElidedLabel& label)
{
    QHelpEvent help(QEvent::ToolTip, label.rect().center(), label.mapToGlobal(label.rect().center()));
    QCoreApplication::sendEvent(&label, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST(ElidedLabel, ShowsWhatFitsAndTheWholeTextInItsToolTip)
{
    struct Case {
        QString text;
        bool elided;
    };
    const Case cases[] = {
        {QStringLiteral("Magic Fighter"), false},
        {kLongName, true},
        {kLongWord, true},
        {QStringLiteral("<b>") + kLongWord + QStringLiteral("</b>"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        QtElidedLabel label;
        label.setText(c.text);
        label.resize(300, 24);
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
        EXPECT_EQ(label.isElided(), c.elided);
        const QString tip = toolTipOf(label);
        EXPECT_EQ(testsupport::shownToolTip(tip).contains(c.text.left(40)), c.elided) << tip.left(80).toStdString();
        QToolTip::hideText();
    }
}

TEST(ElidedLabel, ALongTextDoesNotWidenItsWindow)
{
    for (const bool wrapping : {false, true}) {
        for (const QString& text : {kLongName, kLongWord}) {
            SCOPED_TRACE(wrapping);
            QWidget window;
            auto* layout = new QHBoxLayout(&window);
            auto* label = new QtElidedLabel;
            label->setWordWrap(wrapping);
            label->setText(text);
            layout->addWidget(label);
            EXPECT_LT(window.minimumSizeHint().width(), 200);
            EXPECT_GT(window.sizeHint().width(), 500) << "with room to spare more of the text shows";
            EXPECT_LE(window.sizeHint().width(), 1280) << "it asks for no more than a small screen";
        }
    }
}

// Beside a long text in a row too narrow for both, a short one (a size, a language)
// stays whole and the long one gives way.
TEST(ElidedLabel, AShortTextStaysWholeBesideALongOne)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* longLabel = new QtElidedLabel;
    longLabel->setText(kLongWord);
    auto* shortLabel = new QtElidedLabel;
    shortLabel->setText(QStringLiteral("0.01M"));
    layout->addWidget(longLabel);
    layout->addWidget(shortLabel);
    window.resize(200, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(shortLabel->isElided()) << shortLabel->width();
    EXPECT_TRUE(longLabel->isElided());
}

// Wrapping, also inside a word longer than a line; the last line that fits is cut.
TEST(ElidedLabel, WrappedTextFillsItsHeightAndCutsTheLastLine)
{
    struct Case {
        QString text;
        int lines;    // of the label's height
        bool elided;
    };
    const Case cases[] = {
        {QStringLiteral("A stand-in emulator for the demo service: it records its arguments and its configuration files, then ends."), 3, false},
        {kLongWord, 3, true},
        {kLongName, 3, true},
        {kLongWord, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        QtElidedLabel label;
        label.setWordWrap(true);
        label.setText(c.text);
        const int height = c.lines * label.fontMetrics().lineSpacing();
        label.resize(300, height);
        EXPECT_EQ(label.isElided(), c.elided);
        EXPECT_GT(label.heightForWidth(300), label.fontMetrics().lineSpacing()) << "the text takes more than a line";
        EXPECT_EQ(label.heightForWidth(300) > height, c.elided);
    }
}

// A text of a megabyte, as a hostile service may send: the label lays out and offers
// as its tool tip only the start of it, shown cut, and keeps the whole text as its value.
TEST(ElidedLabel, LaysOutOnlyTheStartOfAHugeText)
{
    const QString huge = QStringLiteral("超长的游戏名称").repeated(150000);
    for (const bool wrapping : {false, true}) {
        SCOPED_TRACE(wrapping);
        QtElidedLabel label;
        label.setWordWrap(wrapping);
        label.setText(huge);
        label.resize(300, 3 * label.fontMetrics().lineSpacing());
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
        EXPECT_EQ(label.text(), huge);
        EXPECT_LE(label.laidOutText().size(), kShownTextLimit + 1);
        EXPECT_TRUE(label.isElided());
        if (!wrapping) {
            EXPECT_LT(label.sizeHint().height(), 2 * label.fontMetrics().lineSpacing());
        }
        const QString tip = toolTipOf(label);
        EXPECT_TRUE(tip.contains(huge.left(40))) << tip.left(80).toStdString();
        EXPECT_LE(tip.size(), kToolTipTextLimit + 200) << "the tool tip holds the whole text";
        QToolTip::hideText();
    }
}

} // namespace
