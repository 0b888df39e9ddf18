#pragma once

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace testsupport {

// Sets an environment variable for its lifetime and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Test fixture that gives each test its own HOME and XDG folders (data, config,
// cache, runtime) inside a temporary folder, so that nothing touches the real ones.
class IsolatedHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& home() const { return root_.path(); }
    std::filesystem::path dataHome() const { return root_ / ".local/share"; }
    std::filesystem::path configHome() const { return root_ / ".config"; }
    std::filesystem::path cacheHome() const { return root_ / ".cache"; }
    std::filesystem::path runtimeDir() const { return root_ / "run"; }

private:
    TempDir root_;
    std::map<std::string, std::unique_ptr<ScopedEnv>> env_;
};

} // namespace testsupport
