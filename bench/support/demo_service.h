#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

// The demo service (the program at `program`) run beside a benchmark on 127.0.0.1
// with its data in dataDir; ended with this object.
class BenchDemoService {
public:
    BenchDemoService(const std::string& program, const std::filesystem::path& dataDir);
    ~BenchDemoService();
    BenchDemoService(const BenchDemoService&) = delete;
    BenchDemoService& operator=(const BenchDemoService&) = delete;

    // "http://127.0.0.1:PORT"; empty when the service did not start.
    const std::string& base() const { return base_; }

private:
    pid_t pid_ = 0;
    std::string base_;
};
