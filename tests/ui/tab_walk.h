#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// What a keyboard user meets pressing Tab through a window: each stop in the order Tab
// reaches it, from the window's focused widget (or its first stop) until the focus comes
// back there, as the window shows it at that moment. The window must be shown and
// active, with the program's theme and keyboard rules in place.
namespace tabwalk {

struct Stop {
    QPointer<QWidget> widget; // null once gone (a grid drops tiles far from its view)
    QString name;             // class and object name, for messages
    bool inView = false;      // wholly inside every widget around it, up to its window,
                              // and covered by no widget stacked above it
    bool shown = false;       // its pixels change with the keyboard's focus
};

// At most `most` presses.
std::vector<Stop> walk(QWidget* window, int most = 300);

// Each stop lies in view and shows where it is; the failures name the stops. The stops.
std::vector<Stop> expectEveryStopSeen(QWidget* window);

} // namespace tabwalk
