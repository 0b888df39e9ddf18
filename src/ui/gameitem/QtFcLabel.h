#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <string>

// The cover of a game tile: a picture clipped to rounded corners (the top two, or
// all four), with gradient tag badges along the bottom edge and, where set, a
// notice across its middle on a wash that greys the picture. The prepared picture
// is kept until a new cover or a new fixed size arrives, so later paints only draw;
// from the first paint on, the cover is kept at no more than the size it is drawn
// at (twice the fixed size, or the label's size in device pixels). A cover loaded by
// address arrives made for the label already (decoded, cut and rounded by the image
// loader off the GUI thread) and is drawn as it is. A cover its tile makes a Tab stop
// shows the keyboard's focus (widgetkit/KeyboardFocus.h) as a ring along its edge, in
// the colour of the property focusRing.
class QtFcLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor focusRing MEMBER focusRing)

public:
    explicit QtFcLabel(QWidget* parent = nullptr);

    // Appends a badge; tags only accumulate. No repaint of its own.
    void addTag(QString text);
    const QStringList& tagList() const { return tags; }

    // What keeps the game from being played (its files missing), told across the
    // cover; empty for none.
    void setNotice(const QString& text);
    const QString& notice() const { return noticeText; }

    // Kept for callers that colour the free area; the painting leaves it to the
    // style sheet (the label paints a styled background).
    void setBackgroundColor(const QColor& color) { backgroundColor = color; }
    QColor background() const { return backgroundColor; }

    // True rounds all four corners; otherwise the bottom corners stay square.
    void setAllCornersRounded(bool on) { allCornersRounded = on; }

    void setPixmap(const QPixmap& pixmap);
    QPixmap currentPixmap() const { return pixmap; }

    // Loads the cover from the address through the image loader, made for the size
    // the label has once its tile is laid out, or for the fixed cover size; a new
    // fixed size, or a new label size for a cover that fills the label, loads it
    // again. A cover that fails to load leaves the label as it was. GUI thread.
    void loadCover(const std::string& url);

    // A fixed cover size, centred in the label and rounded on its own; an invalid
    // size lets the cover fill the label. No repaint of its own.
    void setPixmapSize(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void requestCover();
    void setPreparedPixmap(const QPixmap& prepared);

    QStringList tags;
    QString noticeText;
    QColor backgroundColor;
    QColor focusRing = Qt::black;
    QSize pixmapSize{-1, -1};
    bool allCornersRounded = false;
    QPixmap pixmap;
    QPixmap cache;
    // The loaded cover's address, the size its latest request was made for, and the
    // number of that request: an answer to an earlier one is dropped.
    std::string coverUrl;
    QSize coverSize;
    int coverRequest = 0;
    // True while pixmap is a loaded cover, made for the label as it is drawn.
    bool prepared = false;
};
