#include "widgetkit/BoundedText.h"

#include <gtest/gtest.h>

namespace {

const QChar kEllipsis(0x2026);

// A text longer than the limit keeps its start, cut between two characters the user
// sees, and ends in "…"; a text within the limit stays as it is.
TEST(BoundedText, KeepsTheStartOfALongTextWholeCharactersOnly)
{
    const QString emoji = QString::fromUtf8("\xf0\x9f\x8e\xae"); // one character, two UTF-16 units
    const QString accented = QStringLiteral("e\u0301");             // e and a combining acute accent
    struct Case {
        const char* name;
        QString text;
        qsizetype limit;
        QString expected;
    };
    const Case cases[] = {
        {"short", QStringLiteral("Contra"), 6, QStringLiteral("Contra")},
        {"empty", QString(), 6, QString()},
        {"cut", QStringLiteral("Contra Force"), 6, QStringLiteral("Contra") + kEllipsis},
        {"surrogate pair at the cut", QStringLiteral("ab") + emoji + QStringLiteral("cd"), 3,
         QStringLiteral("ab") + kEllipsis},
        {"combining mark after the cut", QStringLiteral("caf") + accented + QStringLiteral(" au lait"), 4,
         QStringLiteral("caf") + kEllipsis},
        {"whole grapheme before the cut", QStringLiteral("caf") + accented + QStringLiteral(" au lait"), 5,
         QStringLiteral("caf") + accented + kEllipsis},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boundedText(c.text, c.limit), c.expected) << c.name;
}

TEST(BoundedText, AMegabyteTextIsCutToTheShownLimit)
{
    const QString huge = QStringLiteral("超长的游戏名称").repeated(150000);
    const QString shown = boundedText(huge);
    EXPECT_EQ(shown.size(), kShownTextLimit + 1);
    EXPECT_TRUE(huge.startsWith(shown.chopped(1)));
    EXPECT_EQ(shown.back(), kEllipsis);
}

} // namespace
