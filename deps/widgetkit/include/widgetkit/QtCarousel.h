#pragma once

#include "widgetkit/BannerItem.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QWidget>

class QTimer;

// A picture carousel: one slide, a strip of three, or cards around the current slide.
// It advances on its own, pauses while the mouse is over it, and steps with its arrow
// buttons, the Left and Right keys and by pointing at its indicator bars.
//
// The arrows are white chevrons on black circles, faint over the slides. Where they
// lie beside the slides on a light background, the style sheet makes the circles
// darker through the properties arrowOpacity and arrowHoverOpacity.
//
// While it has slides it is a Tab stop: Left and Right step, Enter and Space click the
// current slide, and the keyboard's focus (widgetkit/KeyboardFocus.h) shows as a ring
// around it in the colour of the property focusRing.
class QtCarousel : public QWidget {
    Q_OBJECT
    // How opaque an arrow's circle is, and while the mouse is over it (0 to 1).
    Q_PROPERTY(qreal arrowOpacity MEMBER arrowOpacity_)
    Q_PROPERTY(qreal arrowHoverOpacity MEMBER arrowHoverOpacity_)
    Q_PROPERTY(QColor focusRing MEMBER focusRing_)

public:
    enum Mode { Strip = 0, Single = 1, Cards = 2 };
    enum ArrowMode { ArrowsAlways = 0, ArrowsOnHover = 1, ArrowsNever = 2 };
    enum Placement { Outside = 0, Over = 1 };

    explicit QtCarousel(QWidget* parent = nullptr);
    ~QtCarousel() override;

    const QList<BannerItem>& items() const { return items_; }
    // -1 while no slide is current.
    int currentIndex() const { return currentIndex_; }
    // Makes `index` the slide that the next tick shows. Until the first tick after
    // setItems the carousel draws no slide, so the one before `index` never flashes up.
    void setCurrentIndex(int index);

    // A fixed slide size for the card arrangement; fixes the widget's height to it.
    void setItemSize(QSize size);
    // The fixed slide size, else the current slide's size, else the slide area's size.
    QSize itemSize() const;
    void setIndicatorPosition(int position);

    void setIndicatorColor(const QColor& color) { indicatorColor_ = color; }
    void setArrowMode(int mode) { arrowMode_ = mode; }
    void setArrowPosition(int position) { arrowPosition_ = position; }
    void setAutoPlay(bool on) { autoPlay_ = on; }
    void setMode(int mode) { mode_ = mode; }
    void setMaxVisible(int count) { maxVisible_ = count; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }
    void setRadius(int radius) { radius_ = radius; }
    void setLoop(bool on) { loop_ = on; }
    // Ignores values outside 0 to 1; 1 means no veil over the slides that are not current.
    void setDimOpacity(float opacity);

    void next();
    void prev();

signals:
    void clicked(int index, QVariant v);
    void changed(int index, QVariant v);

public slots:
    void onTimeout();
    // Appends the slides; the first slide shows 10 ms later.
    void setItems(QList<BannerItem> items);
    void clear();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasCurrent() const;
    void makeCurrent(int index);
    QRect slideArea() const;
    QRect leftArrowRect() const;
    QRect rightArrowRect() const;
    bool overArrow(const QPoint& pos) const;
    QRect indicatorRect(int index) const;
    // Places the slides to draw and returns them in drawing order.
    QList<int> placeSlides();
    QList<int> placeCards(const QRect& area);
    void paintSlides(QPainter& painter, const QList<int>& order);
    void paintIndicators(QPainter& painter);
    void paintArrows(QPainter& painter);
    void paintFocusRing(QPainter& painter);

    QList<BannerItem> items_;
    QTimer* timer_;
    QSize fixedItemSize_{-1, -1};
    int maxVisible_ = -1;
    int currentIndex_ = -1;
    bool autoPlay_ = true;
    int interval_ = 5000;
    int indicatorPosition_ = Over;
    int arrowMode_ = ArrowsOnHover;
    int arrowPosition_ = Over;
    int mode_ = Strip;
    int spacing_ = 16;
    int radius_ = 0;
    bool loop_ = true;
    bool pauseOnHover_ = true;
    float dimOpacity_ = 1.0f;
    Qt::Alignment alignment_ = Qt::AlignJustify;
    QColor indicatorColor_ = Qt::white;
    qreal arrowOpacity_ = 0.15;
    qreal arrowHoverOpacity_ = 0.5;
    QColor focusRing_ = Qt::black;

    // Set by setItems until the first tick (or a step) has made a slide current.
    bool firstTickPending_ = false;
    bool hovered_ = false;
    QPoint mousePos_;
};
