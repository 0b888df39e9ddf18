/*
 * Tests a toast widget that the static show calls create as a direct child of a parent. It covers
 * themed colours and icons, size from the message's font metrics, the slide-in to the top centre
 * and removal after a few seconds, a reserved band at the parent's top, wrapping of wide messages
 * onto at most three lines, and stacking of several toasts. Toasts are held by QPointer, so one
 * that is deleted reads as null instead of dangling. Position checks go through waitFor because
 * the toast moves over time.
 */
#include "widgetkit/QtToast.h"

#include "support/wait.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The parent's font at 16 px, the font the expected sizes below are measured in.
QFont toastFont(const QWidget& w)
{
    QFont f = w.font();
    f.setPixelSize(16);
    return f;
}

// Only direct children, and only the first found; the stacking test uses findChildren instead.
QtToast* findToast(const QWidget& parent)
{
    return parent.findChild<QtToast*>(QString(), Qt::FindDirectChildrenOnly);
}

TEST(QtToastLook, DarkOnlyForThemeTwo)
{
    struct Case { int theme; QColor fill; };
    // Themes 0 and 1 share the light fill; only theme 2 gives the dark fill.
    const Case cases[] = {{0, QColor("#ffffff")}, {1, QColor("#ffffff")}, {2, QColor("#2b1d1d")}};
    for (const auto& c : cases)
        EXPECT_EQ(QtToast::style(QtToast::Error, c.theme).fill, c.fill) << "theme " << c.theme;
    EXPECT_EQ(QtToast::style(QtToast::Warning, 2).text, QColor("#E6A23C"));
    EXPECT_EQ(QtToast::style(QtToast::Info, 1).text, QColor("#707276"));
}

TEST(QtToastLook, IconsAreCompiledIn)
{
    QWidget parent;
    QtToast toast("x", QtToast::Info, 1, &parent);
    // Types 0 to 3 are the four kinds of message; a null pixmap means that kind's icon did not
    // load.
    for (int type : {0, 1, 2, 3})
        EXPECT_FALSE(QIcon(QtToast::style(type, 1).icon).pixmap(20, 20).isNull()) << type;
}

TEST(QtToastLook, PaintsOutlineFillAndIcon)
{
    QWidget parent;
    parent.resize(800, 600);
    QtToast toast(QStringLiteral("下载失败"), QtToast::Error, 2, &parent);
    const QImage image = toast.grab().toImage();
    // Row 0 is the outline and row 2 lies inside it, so the two samples tell the border from the
    // fill.
    EXPECT_EQ(image.pixelColor(image.width() / 2, 2).name(), QColor("#2b1d1d").name());
    EXPECT_EQ(image.pixelColor(image.width() / 2, 0).name(), QColor("#412626").name());
    // the middle of the error icon is filled with its accent colour
    EXPECT_EQ(image.pixelColor(26, 20).name(), QColor("#f56c6c").name());
}

TEST(QtToastGeometry, SizeFollowsTheText)
{
    QWidget parent;
    const QFontMetrics metrics(toastFont(parent));
    for (const QString& text : {QString(), QStringLiteral("已最小化到托盘"), QStringLiteral("a much longer message")}) {
        QtToast toast(text, QtToast::Info, 1, &parent);
        // Width is the text's advance plus 72 px and height the font height plus 32 px, so an
        // empty message gives just that padding.
        EXPECT_EQ(toast.size(), QSize(metrics.horizontalAdvance(text) + 72, metrics.height() + 32)) << text.toStdString();
    }
}

TEST(QtToastGeometry, SlidesInAtTopCentreAndLeavesItself)
{
    QWidget parent;
    parent.resize(1000, 600);
    parent.show();
    QElapsedTimer shown;
    shown.start();
    QtToast::showWarning(&parent, QStringLiteral("请先关闭上个游戏"), 1);
    QPointer<QtToast> toast = findToast(parent);
    ASSERT_TRUE(toast);
    const int advance = QFontMetrics(toastFont(parent)).horizontalAdvance(QStringLiteral("请先关闭上个游戏"));
    // Centred: in a 1000 px parent a text advance a puts the left edge at (1000 - a - 72) / 2,
    // with the resting top at 8.
    const int x = (1000 - advance - 72) / 2;
    // Just after showing, the toast is still above its resting row, so it slides down into place.
    EXPECT_LT(toast->y(), 8);
    EXPECT_TRUE(testsupport::waitFor([&] { return toast->pos() == QPoint(x, 8); }));
    // Waits until 2.5 s after the show, however long the slide took, then expects the toast still
    // in place and later deleted.
    QTest::qWait(static_cast<int>(std::max<qint64>(0, 2500 - shown.elapsed())));
    EXPECT_EQ(toast->pos(), QPoint(x, 8)) << "still shown well inside its three seconds";
    EXPECT_TRUE(testsupport::waitFor([&] { return toast.isNull(); }));
}

