#pragma once

#include "support/isolated_home.h"

#include <QApplication>
#include <QPalette>

// A theme file beside the test program (bin/theme/<name>).
QString themeFile(const char* name);

// The program's look in one theme and in English, with a settings record of its own;
// the theme file, the style sheet and the palette are taken back after the test.
class ThemedTest : public testsupport::IsolatedHome {
protected:
    // theme as the setting Theme stores it: 1 light, 2 dark.
    void applyTheme(int theme);
    void TearDown() override;

private:
    QPalette savedPalette_ = QApplication::palette();
};
