#pragma once

#include "service_context.h"

namespace httplib {
class Server;
}

namespace demo {

// Downloads (/files/... and the mirror /mirror/files/...), stored uploads (/uploads/...),
// pictures (/images/...) and the few web pages the client opens. Every file answers HEAD
// with its length and a single range request with 206 and Content-Range.
void addFileServing(httplib::Server& server, ServiceContext& ctx);

} // namespace demo
