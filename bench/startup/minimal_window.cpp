// The reference of the startup benchmark: a minimal Qt Widgets program that shows
// one window of the main window's size with a few lines of Chinese and English text
// (as Orvane's first frame has), and reports its first paint the way Orvane does.

#include "main/Milestones.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1202, 900);
    auto* layout = new QVBoxLayout(&window);
    for (const char* line : {"奥凡模拟器", "精选 分类 我的游戏 下载管理", "Orvane start-up reference: a window that draws text"})
        layout->addWidget(new QLabel(QString::fromUtf8(line)));
    layout->addStretch();
    milestones::reportFirstPaint(&window, "shown");
    window.show();
    return app.exec();
}
