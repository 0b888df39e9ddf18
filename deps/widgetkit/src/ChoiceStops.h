#pragma once

class QAbstractButton;

namespace keyboardfocus {

// Makes the chosen button of an exclusive group of checkable buttons (a QButtonGroup, or
// auto-exclusive siblings) the group's only Tab stop, as the button is polished and each
// time the choice changes, however it changed: Tab reaches the chosen option, the arrow
// keys choose among the others. A group that Tab does not reach is left as it is. GUI
// thread only.
void followChoices(QAbstractButton* button);

} // namespace keyboardfocus
