#pragma once

#include "misbehaviour.h"

#include <filesystem>
#include <optional>
#include <string>

namespace demo {

struct Options {
    int port = 0;                          // 0: any free port
    std::optional<int> httpsPort;          // an https listener as well (0: any free port)
    std::filesystem::path portsFile;       // the ports of the last run, preferred while free
    std::filesystem::path dataDir;         // generated files, uploads, feedback
    std::filesystem::path standinEmulator; // the program the emulator archives carry
    std::filesystem::path standinInstaller; // with --windows: the module installers' program
    std::filesystem::path standinPcGame;   // the program of the PC games (the Windows stand-in)
    Misbehaviour misbehaviour;             // switches in force from the start
    bool help = false;
};

// Reads the command line. Returns nothing and sets `error` on a bad argument.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

extern const char* const kUsage;

} // namespace demo
