#pragma once

#include <memory>
#include <string>

// Small application services shared by the start-up chain and the pages.
class AppUtil2 {
public:
    // Registers an anonymous account unless the settings already hold a Uid and a
    // Ticket; stores and saves what the service gave. 1 when both are set afterwards,
    // 0 when the service left one empty, or the request's failure code (err then
    // reads "user register fail"). Runs on the start-up chain's thread (it waits
    // for the request in a local event loop).
    static int registerUserIfNeed(std::shared_ptr<std::string> err);
};
