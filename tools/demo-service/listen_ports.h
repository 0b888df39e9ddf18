#pragma once

#include <filesystem>
#include <functional>

namespace demo {

// The ports a run listened on, kept in a file for the next run ("<http> <https>\n"; 0
// for a listener that was not there), so that the addresses a client keeps from one
// run to the next (in its cached answers, its download rows) stay valid.
struct ListenPorts {
    int http = 0;
    int https = 0;
};

// The ports in the file; zeros when it is missing or does not read.
ListenPorts readListenPorts(const std::filesystem::path& file);

// Writes the file through a temporary one; one that cannot be written is passed over
// with a warning on standard error.
void writeListenPorts(const std::filesystem::path& file, const ListenPorts& ports);

// Listens through `listen` (which returns the port or throws std::runtime_error) on the
// kept port while it is free, else, with a note on standard error, on `fallback`.
int listenOnKeptPort(const std::function<int(int)>& listen, int kept, int fallback);

} // namespace demo
