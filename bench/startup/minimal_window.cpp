// The reference of the startup benchmark: a minimal Qt Widgets program that shows
// one window of the main window's size and reports its first frame the way Orvane
// does.

#include "main/Milestones.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1202, 900);
    milestones::reportFirstPaint(&window, "shown");
    window.show();
    return app.exec();
}
