#pragma once

#include <QString>

#include <vector>

class QWidget;

// What the user reads of the texts a window holds, for tests that feed it text with
// markup: where Qt takes a text for rich text, the user reads the rendered characters,
// not the markup.
namespace testsupport {

// A tool tip as Qt shows it: rendered when it looks like markup (Qt::mightBeRichText),
// without the invisible break opportunities (zero-width spaces) put into long runs,
// else as it stands.
QString shownToolTip(const QString& toolTip);

struct ShownText {
    QString where;  // the widget (class and object name) and which of its texts
    QString raw;    // the text the widget holds
    QString shown;  // the characters the user reads
};

// The texts of root and its visible descendants: labels (as their text format shows
// them), tool tips, the documents of text edits, the rows of item views (their text
// and tool tip) and the "text" property of any other widget that has one.
std::vector<ShownText> shownTexts(const QWidget* root);

} // namespace testsupport
