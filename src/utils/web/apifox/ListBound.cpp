/*
 * Decides how many entries of a service list to read: the whole size when it fits the room,
 * otherwise the room, with a warning logged for the cut.
 */
#include "utils/web/apifox/ListBound.h"

#include <spdlog/spdlog.h>

namespace apifox {

std::size_t entriesToRead(std::size_t size, std::size_t room)
{
    // A size equal to the room is read whole and logs nothing, e.g. 1000 entries with room 1000.
    if (size <= room)
        return size;
    SPDLOG_WARN("list of {} entries from the service cut to {}", size, room);
    return room;
}

} // namespace apifox
