# Makes one theme's style sheet from the template and the theme's variables file:
#   cmake -DTEMPLATE=<style.css.in> -DVARIABLES=<theme.vars> -DOUTPUT=<style.css>
#         -P MakeThemeStyleSheet.cmake
# Each @name@ in the template becomes the value of that name. The build stops, and
# nothing is written, when the template names a variable the file lacks, when the
# file holds a variable that neither the template nor the palette uses, or when an
# "@" is left over (a placeholder with a typo).

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/ThemeVariables.cmake")

foreach(argument TEMPLATE VARIABLES OUTPUT)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "MakeThemeStyleSheet.cmake needs -D${argument}=<file>")
  endif()
endforeach()

theme_read_variables("${VARIABLES}" names)
file(READ "${TEMPLATE}" sheet)

string(REGEX MATCHALL "@[A-Za-z][A-Za-z0-9]*@" placeholders "${sheet}")
list(REMOVE_DUPLICATES placeholders)
set(used "")
foreach(placeholder IN LISTS placeholders)
  string(REGEX REPLACE "^@(.*)@$" "\\1" name "${placeholder}")
  if(NOT name IN_LIST names)
    message(FATAL_ERROR "${TEMPLATE} uses @${name}@, which ${VARIABLES} does not set")
  endif()
  string(REPLACE "${placeholder}" "${THEME_VALUE_${name}}" sheet "${sheet}")
  list(APPEND used "${name}")
endforeach()

foreach(name IN LISTS names)
  if(NOT name IN_LIST used AND NOT name IN_LIST THEME_PALETTE_ROLES)
    message(FATAL_ERROR "${VARIABLES} sets \"${name}\", which neither ${TEMPLATE} nor the palette uses")
  endif()
endforeach()

string(FIND "${sheet}" "@" stray)
if(NOT stray EQUAL -1)
  string(SUBSTRING "${sheet}" ${stray} 40 context)
  message(FATAL_ERROR "${TEMPLATE}: an \"@\" that starts no placeholder, at: ${context}")
endif()

get_filename_component(template_name "${TEMPLATE}" NAME)
get_filename_component(variables_name "${VARIABLES}" NAME)
file(WRITE "${OUTPUT}"
  "/* Made by the build from resources/themes/${template_name} and ${variables_name}: edit those. */\n"
  "${sheet}")
