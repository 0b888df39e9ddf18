#include "main/StoredAddresses.h"

#include "db/DbUtil.h"

#include <helmkit/strings.h>

#include <utility>
#include <vector>

namespace {

// "scheme://host:port" of an http or https address, scheme and host in lower case and
// the port written out; `rest` gets what follows the port (path, query, fragment) as
// written. Empty for anything else, an address with user information included.
std::optional<std::string> originOf(const std::string& address, std::string* rest = nullptr)
{
    const size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos)
        return std::nullopt;
    const std::string scheme = helmkit::toLower(address.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    const size_t hostStart = schemeEnd + 3;
    const size_t hostEnd = address.find_first_of("/?#", hostStart);
    std::string authority = helmkit::toLower(address.substr(hostStart, hostEnd - hostStart));
    if (authority.empty() || authority.find('@') != std::string::npos)
        return std::nullopt;
    // The colon of a port comes after the closing bracket of an IPv6 host.
    const size_t colon = authority.rfind(':');
    const size_t bracket = authority.rfind(']');
    if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket))
        authority += scheme == "https" ? ":443" : ":80";
    if (rest)
        *rest = hostEnd == std::string::npos ? std::string() : address.substr(hostEnd);
    return scheme + "://" + authority;
}

std::string utf8(const std::string& text)
{
    return text;
}

std::string utf8(const std::wstring& text)
{
    return helmkit::wideToUtf8(text);
}

template <class Text>
Text columnText(const std::string& address);

template <>
std::string columnText(const std::string& address)
{
    return address;
}

template <>
std::wstring columnText(const std::string& address)
{
    return helmkit::utf8ToWide(address);
}

// The column's address of every row, with the row's key, in key order. Only these two
// columns are read, so that a row another column of which cannot be read is found too.
template <class Row, class Text>
std::vector<std::pair<db::storage::IdOf<Row>, std::string>> addressesOf(db::storage::Storage& storage,
                                                                        Text Row::*column)
{
    using db::storage::Query;
    const auto ids = storage.select(&Row::id, Query<Row>().orderBy(&Row::id));
    const auto texts = storage.select(column, Query<Row>().orderBy(&Row::id));
    std::vector<std::pair<db::storage::IdOf<Row>, std::string>> addresses;
    for (size_t i = 0; i < ids.size() && i < texts.size(); ++i)
        addresses.emplace_back(ids[i], utf8(texts[i]));
    return addresses;
}

// Moves the column's addresses from the old base onto the new one; how many rows
// changed.
template <class Row, class Text>
int moveColumn(db::storage::Storage& storage, Text Row::*column, const std::string& oldBase,
               const std::string& newBase)
{
    if (originOf(oldBase) == originOf(newBase))
        return 0;
    int moved = 0;
    for (const auto& [id, address] : addressesOf(storage, column)) {
        if (const auto newAddress = movedAddress(address, oldBase, newBase)) {
            storage.update(id, column, columnText<Text>(*newAddress));
            ++moved;
        }
    }
    return moved;
}

// Empties the archive addresses that are not on the service host; how many.
int dropArchivesOffHost(db::storage::Storage& storage, const std::string& serviceBase)
{
    const auto service = originOf(serviceBase);
    int dropped = 0;
    for (const auto& [id, address] : addressesOf(storage, &db::Emulator::download_url)) {
        if (!address.empty() && originOf(address) != service) {
            storage.update(id, &db::Emulator::download_url, std::string());
            ++dropped;
        }
    }
    return dropped;
}

} // namespace

std::optional<std::string> movedAddress(const std::string& address, const std::string& oldBase,
                                        const std::string& newBase)
{
    std::string rest;
    const auto origin = originOf(address, &rest);
    if (!origin || origin != originOf(oldBase))
        return std::nullopt;
    return newBase + rest;
}

StoredAddressMove moveStoredAddresses(const std::optional<BaseUrls>& from, const BaseUrls& to)
{
    StoredAddressMove moved;
    auto storage = DbUtil::storage();
    auto transaction = storage->transaction();
    if (from) {
        moved.downloadPictures = moveColumn(*storage, &db::DownloadTask::ico, from->image, to.image);
        moved.gameCovers = moveColumn(*storage, &db::Game::icon, from->image, to.image);
        moved.emulatorArchives = moveColumn(*storage, &db::Emulator::download_url, from->service, to.service);
    } else {
        moved.emulatorArchivesDropped = dropArchivesOffHost(*storage, to.service);
    }
    transaction.commit();
    return moved;
}
