/*
 * Keeps the ports of one run in a small text file so that the next run can listen on them again.
 * readListenPorts yields all zeros unless both numbers read and lie in range; writeListenPorts
 * writes a ".part" file and renames it over the target so it is replaced in one step;
 * listenOnKeptPort tries the kept port before the fallback.
 */
#include "listen_ports.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

namespace demo {

namespace fs = std::filesystem;

namespace {

bool isPort(int n)
{
    return n >= 0 && n <= 65535;
}

} // namespace

ListenPorts readListenPorts(const fs::path& file)
{
    ListenPorts ports;
    std::ifstream in(file);
    // One bad or missing number discards both, so a half-read file never gives one stale port.
    if (!(in >> ports.http >> ports.https) || !isPort(ports.http) || !isPort(ports.https))
        return {};
    return ports;
}

void writeListenPorts(const fs::path& file, const ListenPorts& ports)
{
    const fs::path temp = file.string() + ".part";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(temp, std::ios::trunc);
        out << ports.http << ' ' << ports.https << '\n';
        // Checked after the write, so a failed open or write both end here, without a rename.
        if (!out) {
            std::cerr << "warning: cannot keep the ports in " << file.string() << '\n';
            return;
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec)
        std::cerr << "warning: cannot keep the ports in " << file.string() << ": " << ec.message() << '\n';
}

int listenOnKeptPort(const std::function<int(int)>& listen, int kept, int fallback)
{
    // A kept port of 0 means none, and goes straight to the fallback; only std::runtime_error is
    // caught, so other errors escape.
    if (kept > 0) {
        try {
            return listen(kept);
        } catch (const std::runtime_error&) {
            std::cerr << "port " << kept << " of the last run is taken; listening on another one\n";
        }
    }
    return listen(fallback);
}

} // namespace demo
