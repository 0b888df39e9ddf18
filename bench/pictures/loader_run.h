#pragma once

#include "bench_support.h"

#include <pixmill/PictureShape.h>

#include <QGuiApplication>

#include <string>
#include <vector>

// The application of the benchmark: it adds up the processor time that the GUI thread
// spends in events addressed to the image loader's requests, that is in handing
// pictures over (time the thread waits for a processor does not count).
class BenchApplication : public QGuiApplication {
public:
    BenchApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;

    double deliverySeconds = 0;
};

struct LoaderFigures {
    // From the first request to the last picture handed over; negative when some
    // picture did not arrive.
    double seconds = -1;
    // GUI-thread processor time spent asking for the pictures and handing them over.
    double guiSeconds = 0;
    // The decoded pixels the receivers keep, a picture shared by several counted once.
    long long pictureBytes = 0;
    // Processor time of the whole process (every thread) during the run.
    double processorSeconds = 0;
    // The most threads the process had at once.
    int peakThreads = 0;
};

// Asks the image loader for every address at once, as a page does for its tiles, and
// waits for all the local files.
LoaderFigures loadPaths(BenchApplication& app, const std::vector<std::string>& urls);

// The same, each receiver decoding the delivered file on the GUI thread as the pages did.
LoaderFigures loadAndDecodePaths(BenchApplication& app, const std::vector<std::string>& urls);

// The same for pictures decoded by the loader for the shape; each receiver makes the
// pixmap it shows.
LoaderFigures loadPictures(BenchApplication& app, const std::vector<std::string>& urls,
                           const pixmill::PictureShape& shape);
