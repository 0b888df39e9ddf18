// The reference of the startup benchmark: a minimal Qt Widgets program that shows
// one window of the main window's size with a few lines of Chinese and English text
// (as Orvane's first frame has), one across each line the benchmark watches, and
// reports its first paint the way Orvane does.

#include "main/Milestones.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1202, 900);
    const char* lines[] = {"奥凡模拟器", "精选 分类 我的游戏 下载管理", "Orvane start-up reference: a window that draws text"};
    for (int quarter = 1; quarter <= 3; ++quarter) {
        auto* label = new QLabel(QString::fromUtf8(lines[quarter - 1]), &window);
        label->adjustSize();
        label->move(24, window.height() * quarter / 4 - label->height() / 2);
    }
    milestones::reportFirstPaint(&window, "shown");
    window.show();
    return app.exec();
}
