# Reading a theme's variables file (resources/themes/<theme>.vars), shared by the
# scripts that make the theme's style sheet (MakeThemeStyleSheet.cmake) and the
# palette table (MakeThemePalette.cmake) from it.
#
# The file holds one "name = value" line per colour; blank lines and lines whose
# first character other than a space is "#" are comments. Names are letters and
# digits, starting with a letter. The names listed in THEME_PALETTE_ROLES are the
# palette the program applies before the sheet (each a "#rrggbb" colour); the
# sheet may use them too. Every other name belongs to the sheet alone.
#
# Any fault stops the build with a message that names the file (and the line).

set(THEME_PALETTE_ROLES
  window text base alternateBase button light midlight mid dark shadow highlight
  highlightedText placeholder link linkVisited disabledText disabledButton disabledBase)

# theme_read_variables(<file> <names>) sets <names> to the file's names in file order
# and, in the caller's scope, THEME_VALUE_<name> to each name's value.
function(theme_read_variables file names_var)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file}: no such variables file")
  endif()
  file(READ "${file}" content)
  # Semicolons would split the lines in CMake's lists: they are set aside first.
  string(REPLACE ";" "<semicolon>" content "${content}")
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(names "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    # A semicolon in a value would end the declaration the template writes it into.
    if(line MATCHES "<semicolon>")
      message(FATAL_ERROR "${file}:${number}: a semicolon; a value ends at the end of its line")
    endif()
    if(NOT line MATCHES "^([A-Za-z][A-Za-z0-9]*)[ \t]*=[ \t]*(.+)$")
      message(FATAL_ERROR "${file}:${number}: not a \"name = value\" line: ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    if(name IN_LIST names)
      message(FATAL_ERROR "${file}:${number}: \"${name}\" is set twice")
    endif()
    list(APPEND names "${name}")
    set(THEME_VALUE_${name} "${value}" PARENT_SCOPE)
  endforeach()
  set(${names_var} "${names}" PARENT_SCOPE)
endfunction()
