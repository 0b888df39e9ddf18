#pragma once

#include "ui/basedialog/BaseDialog.h"

#include "utils/web/apifox/ServiceInfo.h"

#include <memory>

class LoadingWidget2;
class QLabel;

namespace helmkit {
class RequestGroup;
}

namespace Ui {
class ContactUsDialog;
}

// The support contacts the service delivers. A left click on a value, or its copy
// button, copies it to the clipboard; the web-site button opens the address in
// the browser when it is an http or https one. Values of any length are shown cut to
// the dialog's width.
//
// Made without the contacts, the dialog asks the service for them itself
// (OVHttp::getContactUs, on the request pool) and shows "加载中" over the values
// while it waits, so the window keeps answering however slowly the service does.
// The answer fills the values; a failure shows its reason in words in their place.
// Closing the dialog ends the request, and an answer that comes after is dropped.
// GUI thread only.
class ContactUsDialog : public BaseDialog {
    Q_OBJECT
public:
    ContactUsDialog(const apifox::ContactUs& info, QWidget* parent);
    explicit ContactUsDialog(QWidget* parent);
    ~ContactUsDialog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_tbCopyEmail_clicked();
    void on_tbCopyQQ_clicked();
    void on_tbCopyQQGroup_clicked();
    void on_btnWebSite_clicked();

private:
    void setUpForm();
    void requestContacts();
    void showContacts(const apifox::ContactUs& info);
    void showFailure(const QString& reason);
    void copy(const QLabel* label);

    Ui::ContactUsDialog* ui;
    QString website;
    // While the contacts are asked for: the overlay over the values, and the group
    // whose cancel ends the request.
    std::unique_ptr<LoadingWidget2> loading;
    std::shared_ptr<helmkit::RequestGroup> request;
};
