#pragma once

#include "ui/basedialog/BaseDialog.h"

#include "utils/web/apifox/ServiceInfo.h"

class QLabel;

namespace Ui {
class ContactUsDialog;
}

// The support contacts the service delivers. A left click on a value, or its copy
// button, copies it to the clipboard; the web-site button opens the address in
// the browser when it is an http or https one. Values of any length are shown cut to
// the dialog's width.
class ContactUsDialog : public BaseDialog {
    Q_OBJECT
public:
    ContactUsDialog(const apifox::ContactUs& info, QWidget* parent);
    ~ContactUsDialog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_tbCopyEmail_clicked();
    void on_tbCopyQQ_clicked();
    void on_tbCopyQQGroup_clicked();
    void on_btnWebSite_clicked();

private:
    void copy(const QLabel* label);

    Ui::ContactUsDialog* ui;
    QString website;
};
