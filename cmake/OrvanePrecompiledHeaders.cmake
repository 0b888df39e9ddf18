# Precompiled headers. The standard library, Qt, nlohmann-json, cpp-httplib and spdlog
# would otherwise be parsed again by every source file. Each set of headers below is
# compiled once, in a target of its own (orvane_pch_<set>), and every library, test
# and tool that takes the set reuses it.
#
# orvane_precompile_headers(<target> <set> [TEST] [OWN])
#   <set>  STD  the standard library (targets without Qt)
#          GUI  STD and the common QtCore, QtGui and QtWidgets headers
#          APP  GUI, nlohmann-json, cpp-httplib and spdlog (the program's libraries)
#   TEST   adds GoogleTest and GoogleMock, compiled like the tests' own files
#          (orvane_add_test passes PCH <set> on)
#   OWN    compiles the set for this target alone. Needed where the target's compile
#          definitions change one of the headers (SPDLOG_ACTIVE_LEVEL, say): GCC
#          refuses a precompiled header built with other definitions (-Winvalid-pch
#          reports it) and the build falls back to parsing every header again.
# The target is linked to the set's libraries, so that its compile flags are those
# the set was compiled with. Executables of the STD set are compiled as PIE rather
# than PIC (Qt makes the others PIC) and always take their own copy.

set(ORVANE_PCH_STD
  <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <optional> <regex> <set> <sstream>
  <stdexcept> <string> <string_view> <system_error> <thread> <unordered_map> <utility>
  <vector>)
set(ORVANE_PCH_GUI ${ORVANE_PCH_STD}
  <QObject> <QString> <QStringList> <QList> <QMap> <QHash> <QVariant> <QPointer>
  <QTimer> <QFile> <QDir> <QCoreApplication> <QColor> <QIcon> <QPixmap> <QImage>
  <QPainter> <QApplication> <QWidget> <QLabel> <QPushButton> <QToolButton>
  <QBoxLayout> <QMouseEvent>)
set(ORVANE_PCH_APP ${ORVANE_PCH_GUI} <nlohmann/json.hpp> <httplib.h> <spdlog/spdlog.h>
  "${PROJECT_SOURCE_DIR}/src/utils/FmtInstances.h")
set(ORVANE_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

set(ORVANE_PCH_LIBRARIES_STD)
set(ORVANE_PCH_LIBRARIES_GUI Qt6::Widgets)
set(ORVANE_PCH_LIBRARIES_APP Qt6::Widgets nlohmann_json::nlohmann_json PkgConfig::HTTPLIB spdlog::spdlog)
set(ORVANE_PCH_LIBRARIES_TEST GTest::gtest GTest::gmock)

function(orvane_precompile_headers target set)
  cmake_parse_arguments(ARG "TEST;OWN" "" "" ${ARGN})
  if(NOT DEFINED ORVANE_PCH_${set})
    message(FATAL_ERROR "orvane_precompile_headers: unknown set '${set}' for ${target}")
  endif()
  set(headers ${ORVANE_PCH_${set}})
  set(libraries ${ORVANE_PCH_LIBRARIES_${set}})
  string(TOLOWER "orvane_pch_${set}" shared)
  if(ARG_TEST)
    list(APPEND headers ${ORVANE_PCH_TEST})
    list(APPEND libraries ${ORVANE_PCH_LIBRARIES_TEST})
    string(APPEND shared "_test")
  endif()
  target_link_libraries(${target} PRIVATE ${libraries})
  # ccache caches a file compiled with a precompiled header only when GCC names the
  # header in its preprocessed output.
  set(options $<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>)
  target_compile_options(${target} PRIVATE ${options})
  if(ARG_TEST)
    list(APPEND options ${ORVANE_TEST_COMPILE_OPTIONS})
  endif()

  get_target_property(type ${target} TYPE)
  if(set STREQUAL "STD" AND type STREQUAL "EXECUTABLE")
    set(ARG_OWN ON)
  endif()
  if(ARG_OWN)
    target_precompile_headers(${target} PRIVATE ${headers})
    return()
  endif()
  if(NOT TARGET ${shared})
    add_library(${shared} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch.cpp")
    target_link_libraries(${shared} PRIVATE ${libraries})
    target_compile_options(${shared} PRIVATE ${options})
    target_precompile_headers(${shared} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${shared})
endfunction()
