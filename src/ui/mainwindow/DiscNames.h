#pragma once

#include <QStringList>

#include <string>
#include <vector>

// What the disc chooser lists for a game of several ROM files (the discs of one game):
// for each file, in order, the part of its path that tells it from the others. That is
// the path without the beginning and the end that all the paths share, widened to whole
// words (runs of letters and digits), so that "Game_1.bin" and "Game_10.bin" give "1"
// and "10", and "Legend (Disc 1).cue" and "Legend (Disc 2).cue" give "1" and "2". A
// path with no such part of its own (one alone, or the same path twice) gives its file
// name. Pure; any thread.
QStringList discParts(const std::vector<std::wstring>& paths);
