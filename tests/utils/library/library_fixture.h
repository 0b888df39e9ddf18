#pragma once

#include "utils/EmuType.h"
#include "utils/GameUtil.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <filesystem>
#include <string>

// A temporary RomPath with its LocalGame folder, a fresh library database and the
// error toasts an import shows, caught instead of shown.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::filesystem::path romPath() const { return dir_ / "Games"; }
    std::filesystem::path localGamePath() const { return romPath() / "LocalGame"; }
    GameUtil::ImportTarget importTarget();

    // Writes a file of that many bytes below the temporary folder; returns its path.
    std::wstring file(const std::filesystem::path& rel, size_t bytes = 4) const;

    testsupport::TempDir dir_;
    QStringList toasts;
};

std::wstring wide(const std::filesystem::path& path);
