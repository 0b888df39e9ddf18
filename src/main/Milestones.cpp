#include "main/Milestones.h"

#include <QEvent>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace milestones {

namespace {

// The shared libraries mapped into the process: the distinct files named ".so" or
// ".so.<version>" in /proc/self/maps.
qsizetype mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    QSet<QByteArray> libraries;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray path = line.mid(slash);
        if (path.endsWith(".so") || path.contains(".so."))
            libraries.insert(path);
    }
    return libraries.size();
}

// Appends "<name> <nanoseconds>" and "libraries <count>" to the milestone file.
void report(const char* name)
{
    static const QString path = qEnvironmentVariable("ORVANE_TEST_MILESTONES");
    if (path.isEmpty())
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const QByteArray libraries = QByteArray::number(mappedLibraries());
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QByteArray(name) + ' '
                   + QByteArray::number(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + '\n'
                   + "libraries " + libraries + '\n');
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
