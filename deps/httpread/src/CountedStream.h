#pragma once

#include "Wires.h"

#include "httpread/Client.h"

#include <httplib.h>

#include <vector>

namespace httpread::detail {

// The library's socket stream, reading from its wire in blocks and handing the
// library no more than the budget allows: a read past it fails and marks the budget
// exceeded.
class CountedStream final : public httplib::Stream {
public:
    CountedStream(Wire& wire, ReadBudget& budget);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override;

private:
    Wire& wire_;
    ReadBudget& budget_;
    std::vector<char> block_;
    size_t next_ = 0;  // the first byte of the block not handed out yet
    size_t end_ = 0;   // the end of what the block holds
};

} // namespace httpread::detail
