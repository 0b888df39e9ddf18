#pragma once

#include "service_context.h"

#include <string>

namespace httplib {
class Server;
}

namespace demo {

// The service host: carousel, emulator and module catalogues, contact data (GETs under
// /index/index/ and /api/index/), file upload into DATA/uploads and feedback into
// DATA/feedback (multipart POSTs).
void addServiceApi(httplib::Server& server, ServiceContext& ctx, const std::string& scheme);

} // namespace demo
