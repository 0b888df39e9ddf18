#pragma once

class QLabel;

// The install state a card shows in its status label.
enum class CardStatus { Installed, NotInstalled, Installing };

// Sets the label's text (translated in the context "CardStatus") and its colour.
void showCardStatus(QLabel* label, CardStatus status);
