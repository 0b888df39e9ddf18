#pragma once

#include <QLabel>
#include <QStringList>

// A label for a text of any length, such as a name or a description from the web
// service. It shows as much of the text as it has room for, the last line cut with
// "…", and the whole text as a tool tip while it is cut. It needs the width of a few
// characters and would like that of the whole text up to about 80 characters, so a
// long text never makes its window wider than the layout or the screen allows.
//
// One line by default (line breaks in the text show as spaces). With word wrap on it
// wraps between words, and inside a word longer than a line, fills its height and cuts
// the last line that fits; its height for a width is what the text it lays out needs.
// It lays out no more than the start of a long text (boundedText, BoundedText.h), and
// its tool tip holds no more than a tool tip's share, so a text of any length keeps
// the window answering; text() stays the whole text.
// The text is always plain text. GUI thread only.
class QtElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit QtElidedLabel(QWidget* parent = nullptr);

    // True while the text does not fit and is shown cut.
    bool isElided() const;
    // The part of the text the label lays out: the whole text up to kShownTextLimit
    // characters, else its start followed by "…".
    QString laidOutText() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
    // The lines the text takes at that width: one line unless word wrap is on.
    QStringList linesFor(int width) const;
    // What is shown in the area: the lines that fit, the last one cut if text is left.
    QStringList shownLines(const QRect& area) const;
    int frameWidth() const;
    int frameHeight() const;
    // The height of one line of text, with the frame.
    int oneLineHeight() const;
};
