#pragma once

#include "service_context.h"

#include <string>

namespace httplib {
class Server;
}

namespace demo {

// The client API (POST /clientapi/ with model, action, source and clientparams) and the
// update service (POST /pc_version.php). `scheme` is the listener's ("http" or "https").
void addClientApi(httplib::Server& server, ServiceContext& ctx, const std::string& scheme);

} // namespace demo
