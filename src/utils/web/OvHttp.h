#pragma once

// The web-service client: requests to the service's hosts (BaseUrls.h), their
// result codes and error texts, the 12-hour answer cache and the request log.
//
// Every request returns an int result: 1 success; the answer's own status or code
// when it reports a failure; the HTTP status when it is not 200; 1001 + n for the
// HTTP client's error n (1014 "Connection timed out" for a request that passed its
// deadline, 1008 for one whose request group was cancelled,
// helmkit/request_watch.h; 1065 for an answer larger than any answer may be, 1066
// for a read that waited out the client's read limit, TransportErrors.h); 900 when the answer or its record cannot be read and no
// earlier failure stands; 110 when an upload file cannot be opened; 0 when the wait
// of a request that waits was cut short. For every other result the error text, never
// blank (FailureText.h), goes into the caller's holder when one is given (an empty
// shared_ptr writes nothing). Nothing here throws.
//
// Every request runs under a deadline (OVHttpContext) and belongs to the request
// group in force on the thread that makes it, or that waits for it.

#include "utils/web/BaseUrls.h"
#include "utils/web/apifox/Ad.h"
#include "utils/web/apifox/DownloadUrl.h"
#include "utils/web/apifox/Emulator.h"
#include "utils/web/apifox/Featured.h"
#include "utils/web/apifox/Game.h"
#include "utils/web/apifox/Module.h"
#include "utils/web/apifox/ServiceInfo.h"
#include "utils/web/apifox/Upload.h"

#include <nlohmann/json_fwd.hpp>

#include <QObject>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Config;
class FailureText;
class QThreadPool;

namespace httplib {
class ClientImpl;
class Result;
} // namespace httplib

namespace httpread {
class ReadBudget;
} // namespace httpread

// Why an address check (OVHttp::getUrlEffective, OVHttp::getContentLength) found no
// usable address or size.
struct AddressFailure {
    enum class Kind {
        None,        // nothing failed
        Invalid,     // no address, or one that is not an http or https address
        NoAnswer,    // no answer came: `errorCode` is the HTTP client's error number
        HttpStatus,  // the host answered with an error: `status`
        NoSize,      // the host answered but stated no size
    };
    Kind kind = Kind::None;
    int status = 0;
    int errorCode = 0;
};

// What the client takes from the application; handed over once by OVHttp::setup
// at start-up, before the first request.
struct OVHttpContext {
    std::wstring cacheDir;                   // the answer cache folder
    Config* config = nullptr;                // Lang, Uid and Ticket are read from it
    QThreadPool* threadPool = nullptr;       // runs loopPost jobs (Qt's global pool when null)
    std::function<std::wstring()> deviceId;  // the device id sent with feedback
    std::string appVersion = "1.0.0";
    std::string interiorVersion;             // the build identifier
    // The longest a request may take from its start to its end, however slowly the
    // service answers; an upload of a file may take longer.
    std::chrono::seconds requestDeadline{30};
    std::chrono::seconds uploadDeadline{300};
};

class OVHttp : public QObject {
    Q_OBJECT

public:
    static void setup(OVHttpContext context);
    static const OVHttpContext& context();

    // Turns a finished request into its result code and error text and fills `out`
    // with the parsed answer (see the header comment); -9 in the status envelope
    // also empties the setting Ticket on the GUI thread. Logs the answer, or the
    // failure as a warning. Writes no cache entry: the caller does that once the
    // answer's record has been read.
    static int parseRes(httplib::Result& res, int id, nlohmann::json& out, std::shared_ptr<std::string> err);

    // True and `out` filled when the key has a fresh cache entry.
    static bool readCache(const std::string& key, nlohmann::json& out);

    // A client for the base address whose request reads within `budget`
    // (httpread/Client.h): connection time-out 5 s, read and write time-outs 5 s (each
    // read and write; the request's deadline bounds them together), no keep-alive,
    // certificates verified against the system's store. It does not follow redirects
    // itself; the request functions do (never from https to http). Null for an
    // address that is no http or https origin.
    static std::shared_ptr<httplib::ClientImpl> makeClient(const std::string& base,
                                                           std::shared_ptr<httpread::ReadBudget> budget);

    // The "clientparams" value, in the interface language of this moment.
    static std::string clientParams();

