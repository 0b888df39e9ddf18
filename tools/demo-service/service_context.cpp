#include "service_context.h"

#include <httplib.h>

namespace demo {

ServiceContext::ServiceContext(std::filesystem::path data, const StandinPrograms& programs)
    : dataDir(std::move(data)),
      catalogue(makeCatalogue(!programs.installer.empty())),
      files(dataDir / "files"),
      pictures(dataDir / "images", catalogue)
{
    registerDownloads(files, catalogue, programs);
}

std::string baseAddress(const httplib::Request& req, const std::string& scheme)
{
    const std::string host = req.get_header_value("Host");
    return scheme + "://" + (host.empty() ? req.local_addr + ":" + std::to_string(req.local_port) : host);
}

} // namespace demo
