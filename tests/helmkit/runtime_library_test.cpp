/*
 * Checks that RuntimeLibrary loads a shared library by soname, reports whether it loaded, and
 * resolves a named function into a typed function pointer. When something fails, it also gives an
 * error naming what failed. One parameterized test covers three cases: a present function, a
 * missing function in a present library, and a library that is not there.
 */
#include "helmkit/runtime_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using VersionFunction = const char* (*)();

struct LoadCase {
    const char* name;
    const char* soname;
    const char* function;
    bool loaded;
    bool resolved;
    const char* errorMentions;  // empty: no error
};

class RuntimeLibraryLoad : public ::testing::TestWithParam<LoadCase> {};

// zlib stands in for any library: every system the program runs on has it.
TEST_P(RuntimeLibraryLoad, ResolvesOnlyWhatTheLibraryHas)
{
    const LoadCase& c = GetParam();
    helmkit::RuntimeLibrary library(c.soname);
    EXPECT_EQ(library.loaded(), c.loaded);
    // Starts non-null, so the check below proves that resolve sets the pointer to null when it
    // fails, rather than leaving it untouched.
    VersionFunction function = reinterpret_cast<VersionFunction>(1);
    EXPECT_EQ(library.resolve(c.function, function), c.resolved);
    EXPECT_EQ(function != nullptr, c.resolved);
    if (c.resolved) {
        EXPECT_STRNE(function(), "");
    }
    if (*c.errorMentions == '\0') {
        EXPECT_EQ(library.error(), "");
    } else {
        EXPECT_NE(library.error().find(c.errorMentions), std::string::npos) << library.error();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RuntimeLibraryLoad, ::testing::Values(
    LoadCase{"present", "libz.so.1", "zlibVersion", true, true, ""},
    LoadCase{"function_missing", "libz.so.1", "noSuchFunction", true, false, "noSuchFunction missing from libz.so.1"},
    LoadCase{"library_missing", "libno-such-library.so.7", "zlibVersion", false, false, "libno-such-library.so.7"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
