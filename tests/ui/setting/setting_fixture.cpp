/*
 * Answers the dialog's next modal question with the given button, failing the case when no message
 * box is up.
 */
#include "setting_fixture.h"

#include <QAbstractButton>

namespace settingtest {

void answerQuestion(QMessageBox::StandardButton answer)
{
    onModal([answer](QWidget* modal) {
        auto* box = modal->findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr) << "no question is up";
        box->button(answer)->click();
    });
}

} // namespace settingtest
