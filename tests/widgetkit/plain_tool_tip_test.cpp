#include "widgetkit/PlainToolTip.h"

#include "widgetkit/BoundedText.h"

#include "widgetkit/QtElidedLabel.h"

#include "support/shown_text.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Whatever the name holds, the tool tip shows its characters, and names Qt takes for
// plain text keep their tool tip unchanged.
TEST(PlainToolTip, ShowsExactlyTheCharacters)
{
    struct Case {
        QString text;
        bool unchanged;
    };
    const Case cases[] = {
        {QStringLiteral("Contra"), true},
        {QStringLiteral("Tom & Jerry <2>"), true},
        {QStringLiteral("<b>X</b><img src=\"file:///etc/passwd\"><a href=\"http://127.0.0.1/\">link</a>"), false},
        {QStringLiteral("  <i>spaced</i>   out  "), false},
        {QStringLiteral("&lt;b&gt; written out"), false},
        {QStringLiteral("<b>first</b>\nsecond line"), false},
        {QStringLiteral("first line\n<b>second</b>"), true},
    };
    for (const Case& c : cases) {
        const QString tip = plainToolTip(c.text);
        EXPECT_EQ(testsupport::shownToolTip(tip), c.text) << c.text.toStdString();
        EXPECT_EQ(tip == c.text, c.unchanged) << c.text.toStdString();
    }
}

// A tool tip holds the start of a long text, wrapped, not the whole of it.
TEST(PlainToolTip, HoldsTheStartOfALongText)
{
    for (const QString& text : {QStringLiteral("超长的游戏名称").repeated(150000),
                                QStringLiteral("<b>Hostile</b> ").repeated(5000)}) {
        const QString shown = testsupport::shownToolTip(plainToolTip(text));
        EXPECT_LE(shown.size(), kToolTipTextLimit + 1);
        EXPECT_TRUE(text.startsWith(shown.chopped(1))) << shown.left(40).toStdString();
        EXPECT_EQ(shown.back(), QChar(0x2026));
    }
}

// The tool tip Qt shows now, or null.
const QLabel* shownTip()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
            return qobject_cast<const QLabel*>(top);
    }
    return nullptr;
}

// However long a name and whatever its language, its tool tip wraps to a width that a
// small screen has room for: a name given as a tool tip and a name cut by its label
// alike, a run of characters without a break inside a name too.
TEST(PlainToolTip, WrapsLongNamesInEveryLanguage)
{
    const QString names[] = {
        QStringLiteral("The Legend of an Adventure Whose Name Goes On ").repeated(6).trimmed(),
        QStringLiteral("Supercalifragilistic").repeated(16),
        QStringLiteral("超长的游戏名称").repeated(40),
    };
    constexpr int kWidest = 640;
    for (const QString& name : names) {
        SCOPED_TRACE(name.left(20).toStdString());
        QToolTip::showText(QPoint(10, 10), plainToolTip(name));
        const QLabel* tip = shownTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_LE(tip->width(), kWidest) << "given as a tool tip";
        EXPECT_EQ(testsupport::shownToolTip(tip->text()), name);
        QToolTip::hideText();

        QtElidedLabel label;
        label.setText(name);
        label.resize(120, 24);
        label.show();
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&label, &help);
        tip = shownTip();
        ASSERT_NE(tip, nullptr);
        EXPECT_LE(tip->width(), kWidest) << "shown by the label that cuts it";
        QToolTip::hideText();
    }
}

} // namespace