// A dialog's title band stays readable, and a message wider than the parent is cut
// to the parent's width.
TEST(QtToastGeometry, StaysBelowAReservedTopAndWithinTheParent)
{
    struct Case {
        const char* name;
        int reservedTop;
        QString text;
    };
    const QString longText = QStringLiteral("反馈失败(%1)").arg(QStringLiteral("Supercalifragilistic").repeated(16));
    const Case cases[] = {
        {"title band", 40, QStringLiteral("请输入描述内容")},
        {"long message", 0, longText},
        {"long message below a title band", 40, longText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(457, 461);
        // reserveTop moves the resting row down by the reserved height, to 40 + 8 = 48 here.
        if (c.reservedTop > 0)
            QtToast::reserveTop(&parent, c.reservedTop);
        parent.show();
        QtToast::showWarning(&parent, c.text, 1);
        QPointer<QtToast> toast = findToast(parent);
        ASSERT_TRUE(toast);
        EXPECT_TRUE(testsupport::waitFor([&] { return toast->y() == c.reservedTop + 8; })) << toast->y();
        // The 457 px parent must keep 8 px clear on each side, so a toast is at most 441 px wide.
        EXPECT_TRUE(QRect(8, 0, 457 - 16, 461).contains(toast->geometry())) << toast->x() << " " << toast->width();
        // text() returns the whole message even when the drawn text is cut.
        EXPECT_EQ(toast->text(), c.text) << "the toast keeps its whole message";
    }
}

// A message wider than its parent wraps onto more lines, so that its end (a failure's
// path) is read; one that would need more than three is cut with "…" on the third.
TEST(QtToastGeometry, AWideMessageWrapsSoThatItsEndIsRead)
{
    const struct {
        const char* name;
        QString text;
        bool cut;
    } cases[] = {
        {"reason and path", QStringLiteral("无法读取要上传的文件（文件或文件夹不存在）：/tmp/orvane-test-8mTyQ/pictures/gone.png"),
         false},
        {"endless", QStringLiteral("Supercalifragilistic ").repeated(40), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(457, 461);
        parent.show();
        const QFontMetrics metrics(toastFont(parent));
        QtToast::showError(&parent, c.text, 1);
        QPointer<QtToast> toast = findToast(parent);
        ASSERT_TRUE(toast);
        EXPECT_TRUE(testsupport::waitFor([&] { return toast->y() == 8; })) << toast->y();
        // shownText has a newline between drawn lines. Each line's advance must stay within 457 -
        // 16 - 72 = 369 px, the parent's width less the margins and the padding.
        const QStringList lines = toast->shownText().split('\n');
        EXPECT_GE(lines.size(), 2);
        EXPECT_LE(lines.size(), 3);
        // Each line adds one line spacing above the same 32 px padding.
        EXPECT_EQ(toast->height(), static_cast<int>(lines.size()) * metrics.lineSpacing() + 32);
        EXPECT_TRUE(QRect(8, 0, 457 - 16, 461).contains(toast->geometry())) << toast->x() << " " << toast->width();
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), 457 - 16 - 72) << line.toStdString();
        if (c.cut) {
            EXPECT_EQ(lines.size(), 3);
            EXPECT_TRUE(lines.back().endsWith(QStringLiteral("…")));
        } else {
            // Joined without separators, so wrapping may only insert breaks and never drop a
            // character.
            EXPECT_EQ(lines.join(QString()), c.text) << "every character is shown";
        }
    }
}

// Where each toast stands, in the order they were shown; -1 for one already gone.
std::vector<int> topsOf(const std::vector<QPointer<QtToast>>& toasts)
{
    std::vector<int> tops;
    for (const QPointer<QtToast>& toast : toasts)
        tops.push_back(toast ? toast->y() : -1);
    return tops;
}

struct StackCase {
    const char* name;
    int parentHeight;
    int reservedTop;
    std::vector<int> rows; // the row each of three toasts comes to rest in, from the top
};

// Toasts shown together stand one below the other, each readable; a column that would
// run off the parent's bottom starts again at its top. They go with their parent.
TEST(QtToastGeometry, ToastsShownTogetherStackAndDieWithTheParent)
{
    // With a 40 px reserve in 400 px, the tops are 48, 48 + row and 48 + 2 × row, where row is a
    // toast's height plus 8; in 150 px only two fit, so the third returns to the top row.
    const StackCase cases[] = {
        {"room for all", 400, 40, {0, 1, 2}},
        {"room for two", 150, 0, {0, 1, 0}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = std::make_unique<QWidget>();
        parent->resize(600, c.parentHeight);
        QtToast::reserveTop(parent.get(), c.reservedTop);
        parent->show();
        QtToast::showInfo(parent.get(), "one", 1);
        QtToast::showSuccess(parent.get(), "second one", 1);
        QtToast::showError(parent.get(), "and a third one", 1);
        // The test relies on findChildren giving the toasts in the order they were shown.
        const QList<QtToast*> found = parent->findChildren<QtToast*>();
        ASSERT_EQ(found.size(), 3);
        const std::vector<QPointer<QtToast>> toasts(found.begin(), found.end());
        // Every message is one line, so the first toast's height serves for every row.
        const int row = toasts[0]->height() + 8;
        std::vector<int> expected;
        for (int r : c.rows)
            expected.push_back(c.reservedTop + 8 + r * row);
        EXPECT_TRUE(testsupport::waitFor([&] { return topsOf(toasts) == expected; }))
            << ::testing::PrintToString(topsOf(toasts));
        // Destroying the parent must delete its toasts; each QPointer then reads null and gives
        // -1.
        parent.reset();
        EXPECT_EQ(topsOf(toasts), std::vector<int>(3, -1));
    }
}

} // namespace
