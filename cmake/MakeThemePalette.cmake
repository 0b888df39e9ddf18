# Makes the table of the themes' palette colours, a C++ header, from their variables
# files:
#   cmake "-DTHEMES=light;dark" -DVARIABLES_DIR=<folder of the .vars files>
#         -DOUTPUT=<header> -P MakeThemePalette.cmake
# For each theme <name> the header defines themecolors::k<Name> (kLight, kDark) with
# one "#rrggbb" string per role of THEME_PALETTE_ROLES. The build stops, and nothing
# is written, when a file lacks a role or gives one something other than "#rrggbb".

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ThemeVariables.cmake")

foreach(argument THEMES VARIABLES_DIR OUTPUT)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "MakeThemePalette.cmake needs -D${argument}=<value>")
  endif()
endforeach()

set(fields "")
foreach(role IN LISTS THEME_PALETTE_ROLES)
  string(APPEND fields "    const char* ${role};\n")
endforeach()

set(tables "")
set(sources "")
foreach(theme IN LISTS THEMES)
  set(file "${VARIABLES_DIR}/${theme}.vars")
  theme_read_variables("${file}" names)
  string(SUBSTRING "${theme}" 0 1 initial)
  string(TOUPPER "${initial}" initial)
  string(SUBSTRING "${theme}" 1 -1 rest)
  string(APPEND tables "\ninline constexpr Palette k${initial}${rest}{\n")
  foreach(role IN LISTS THEME_PALETTE_ROLES)
    if(NOT role IN_LIST names)
      message(FATAL_ERROR "${file} lacks the palette role \"${role}\"")
    endif()
    set(value "${THEME_VALUE_${role}}")
    if(NOT value MATCHES "^#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
      message(FATAL_ERROR "${file}: the palette role \"${role}\" is \"${value}\", not a #rrggbb colour")
    endif()
    string(APPEND tables "    .${role} = \"${value}\",\n")
  endforeach()
  string(APPEND tables "};\n")
  list(APPEND sources "${theme}.vars")
endforeach()
list(JOIN sources " and " sources)

file(WRITE "${OUTPUT}"
  "// Made by the build from resources/themes/${sources}: edit those.\n"
  "#pragma once\n"
  "\n"
  "namespace themecolors {\n"
  "\n"
  "// One theme's palette colours, each as \"#rrggbb\".\n"
  "struct Palette {\n"
  "${fields}"
  "};\n"
  "${tables}"
  "\n"
  "} // namespace themecolors\n")
