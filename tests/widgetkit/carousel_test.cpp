/*
 * Drives the carousel widget directly and checks its current slide, its signals, its autoplay
 * timer, the rectangles it lays its slides out in, and what it paints. Most tests set items, then
 * call onTimeout() by hand to make the first slide current, then grab() to paint once before
 * reading rects or pixels. setCurrentIndex takes a one-based value: n makes slide n - 1 current,
 * and 0 leaves the carousel blank at -1. Mouse, hover and key input are sent as synthetic events,
 * so each test runs without a real pointer.
 */
#include "widgetkit/QtCarousel.h"

#include "widgetkit/KeyboardFocus.h"

#include <QApplication>
#include <QPushButton>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

// Slide i gets colour i % 6, so a pixel shows which slide is drawn there: slide 0 is red, 1 green
// and 2 blue.
const QColor kSlideColors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};

// Each slide is a 20 x 20 solid pixmap whose data is "slide i". Its rect starts empty, and the
// layout tests read it back once the carousel has painted.
QList<BannerItem> slides(int count)
{
    QList<BannerItem> items;
    for (int i = 0; i < count; ++i) {
        QPixmap pixmap(20, 20);
        pixmap.fill(kSlideColors[i % 6]);
        items.append(BannerItem{pixmap, QString(), QVariant(QStringLiteral("slide %1").arg(i)), QRect()});
    }
    return items;
}

// A move carries no button. A press holds the left button, and a release names it without holding
// it, matching what a real click delivers.
void sendMouse(QWidget& widget, QEvent::Type type, QPoint pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, type == QEvent::MouseButtonPress ? button : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Both events go through sendEvent, so the carousel has handled them before the function returns.
void sendHover(QWidget& widget, bool enter)
{
    if (enter) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(&widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &event);
    }
}

// Assumes the carousel's autoplay timer is its first QTimer child.
QTimer* timerOf(QtCarousel& carousel)
{
    return carousel.findChild<QTimer*>();
}

// Tick calls onTimeout() as the timer would; the key steps send only a key release.
enum class Step { Tick, Next, Prev, KeyRight, KeyLeft };

struct StepCase {
    const char* name;
    int count;
    bool loop;
    int current; // before the step
    Step step;
    // Index expected after the step, with -1 meaning blank.
    int expected;
    bool emitsChanged;
};

class CarouselStepping : public ::testing::TestWithParam<StepCase> {};

TEST_P(CarouselStepping, MovesTheCurrentSlide)
{
    const StepCase& c = GetParam();
    QtCarousel carousel;
    carousel.setLoop(c.loop);
    carousel.setItems(slides(c.count));
    // One-based, so current -1 passes 0 and current 2 passes 3.
    carousel.setCurrentIndex(c.current + 1);
    ASSERT_EQ(carousel.currentIndex(), c.current);
    // Created after setup, so only the step's own emissions are counted.
    QSignalSpy changed(&carousel, &QtCarousel::changed);

    switch (c.step) {
    case Step::Tick: carousel.onTimeout(); break;
    case Step::Next: carousel.next(); break;
    case Step::Prev: carousel.prev(); break;
    case Step::KeyRight: QTest::keyRelease(&carousel, Qt::Key_Right); break;
    case Step::KeyLeft: QTest::keyRelease(&carousel, Qt::Key_Left); break;
    }

    EXPECT_EQ(carousel.currentIndex(), c.expected);
    // An ASSERT, so that changed[0] below is only read when a signal exists.
    ASSERT_EQ(changed.count(), c.emitsChanged ? 1 : 0);
    if (c.emitsChanged) {
        // The signal carries the new index and that slide's data.
        EXPECT_EQ(changed[0][0].toInt(), c.expected);
        EXPECT_EQ(changed[0][1].toString(), QStringLiteral("slide %1").arg(c.expected));
    }
}

