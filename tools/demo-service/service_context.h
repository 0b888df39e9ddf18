#pragma once

#include "catalogue.h"
#include "download_content.h"
#include "file_store.h"
#include "misbehaviour.h"
#include "pictures.h"
#include "request_log.h"

#include <atomic>
#include <filesystem>
#include <string>

namespace httplib {
struct Request;
}

namespace demo {

// Everything the request handlers of all listeners share.
struct ServiceContext {
    ServiceContext(std::filesystem::path data, const StandinPrograms& programs);

    std::filesystem::path dataDir;
    Catalogue catalogue;
    FileStore files;          // DATA/files
    PictureMaker pictures;    // DATA/images
    MisbehaviourSwitch mode;
    RequestLog downloads;     // GET requests under /files and /mirror/files
    RequestLog pictureRequests; // GET requests under /images
    std::atomic<long long> nextUid{100001};
};

// The address under which the client reached this listener ("http://127.0.0.1:PORT"),
// for the absolute addresses that answers carry.
std::string baseAddress(const httplib::Request& req, const std::string& scheme);

} // namespace demo
