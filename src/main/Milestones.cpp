#include "main/Milestones.h"

#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace milestones {

namespace {

// Appends "<name> <nanoseconds>" to the milestone file.
void report(const char* name)
{
    static const QString path = qEnvironmentVariable("ORVANE_TEST_MILESTONES");
    if (path.isEmpty())
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QByteArray(name) + ' '
                   + QByteArray::number(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + '\n');
}

// Reports once, in the event-loop turn after the first paint (the frame is then out).
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget* widget, const char* name)
        : QObject(widget)
        , name_(name)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            const char* name = name_;
            QTimer::singleShot(0, [name] { report(name); });
            deleteLater();
        }
        return false;
    }

private:
    const char* name_;
};

} // namespace

void reportFirstPaint(QWidget* widget, const char* name)
{
    if (!qEnvironmentVariableIsEmpty("ORVANE_TEST_MILESTONES"))
        new FirstPaintWatcher(widget, name);
}

} // namespace milestones
