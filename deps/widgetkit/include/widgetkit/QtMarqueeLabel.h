#pragma once

#include <QLabel>
#include <QString>

// A label that scrolls its plain text from right to left while the text is wider
// than the label.
class QtMarqueeLabel : public QLabel {
    Q_OBJECT

public:
    explicit QtMarqueeLabel(QWidget* parent = nullptr);
    ~QtMarqueeLabel() override;

    // Starts or stops the scrolling as the text's width now asks.
    void checkRoll();

public slots:
    // Milliseconds per one-pixel step, used from the next start.
    void setSpeed(int speed) { speed_ = speed; }
    // Rolls plain text (never rich text or a pixmap) while it does not fit.
    void startRoll();
    void stopRoll();

protected:
    void timerEvent(QTimerEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void killRollTimer();

    int timerId_ = -1;
    int textWidth_ = 0;
    int speed_ = 30;
    int offset_ = 0;
    QString separator_;
    int separatorWidth_ = 0;
    bool rolling_ = false;
};