// Without loop, a tick on the last slide goes blank and emits nothing, while Next and the right
// key wrap to 0 whatever the loop setting. Prev from blank shows the last slide, and with no
// slides every step stays at -1 silently.
INSTANTIATE_TEST_SUITE_P(
    Steps, CarouselStepping,
    ::testing::Values(StepCase{"first_tick", 3, true, -1, Step::Tick, 0, true},
                      StepCase{"tick", 3, true, 0, Step::Tick, 1, true},
                      StepCase{"tick_loops", 3, true, 2, Step::Tick, 0, true},
                      StepCase{"tick_after_last_without_loop_goes_blank", 3, false, 2, Step::Tick, -1, false},
                      StepCase{"tick_from_blank_without_loop", 3, false, -1, Step::Tick, 0, true},
                      StepCase{"single_slide_tick", 1, true, 0, Step::Tick, 0, true},
                      StepCase{"tick_without_slides", 0, true, -1, Step::Tick, -1, false},
                      StepCase{"next_wraps_even_without_loop", 3, false, 2, Step::Next, 0, true},
                      StepCase{"next_from_blank", 3, false, -1, Step::Next, 0, true},
                      StepCase{"prev", 3, true, 2, Step::Prev, 1, true},
                      StepCase{"prev_wraps", 3, true, 0, Step::Prev, 2, true},
                      StepCase{"prev_from_blank_shows_last", 3, false, -1, Step::Prev, 2, true},
                      StepCase{"prev_without_slides", 0, true, -1, Step::Prev, -1, false},
                      StepCase{"right_key_on_last_without_loop", 3, false, 2, Step::KeyRight, 0, true},
                      StepCase{"left_key", 3, true, 1, Step::KeyLeft, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TimerCase {
    const char* name;
    int count;
    bool autoPlay;
    bool runsAfterFirstTick;
};

class CarouselAutoplay : public ::testing::TestWithParam<TimerCase> {};

// Setting items brings the first tick on its own within the wait, even with autoplay off. After
// it, the timer keeps running at 5000 ms only with autoplay on and more than one slide.
TEST_P(CarouselAutoplay, FirstTickShowsTheFirstSlideAndArmsTheNext)
{
    const TimerCase& c = GetParam();
    QtCarousel carousel;
    carousel.setAutoPlay(c.autoPlay);
    QSignalSpy changed(&carousel, &QtCarousel::changed);
    carousel.setItems(slides(c.count));
    EXPECT_EQ(carousel.currentIndex(), -1);
    // wait() runs the event loop for up to 1000 ms until changed fires.
    ASSERT_TRUE(changed.wait(1000));
    EXPECT_EQ(carousel.currentIndex(), 0);
    EXPECT_EQ(timerOf(carousel)->isActive(), c.runsAfterFirstTick);
    if (c.runsAfterFirstTick) {
        EXPECT_EQ(timerOf(carousel)->interval(), 5000);
    }
}

INSTANTIATE_TEST_SUITE_P(Ticks, CarouselAutoplay,
                         ::testing::Values(TimerCase{"one_slide", 1, true, false},
                                           TimerCase{"three_slides", 3, true, true},
                                           TimerCase{"no_autoplay", 3, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tick arms the timer for three slides. Entering stops it, and leaving restarts it at the full
// 5000 ms.
TEST(CarouselHover, PausesWhileTheMouseIsOverIt)
{
    QtCarousel carousel;
    carousel.setItems(slides(3));
    carousel.onTimeout();
    ASSERT_TRUE(timerOf(carousel)->isActive());
    sendHover(carousel, true);
    EXPECT_FALSE(timerOf(carousel)->isActive());
    sendHover(carousel, false);
    EXPECT_TRUE(timerOf(carousel)->isActive());
    EXPECT_EQ(timerOf(carousel)->interval(), 5000);
}

// Stopping the timer leaves only the explicit tick. It takes the last slide to blank without loop
// and leaves the timer idle, yet leaving the widget still arms it again.
TEST(CarouselHover, LeavingRestartsABlankCarouselWithoutLoop)
{
    QtCarousel carousel;
    carousel.setLoop(false);
    carousel.setItems(slides(2));
    carousel.setCurrentIndex(2); // slide 1, the last one, is current
    timerOf(carousel)->stop();
    carousel.onTimeout();
    ASSERT_EQ(carousel.currentIndex(), -1);
    ASSERT_FALSE(timerOf(carousel)->isActive());
    sendHover(carousel, false);
    EXPECT_TRUE(timerOf(carousel)->isActive());
}

struct LayoutCase {
    const char* name;
    // Mode and the arrow and indicator positions are handed to the setters as plain ints.
    int mode;
    int count;
    QSize widget;
    QSize itemSize; // invalid: none
    int maxVisible;
    Qt::Alignment alignment;
    int arrowPosition;
    int indicatorPosition;
    // One-based value for setCurrentIndex, before the tick that follows it: 1 shows slide 1 after
    // the tick, and 0 shows slide 0.
    int current;
    // Expected rect for each drawn slide; any slide missing from the map must end with an empty
    // rect.
    std::map<int, QRect> drawn;
};

class CarouselLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CarouselLayout, PlacesTheDrawnSlides)
{
    const LayoutCase& c = GetParam();
    QtCarousel carousel;
    carousel.setMode(c.mode);
    carousel.setMaxVisible(c.maxVisible);
    carousel.setAlignment(c.alignment);
    carousel.setArrowPosition(c.arrowPosition);
    carousel.setIndicatorPosition(c.indicatorPosition);
    if (c.itemSize.isValid())
        carousel.setItemSize(c.itemSize);
    carousel.resize(c.widget);
    carousel.setItems(slides(c.count));
    carousel.setCurrentIndex(c.current);
    carousel.onTimeout();
    // Paints one frame, so the rects checked below are those of that frame.
    carousel.grab();

    for (int i = 0; i < c.count; ++i) {
        const auto it = c.drawn.find(i);
        EXPECT_EQ(carousel.items()[i].rect, it == c.drawn.end() ? QRect() : it->second) << "slide " << i;
    }
}

// Justified rows: the current card sits centred, and its neighbours reach the widget's edges when
// there is room (400 px: 0, 150, 300). With four cards at 1000 px the neighbours lie 300 px either
// side (150, 450, 750). Two cards sit at both edges with the current one on the left. Cards wider
// than the widget keep 16 px gaps and run past the edges (1200 px, 560 wide: -256, 320, 896).
const Qt::Alignment kJustify = Qt::AlignJustify;
// Centred rows keep 16 px between cards. In the 180-wide screenshots at 800 px, the current card
// sits at (800 - 180) / 2 = 310, the next at 310 + 180 + 16 = 506 and slide 4, the previous one,
// at 114. Two cards span 376 px from 212, the current one first. With four cards only three are
// drawn, so slide 2 never appears beside itself.
const Qt::Alignment kCentre = Qt::AlignHCenter;

// Single mode leaves 64 px at each side and 16 px below the slide. The strip needs three slides
// and draws its neighbours 16 px shorter at top and bottom. Cards without an item size take the
// strip's 400 x 300 and also need three slides.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, CarouselLayout,
    ::testing::Values(
        LayoutCase{"single_fills_the_slide_area", 1, 3, {600, 400}, {}, -1, kJustify, 0, 0, 1, {{1, {64, 0, 472, 384}}}},
        LayoutCase{"strip", 0, 3, {800, 300}, {}, -1, kJustify, 1, 1, 0,
                   {{0, {200, 0, 400, 300}}, {1, {400, 16, 400, 268}}, {2, {0, 16, 400, 268}}}},
        LayoutCase{"strip_needs_three", 0, 2, {800, 300}, {}, -1, kJustify, 1, 1, 0, {}},
        LayoutCase{"cards_without_size", 2, 3, {800, 300}, {}, -1, kJustify, 1, 1, 1,
                   {{1, {200, 0, 400, 300}}, {0, {-216, 0, 400, 300}}, {2, {616, 0, 400, 300}}}},
        LayoutCase{"cards_without_size_need_three", 2, 2, {800, 300}, {}, -1, kJustify, 1, 1, 0, {}},
        LayoutCase{"screenshots_at_most_three", 2, 5, {800, 0}, {180, 120}, 3, kCentre, 0, 0, 0,
                   {{0, {310, 0, 180, 120}}, {1, {506, 0, 180, 120}}, {4, {114, 0, 180, 120}}}},
        LayoutCase{"justified_cards_touch_the_edges", 2, 3, {400, 0}, {100, 50}, -1, kJustify, 1, 1, 0,
                   {{0, {150, 0, 100, 50}}, {1, {300, 0, 100, 50}}, {2, {0, 0, 100, 50}}}},
        LayoutCase{"wide_cards_cut_at_the_edges", 2, 5, {1200, 0}, {560, 200}, -1, kJustify, 1, 0, 0,
                   {{0, {320, 0, 560, 200}}, {1, {896, 0, 560, 200}}, {4, {-256, 0, 560, 200}}}},
        LayoutCase{"even_count_shows_no_slide_twice", 2, 4, {1000, 0}, {100, 50}, -1, kCentre, 1, 1, 0,
                   {{0, {450, 0, 100, 50}}, {1, {566, 0, 100, 50}}, {3, {334, 0, 100, 50}}}},
        LayoutCase{"even_count_justified", 2, 4, {1000, 0}, {100, 50}, -1, kJustify, 1, 1, 2,
                   {{2, {450, 0, 100, 50}}, {3, {750, 0, 100, 50}}, {1, {150, 0, 100, 50}}}},
        LayoutCase{"two_cards_centred_side_by_side", 2, 2, {800, 0}, {180, 120}, 3, kCentre, 0, 0, 1,
                   {{1, {212, 0, 180, 120}}, {0, {408, 0, 180, 120}}}},
        LayoutCase{"two_justified_cards_touch_the_edges", 2, 2, {400, 0}, {100, 50}, -1, kJustify, 1, 1, 0,
                   {{0, {0, 0, 100, 50}}, {1, {300, 0, 100, 50}}}},
        LayoutCase{"two_cards_one_visible", 2, 2, {800, 0}, {180, 120}, 1, kCentre, 0, 0, 0,
                   {{0, {310, 0, 180, 120}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tick makes red slide 0 the centre card, with green slide 1 on the right and blue slide 2 on
// the left. A dim opacity of 0.3 leaves the side cards at about 0.7 x 255 = 178 of their own
// colour.
TEST(CarouselPaint, CardsAreRoundedAndTheOthersDimmed)
{
    QtCarousel carousel;
    carousel.setMode(QtCarousel::Cards);
    carousel.setItemSize({100, 50});
    carousel.setRadius(8);
    carousel.setDimOpacity(0.3f);
    carousel.setArrowMode(QtCarousel::ArrowsNever);
    carousel.resize(400, 50);
    carousel.setItems(slides(3));
    carousel.onTimeout();
    const QImage image = carousel.grab().toImage();

    EXPECT_EQ(image.pixelColor(200, 20), QColor(Qt::red));
    for (const QPoint side : {QPoint(350, 20), QPoint(50, 20)}) {
        const QColor veiled = image.pixelColor(side);
        EXPECT_EQ(veiled.red(), 0);
        EXPECT_NEAR(veiled.blue(), side.x() < 100 ? 178 : 0, 1);
        EXPECT_NEAR(veiled.green(), side.x() < 100 ? 0 : 178, 1);
    }
    // Radius 8 cuts the right card's top-left corner at (300, 0), so that pixel differs from the
    // card's inside.
    EXPECT_NE(image.pixelColor(300, 0), image.pixelColor(350, 20)) << "corner cut off";
    EXPECT_EQ(image.pixelColor(180, 42), QColor(Qt::white)) << "the current indicator bar";
}

// Pictures made for the card on a screen of twice the density fill it, as the home page
// makes its slides.
TEST(CarouselPaint, ASlideMadeForADoubleDensityScreenFillsItsCard)
{
    // With ratio 2, 200 x 100 device pixels is 100 x 50 logical, the size of the card. It fills
    // the card from x 150 to 250, so both a near pixel and the far corner are blue.
    QPixmap picture(200, 100);
    picture.fill(Qt::blue);
    picture.setDevicePixelRatio(2.0);
    QtCarousel carousel;
    carousel.setMode(QtCarousel::Cards);
    carousel.setItemSize({100, 50});
    carousel.setArrowMode(QtCarousel::ArrowsNever);
    carousel.resize(400, 50);
    carousel.setItems({BannerItem{picture, QString(), QVariant(), QRect()}});
    carousel.onTimeout();
    const QImage image = carousel.grab().toImage();
    EXPECT_EQ(image.pixelColor(160, 5), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(245, 30), QColor(Qt::blue)) << "the card's far corner";
}

struct ArrowCase {
    const char* name;
    int count;
    // Passed to setArrowMode as a plain int.
    int arrowMode;
    bool hovered;
    bool arrowsShown;
};

class CarouselArrows : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(CarouselArrows, ArePaintedWhenTheModeSaysSo)
{
    const ArrowCase& c = GetParam();
    QtCarousel carousel;
    carousel.setMode(QtCarousel::Single);
    carousel.setArrowMode(c.arrowMode);
    carousel.resize(400, 200);
    carousel.setItems(slides(c.count));
    carousel.onTimeout();
    if (c.hovered)
        sendHover(carousel, true);
    const QImage image = carousel.grab().toImage();
    // After the tick, red slide 0 lies under the arrows, or the window colour when there are no
    // slides.
    const QColor underneath = c.count > 0 ? QColor(Qt::red) : carousel.palette().window().color();
    // Inside each circle, clear of its chevron.
    for (const QPoint p : {QPoint(26, 100), QPoint(374, 100)})
        EXPECT_EQ(image.pixelColor(p) != underneath, c.arrowsShown) << p.x();
}

// With no slides, each mode expects the sampled points to differ from the window colour. With two
// slides, mode 0 shows the arrows, mode 1 only while hovered, and mode 2 never, even hovered.
INSTANTIATE_TEST_SUITE_P(Modes, CarouselArrows,
                         ::testing::Values(ArrowCase{"empty_always", 0, 0, false, true},
                                           ArrowCase{"empty_on_hover", 0, 1, false, true},
                                           ArrowCase{"empty_never", 0, 2, false, true},
                                           ArrowCase{"always", 2, 0, false, true},
                                           ArrowCase{"on_hover_away", 2, 1, false, false},
                                           ArrowCase{"on_hover_over", 2, 1, true, true},
                                           ArrowCase{"never", 2, 2, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The carousel starts on slide 1: setCurrentIndex(1) makes slide 0 current, and the tick moves on
// to 1. A click in the middle emits clicked for slide 1 and stays there. Clicks on the arrows at x
// 36 and 364 step to slides 0 and 2 without a clicked signal.
TEST(CarouselMouse, ClicksOnSlidesAndArrows)
{
    struct Case {
        QPoint pos;
        int clickedSlide; // -1: no clicked signal
        int current;
    };
    const Case cases[] = {
        {{200, 100}, 1, 1},
        {{36, 100}, -1, 0},  // the left arrow lies over the slide
        {{364, 100}, -1, 2},
    };
    for (const Case& c : cases) {
        QtCarousel carousel;
        carousel.setMode(QtCarousel::Single);
        carousel.resize(400, 200);
        carousel.setItems(slides(3));
        carousel.setCurrentIndex(1);
        carousel.onTimeout();
        carousel.grab();
        QSignalSpy clicked(&carousel, &QtCarousel::clicked);

        sendMouse(carousel, QEvent::MouseButtonPress, c.pos);
        sendMouse(carousel, QEvent::MouseButtonRelease, c.pos);

        EXPECT_EQ(carousel.currentIndex(), c.current) << c.pos.x();
        // An ASSERT, so that clicked[0] is only read when a click was expected.
        ASSERT_EQ(clicked.count(), c.clickedSlide == -1 ? 0 : 1) << c.pos.x();
        if (c.clickedSlide != -1) {
            EXPECT_EQ(clicked[0][0].toInt(), c.clickedSlide);
            EXPECT_EQ(clicked[0][1].toString(), QStringLiteral("slide 1"));
        }
    }
}

// x 215 and 214 fall on the third bar (212 to 227), and 189 falls in the gap between the first bar
// (172 to 187) and the second (192 to 207), where nothing changes.
TEST(CarouselMouse, PointingAtAnIndicatorShowsItsSlide)
{
    QtCarousel carousel;
    carousel.resize(400, 200);
    carousel.setItems(slides(3));
    carousel.onTimeout();
    QSignalSpy changed(&carousel, &QtCarousel::changed);
    // Bars of 16 x 4 every 20 px from x = (400 - 60 + 4) / 2 = 172, 10 px above the bottom.
    sendMouse(carousel, QEvent::MouseMove, {215, 191});
    EXPECT_EQ(carousel.currentIndex(), 2);
    sendMouse(carousel, QEvent::MouseMove, {214, 192});
    // The second move over the same bar emits changed again even though the slide is already
    // current.
    EXPECT_EQ(changed.count(), 2) << "pointing again reports the slide again";
    sendMouse(carousel, QEvent::MouseMove, {189, 191});
    EXPECT_EQ(carousel.currentIndex(), 2) << "between the bars";
}

// From the keyboard: Tab reaches a carousel that has slides, Enter or Space opens the
// current slide as a click on it does, and the focus shows as a ring around that slide.
TEST(CarouselKeyboard, TabReachesItAndEnterOrSpaceOpensTheCurrentSlide)
{
    // Installs the keyboard focus handling before any widget exists.
    keyboardfocus::install();
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    auto* carousel = new QtCarousel(&window);
    carousel->setMode(QtCarousel::Single);
    carousel->setGeometry(0, 40, 400, 200);
    // Gives the focus ring a colour, so focus changes the painted image.
    carousel->setProperty("focusRing", QColor(Qt::black));
    window.resize(400, 240);
    window.show();
    // Key clicks and Tab only reach widgets of an active window, so the test stops here if
    // activation fails.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    // With no slides, Tab passes over the carousel and the focus stays on the button.
    EXPECT_TRUE(before->hasFocus()) << "a carousel without slides is a Tab stop";

    carousel->setItems(slides(3));
    carousel->setCurrentIndex(1);
    // Slide 1 is current, since setCurrentIndex(1) gives slide 0 and the tick moves on to 1.
    carousel->onTimeout();
    const QImage unfocused = carousel->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(carousel->hasFocus()) << "Tab does not reach the carousel";
    EXPECT_NE(carousel->grab().toImage(), unfocused) << "the focus shows nothing";

    QSignalSpy clicked(carousel, &QtCarousel::clicked);
    QTest::keyClick(carousel, Qt::Key_Return);
    QTest::keyClick(carousel, Qt::Key_Right);
    QTest::keyClick(carousel, Qt::Key_Space);
    // Return opens slide 1, Right moves to slide 2 without a click, and Space opens slide 2, so
    // exactly two clicks are seen.
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked[0][1].toString(), QStringLiteral("slide 1"));
    EXPECT_EQ(clicked[1][1].toString(), QStringLiteral("slide 2"));

    // Its slides cleared for new ones, it keeps the focus it holds, and shows it.
    carousel->clear();
    // clear() removes the slides but does not take the focus away.
    ASSERT_TRUE(carousel->hasFocus());
    const QImage clearedFocused = carousel->grab().toImage();
    // Moving the focus back to the button gives the unfocused image to compare with.
    before->setFocus(Qt::TabFocusReason);
    EXPECT_NE(clearedFocused, carousel->grab().toImage()) << "the focus on a carousel between its slides shows nothing";
}

} // namespace
