#pragma once

#include <QPalette>

// The palette of a theme (1 light, 2 dark): every role in the active, inactive and
// disabled groups, so that a widget no style-sheet rule names still follows the
// theme, and disabled widgets show dimmed text on a flatter background. The colours
// are those of resources/themes/light.vars and dark.vars, which also colour the sheets.
QPalette themePalette(int theme);
