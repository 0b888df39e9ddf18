#include "widgetkit/PlainToolTip.h"

#include "widgetkit/BoundedText.h"

#include "support/shown_text.h"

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

} // namespace
