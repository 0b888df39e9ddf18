#pragma once

// libfmt compiles fmt's formatting core for char once, in the shared library, but
// fmt 9's headers do not say so: without this declaration every file that writes a
// log line compiles its own copy of the core (integer, float and string writers),
// about 80 KB of code and a third of such a file's compile time. Included by
// SpdlogUtil.h and by the program's precompiled headers.

#include <fmt/format.h>

#if FMT_VERSION >= 90000 && FMT_VERSION < 100000 && !defined(FMT_HEADER_ONLY)
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to<char>(buffer<char>&, basic_string_view<char>,
                                              basic_format_args<buffer_context<char>>, locale_ref);
} // namespace detail
FMT_END_NAMESPACE
#endif
