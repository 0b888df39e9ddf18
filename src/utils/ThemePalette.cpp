/*
 * Builds a QPalette from the colour sets the build generates, one for each theme. Each of the
 * three colour groups gets the same roles. The disabled group swaps in its own text, base and
 * button colours and uses mid for the highlight.
 */
#include "utils/ThemePalette.h"

// The colours, made by the build from resources/themes/<theme>.vars.
#include "ThemePaletteColors.h"

QPalette themePalette(int theme)
{
    // Any value other than 2, 0 and 1 included, gives the light colours.
    const themecolors::Palette& c = theme == 2 ? themecolors::kDark : themecolors::kLight;
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // One text colour serves WindowText, Text and ButtonText, so in the disabled group all
        // three dim together.
        const QColor text(disabled ? c.disabledText : c.text);
        palette.setColor(group, QPalette::Window, QColor(c.window));
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, QColor(disabled ? c.disabledBase : c.base));
        palette.setColor(group, QPalette::AlternateBase, QColor(c.alternateBase));
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, QColor(disabled ? c.disabledButton : c.button));
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, QColor(c.highlightedText));
        palette.setColor(group, QPalette::Light, QColor(c.light));
        palette.setColor(group, QPalette::Midlight, QColor(c.midlight));
        palette.setColor(group, QPalette::Mid, QColor(c.mid));
        palette.setColor(group, QPalette::Dark, QColor(c.dark));
        palette.setColor(group, QPalette::Shadow, QColor(c.shadow));
        // A disabled selection is drawn in mid with the disabled text colour, so it does not stand
        // out as an active one.
        palette.setColor(group, QPalette::Highlight, QColor(disabled ? c.mid : c.highlight));
        palette.setColor(group, QPalette::HighlightedText, QColor(disabled ? c.disabledText : c.highlightedText));
        // Tooltips keep base and text in every group, the disabled group too.
        palette.setColor(group, QPalette::ToolTipBase, QColor(c.base));
        palette.setColor(group, QPalette::ToolTipText, QColor(c.text));
        palette.setColor(group, QPalette::PlaceholderText, QColor(disabled ? c.disabledText : c.placeholder));
        palette.setColor(group, QPalette::Link, QColor(disabled ? c.disabledText : c.link));
        palette.setColor(group, QPalette::LinkVisited, QColor(disabled ? c.disabledText : c.linkVisited));
    }
    return palette;
}
