#pragma once

#include "bench_support.h"

#include <QGuiApplication>

#include <string>
#include <vector>

// The application of the benchmark: it adds up the GUI-thread time spent in events
// addressed to the image loader's requests, that is in handing pictures over.
class BenchApplication : public QGuiApplication {
public:
    BenchApplication(int& argc, char** argv) : QGuiApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;

    benchsupport::Clock::duration deliveryTime{};
};

struct LoaderFigures {
    // From the first request to the last picture handed over; negative when some
    // picture did not arrive.
    double seconds = -1;
    // GUI-thread time spent asking for the pictures and handing them over.
    double guiSeconds = 0;
    // The decoded pixels the receivers keep, a picture shared by several counted once.
    long long pictureBytes = 0;
};

// Asks the image loader for every address at once, as a page does for its tiles,
// each receiver decoding the delivered file on the GUI thread as the pages did.
LoaderFigures loadPaths(BenchApplication& app, const std::vector<std::string>& urls);