    // The words of a failure the service reported with the result: its own message,
    // or, when that is blank, that it could not complete the request, with the result.
    static FailureText serviceFailure(const std::string& said, int result);

    // The fixed text of a result, translated: that the answer could not be read for
    // 900, "成功" for 1, "文件太大" for 223, else "未知错误".
    static std::string errorText(int code);
    // An answer's error status in words, with the status (translated).
    static QString statusText(int status);

    // The Content-Length a HEAD of base + path reports (whatever the status), read
    // up to its first character that is not a digit; 0 without one or on a transport
    // failure, -1 for a length larger than an int64 takes. For a 0, `failure` (when
    // given) says why: no answer, an answer with an error status, or one without a
    // size.
    static int64_t getContentLength(const std::string& base, const std::string& path,
                                    AddressFailure* failure = nullptr);

    // The first address of the list that answers a HEAD with status 200, unchanged;
    // empty when none does. `failure` (when given) then says why, from the address
    // that came closest: an answer with an error status before no answer, no answer
    // before an address that is not valid (also for a list without any address).
    static std::string getUrlEffective(const std::vector<std::string>& urls, AddressFailure* failure = nullptr);

    // The typed requests. Records are valid only when the result is 1. The
    // requests marked "waits" run on the application thread pool while the caller
    // waits in a local event loop (its thread must be able to run one); the
    // others block the calling thread.
    static int getFeatured(apifox::Featured& out, std::shared_ptr<std::string> err);
    static int getAdList(apifox::AdList& out, std::shared_ptr<std::string> err);
    static int getClassifyItemData(apifox::GameList& out, std::shared_ptr<std::string> err);
    // Waits. orderby 0 recommended, 1 newest, else hottest; keyword is sent when not
    // blank, categoryid, emulatorid and language when not "0".
    static int getGameList(apifox::GameList& out, int page, int pagesize, const std::string& categoryid,
                           const std::string& emulatorid, int orderby, const std::string& language,
                           const std::string& keyword, std::shared_ptr<std::string> err);
    // Waits. Appends the matching names; false only when the wait was cut short.
    static bool getGameNames(const std::string& keyword, QStringList& names);
    // Waits. Sets out.lang to the interface language of the call.
    static int getGameInfo(apifox::Game& out, uint64_t gameid, std::shared_ptr<std::string> err);
    // Waits. Sends the account's Uid and Ticket; cached per game and language.
    static int getDownloadUrl(uint64_t gameid, apifox::DownloadUrl& out, std::shared_ptr<std::string> err);
    // Waits. A new anonymous account with a fresh random password.
    static int registerUser(apifox::UserInfo& out, std::shared_ptr<std::string> err);
    // Waits. Asks the update host, or the base address given in its place.
    static int getUpdateInfo(apifox::UpdateInfo& out, std::shared_ptr<std::string> err,
                             const std::string& base = updateBaseUrl);
    static int getEmulators(apifox::EmulatorCatalogue& out, std::shared_ptr<std::string> err);
    static int getModules(apifox::ModuleList& out, std::shared_ptr<std::string> err);
    // Blocks its thread: the contact dialog asks on the request pool, in a request
    // group that its closing cancels.
    static int getContactUs(apifox::ContactUs& out, std::shared_ptr<std::string> err);

    // Uploads each file in its own multipart POST and appends the service's answer
    // for each accepted one; stops at the first failure (110: a file cannot be
    // read: the text names it and why). Waits, so that the feedback dialog that sends stays
    // responsive and a quit ends the upload; nothing is appended when the wait was
    // cut short.
    static int upload(const std::vector<std::wstring>& files, std::vector<apifox::UploadRes>& results,
                      std::shared_ptr<std::string> err);

    // Sends one feedback form (description, uploaded pictures and attachment,
    // contacts, device id, machine information). Waits: only the screen's part of
    // the machine information is read on the calling thread, the rest (which runs
    // lspci) with the request on the pool. 1 when the service took it; *err then
    // holds its msg, "success" when it has none. err must hold a string.
    static int sendFeedback(std::string desc, const std::vector<apifox::UploadRes>& images, std::string attach,
                            std::string qq, std::string mobile, std::shared_ptr<std::string> err);
};
