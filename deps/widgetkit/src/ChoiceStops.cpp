/*
 * Makes the checked button of an exclusive group the group's only Tab stop. followChoices marks a
 * button once with a dynamic property and hooks its toggled signal. makeTheStop gives TabFocus to
 * the chosen checkable member and takes it from the others.
 */
#include "ChoiceStops.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <algorithm>

namespace keyboardfocus {
namespace {

const char kChoiceFollowed[] = "keyboardFocusChoiceFollowed";

QList<QAbstractButton*> choicesOf(QAbstractButton* button)
{
    // A button in a non-exclusive QButtonGroup has no choices, whatever its auto-exclusive flag
    // says.
    if (QButtonGroup* group = button->group())
        return group->exclusive() ? group->buttons() : QList<QAbstractButton*>();
    if (!button->autoExclusive() || !button->parentWidget())
        return {};
    QList<QAbstractButton*> choices;
    for (QAbstractButton* sibling : button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->autoExclusive() && !sibling->group())
            choices.append(sibling);
    }
    return choices;
}

void makeTheStop(QAbstractButton* chosen)
{
    const QList<QAbstractButton*> choices = choicesOf(chosen);
    // When no member takes Tab focus, the group is left as it is, so a group kept out of the Tab
    // order is not put into it.
    if (std::none_of(choices.begin(), choices.end(), [](const QAbstractButton* choice) {
            return choice->focusPolicy() & Qt::TabFocus;
        }))
        return;
    for (QAbstractButton* choice : choices) {
        if (!choice->isCheckable())
            continue;
        const int policy = choice->focusPolicy();
        choice->setFocusPolicy(static_cast<Qt::FocusPolicy>(choice == chosen ? policy | Qt::TabFocus
                                                                              : policy & ~Qt::TabFocus));
    }
}

} // namespace

void followChoices(QAbstractButton* button)
{
    // The property stops a second connection when the button is polished again; with fewer than
    // two choices there is nothing to choose among.
    if (!button->isCheckable() || button->property(kChoiceFollowed).toBool() || choicesOf(button).size() < 2)
        return;
    button->setProperty(kChoiceFollowed, true);
    QObject::connect(button, &QAbstractButton::toggled, button, [button](bool checked) {
        if (checked)
            makeTheStop(button);
    });
    if (button->isChecked())
        makeTheStop(button);
}

} // namespace keyboardfocus
