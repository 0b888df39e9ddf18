#include "utils/ThemePalette.h"

namespace {

// One theme's colours. Text colours keep a contrast of at least 4.5:1 against the
// backgrounds they are drawn on; the disabled ones deliberately do not.
struct ThemeColors {
    const char* window;
    const char* text;
    const char* base;
    const char* alternateBase;
    const char* button;
    const char* light;
    const char* midlight;
    const char* mid;
    const char* dark;
    const char* shadow;
    const char* highlight;
    const char* highlightedText;
    const char* placeholder;
    const char* link;
    const char* linkVisited;
    const char* disabledText;
    const char* disabledButton;
    const char* disabledBase;
};

constexpr ThemeColors kLight{
    "#f5f6f8", "#1f2329", "#ffffff", "#f0f2f5", "#ffffff", "#ffffff", "#eceef2", "#c9ccd3",
    "#a0a4ad", "#7a7f88", "#2563eb", "#ffffff", "#6b7280", "#1d5fd6", "#6d3fc9",
    "#a8abb2", "#eef0f3", "#f0f1f4",
};

constexpr ThemeColors kDark{
    "#1e2025", "#e6e8eb", "#2a2d33", "#25282d", "#2a2d33", "#4a4f58", "#363a41", "#3c4048",
    "#15171a", "#0b0c0e", "#2563eb", "#ffffff", "#9aa0a8", "#6ea1ff", "#b295ff",
    "#60646c", "#24272c", "#23262b",
};

} // namespace

QPalette themePalette(int theme)
{
    const ThemeColors& c = theme == 2 ? kDark : kLight;
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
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
        palette.setColor(group, QPalette::Highlight, QColor(disabled ? c.mid : c.highlight));
        palette.setColor(group, QPalette::HighlightedText, QColor(disabled ? c.disabledText : c.highlightedText));
        palette.setColor(group, QPalette::ToolTipBase, QColor(c.base));
        palette.setColor(group, QPalette::ToolTipText, QColor(c.text));
        palette.setColor(group, QPalette::PlaceholderText, QColor(disabled ? c.disabledText : c.placeholder));
        palette.setColor(group, QPalette::Link, QColor(disabled ? c.disabledText : c.link));
        palette.setColor(group, QPalette::LinkVisited, QColor(disabled ? c.disabledText : c.linkVisited));
    }
    return palette;
}
