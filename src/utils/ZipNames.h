#pragma once

#include <string>

// One name, as a person looking at a list of files, Windows or macOS takes it: names
// that show alike on screen or that name one file there are one name. The key of one
// part of an entry's name (UTF-8): composed canonically (NFC, so a letter with its
// accent apart is the letter with it), case folded (GAME.NES is game.nes), without
// the characters that show as nothing (format characters such as U+200B ZERO WIDTH
// SPACE and U+FEFF, variation selectors, fillers) and without the dots and spaces at
// its end, which Windows drops. A part that would be left empty keeps them. Any thread.
std::string sameNameKey(const std::string& part);
