#pragma once

#include "utils/Config.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The program's core as the pages need it, made in one process for the page
// benchmarks: a scratch home (HOME, XDG folders and TMPDIR point into it), the
// settings with RomPath inside it, a fresh library database, the signal hub, the
// download manager, the image loader with its cache in the scratch home, the light
// theme beside the program and a main window of 1180 x 660. Without a display the
// pages run offscreen.
class PageBenchCore {
public:
    // Call before the QApplication exists: points the environment into the scratch folder.
    static void prepareEnvironment(const std::filesystem::path& scratch);

    // Made and gone while the QApplication exists.
    explicit PageBenchCore(const std::filesystem::path& scratch) : dir(scratch) {}
    ~PageBenchCore();

    // False (with a message on stderr) when the theme could not be loaded.
    bool start();

    // Puts a picture into the image cache under the address, as a finished download leaves it.
    void cacheCover(const std::string& url) const;
    // Lays the page (a child of the window) over the whole window, shows the window
    // and lets it settle.
    void showPage(QWidget* page) const;

    QWidget* window() const { return mainWindow.get(); }
    const std::filesystem::path& scratch() const { return dir; }

private:
    std::filesystem::path dir;
    std::unique_ptr<Config> config;
    QThreadPool pool;
    std::unique_ptr<QWidget> mainWindow;
};

// The longest time the event loop went without serving a timer, from start() to
// stop(): how long the window could not repaint.
class StallWatch : public QObject {
public:
    StallWatch();
    void start();
    double stop();

private:
    QTimer ticker;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

// Processes events for the given time.
void runEventsFor(int ms);

// A page run in a scratch home of its own, made and removed around it, with the core
// started: what run returns, or 1 when the core could not start.
int runWithCore(int argc, char** argv, const std::function<int(PageBenchCore& core)>& run);

// What a page run in a fresh process of a benchmark prints as its result line:
// "page <ms> stall <ms> mib <per item>".
struct PageRun {
    double pageMs = 0;
    double stallMs = 0;
    double mibPerItem = 0;
};
void printRun(const PageRun& run);
// The run's result line among what the program logged; false when there is none.
bool parseRun(const std::string& out, PageRun& run);
