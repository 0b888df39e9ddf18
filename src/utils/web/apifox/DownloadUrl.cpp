/*
 * Reads the download-address answer of a catalogue game. Each from_json calls readMember once per
 * member under the same name as in the struct. source_data, a nested object, goes through the
 * SourceData reader above.
 */
#include "utils/web/apifox/DownloadUrl.h"

#include "utils/web/apifox/Readers.h"

namespace apifox {

void from_json(const nlohmann::json& j, SourceData& source)
{
    readMember(j, "address", source.address);
    readMember(j, "share_name", source.share_name);
}

void from_json(const nlohmann::json& j, DownloadUrl& url)
{
    readMember(j, "filelist", url.filelist);
    readMember(j, "filelist2", url.filelist2);
    readMember(j, "filemd5", url.filemd5);
    readMember(j, "fileurl", url.fileurl);
    readMember(j, "fileurl2", url.fileurl2);
    readMember(j, "msg", url.msg);
    readMember(j, "source_data", url.source_data);
    readMember(j, "status", url.status);
    readMember(j, "volume", url.volume);
    readMember(j, "volumeurl", url.volumeurl);
}

} // namespace apifox
