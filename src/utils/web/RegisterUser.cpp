#include "utils/AppUtil2.h"

#include "utils/Config.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/OvHttp.h"

#include <helmkit/strings.h>

#include <mutex>

// The account registration of the start-up chain; it lives with the web client
// whose request it makes.
int AppUtil2::registerUserIfNeed(std::shared_ptr<std::string> err)
{
    Config* config = OVHttp::context().config;
    {
        std::lock_guard lock(config->mutex);
        if (!config->Uid.empty() && !config->Ticket.empty()) {
            SPDLOG_INFO("user already registered. uid: {}", config->Uid);
            return 1;
        }
    }
    apifox::UserInfo user;
    const int result = OVHttp::registerUser(user, err);
    if (result != 1) {
        // The client's own text (the error status in words, the service's message) tells the
        // user more than the generic one, which stands in only when there is none.
        if (err)
            *err = FailureText::fromUtf8(*err, tr("无法在服务器上登记本机，请稍后重试")).utf8();
        return result;
    }
    SPDLOG_INFO("user register success. uid: {}", user.uid);
    std::lock_guard lock(config->mutex);
    config->Uid = helmkit::utf8ToWide(user.uid);
    config->Ticket = helmkit::utf8ToWide(user.ticket);
    config->save();
    if (!config->Uid.empty() && !config->Ticket.empty())
        return 1;
    if (err)
        *err = FailureText(tr("无法在服务器上登记本机，请稍后重试")).utf8();
    return 0;
}
