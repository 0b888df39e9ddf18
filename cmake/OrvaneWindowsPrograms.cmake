# Small Windows programs that the tests run under Wine, cross-compiled with
# MinGW-w64. Without the cross compiler they are not built: the build says so
# and ORVANE_WINDOWS_PROGRAMS_MISSING holds the reason that the tests needing
# them give when they skip.
find_program(ORVANE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(ORVANE_MINGW_CXX)
  set(ORVANE_WINDOWS_PROGRAMS_MISSING "")
else()
  set(ORVANE_WINDOWS_PROGRAMS_MISSING
      "the MinGW-w64 cross compiler x86_64-w64-mingw32-g++-posix was not found when the build was configured")
  message(STATUS "Windows stand-ins not built: ${ORVANE_WINDOWS_PROGRAMS_MISSING}; the Wine tests will be skipped")
endif()

# Header-only libraries the Windows programs share with the native ones, reached
# without putting the host's include folder on the cross compiler's path.
set(ORVANE_MINGW_INCLUDE "${CMAKE_BINARY_DIR}/mingw-include")
if(ORVANE_MINGW_CXX)
  get_target_property(_json_includes nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
  foreach(_dir IN LISTS _json_includes)
    if(EXISTS "${_dir}/nlohmann/json.hpp")
      file(MAKE_DIRECTORY "${ORVANE_MINGW_INCLUDE}")
      file(CREATE_LINK "${_dir}/nlohmann" "${ORVANE_MINGW_INCLUDE}/nlohmann" RESULT _link_result SYMBOLIC)
    endif()
  endforeach()
endif()

# orvane_add_windows_program(<target> OUTPUT <file.exe> SOURCES <files...> [LIBS <-lname...>])
# Builds bin/windows/<file.exe> from the sources as a static console program with a
# wide-character entry point. Does nothing without the cross compiler.
function(orvane_add_windows_program target)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ORVANE_MINGW_CXX)
    return()
  endif()
  set(folder "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/windows")
  set(output "${folder}/${ARG_OUTPUT}")
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND "${ORVANE_MINGW_CXX}" -std=c++20 -O2 -s -Wall -Wextra -municode -static
            -isystem "${ORVANE_MINGW_INCLUDE}" -o "${output}" ${ARG_SOURCES} ${ARG_LIBS}
    DEPENDS ${ARG_SOURCES}
    COMMENT "Cross-compiling the Windows program ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${output}")
endfunction()
