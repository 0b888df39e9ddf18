#include "service_context.h"

#include "archives.h"

#include <httplib.h>

#include <fstream>
#include <iterator>

namespace demo {

ServiceContext::ServiceContext(std::filesystem::path data, const StandinPrograms& programs)
    : dataDir(std::move(data)),
      catalogue(makeCatalogue(!programs.installer.empty())),
      files(dataDir / "files"),
      pictures(dataDir / "images", catalogue)
{
    // A PC game's program is the Windows stand-in when there is one (gameArchive), which
    // packs smaller than stand-in bytes: the catalogue states the size of the program as
    // its archive holds it, so that a game's stated size is what its download weighs.
    std::error_code ec;
    if (std::filesystem::is_regular_file(programs.pcGame, ec)) {
        std::ifstream in(programs.pcGame, std::ios::binary);
        const std::string program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::size_t packedProgram = makeZip({{kWindowsStandinExecutable, program, 0755}}).size();
        for (auto& game : catalogue.games) {
            if (game.layout == GameLayout::PcProgram)
                game.romBytes = packedProgram;
        }
    }
    registerDownloads(files, catalogue, programs);
}

std::string baseAddress(const httplib::Request& req, const std::string& scheme)
{
    const std::string host = req.get_header_value("Host");
    return scheme + "://" + (host.empty() ? req.local_addr + ":" + std::to_string(req.local_port) : host);
}

} // namespace demo
