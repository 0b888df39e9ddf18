// File upload and feedback: what the user, or a crash report, sends back to the
// service host.

#include "utils/web/OvHttpFetch.h"

#include "utils/web/AnswerReading.h"
#include "utils/web/Envelope.h"
#include "utils/web/MachineInfo.h"
#include "utils/web/RequestLog.h"
#include "utils/FailureText.h"
#include "utils/SystemErrors.h"
#include "utils/SpdlogUtil.h"

#include <servicetext/ServiceText.h>

#include <helmkit/input_file.h>
#include <helmkit/machine.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace httplib::detail {
// The HTTP client's MIME type for a path's extension; null when it knows none.
const char* find_content_type(const std::string& path, const std::map<std::string, std::string>& user_data);
} // namespace httplib::detail

namespace {

constexpr const char* kUploadPath = "/index/index/upload";
constexpr const char* kFeedbackPath = "/index/index/feedback/";
// What is uploaded are screenshots of up to 5 MiB and zipped logs and crash dumps:
// a file beyond this is no such file, and is not read into memory.
constexpr std::uint64_t kMaxUploadBytes = 64u << 20;

std::string contentTypeOf(const std::string& path)
{
    const char* type = httplib::detail::find_content_type(path, {});
    return type ? type : "";
}

// The machine information sent with feedback, members in a fixed order. It is
// gathered in two steps: screenInfo on the calling thread, since only the GUI thread
// may look at the screens, and addSystemInfo on the pool thread of the request,
// since it waits for a child program (lspci) and reads /proc.

// The first members: the version and the primary screen's.
nlohmann::ordered_json screenInfo()
{
    const auto& context = OVHttp::context();
    nlohmann::ordered_json info;
    info["v"] = context.appVersion + "-" + context.interiorVersion;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal appRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QSize size = screen ? screen->size() : QSize();
    info["size"] = fmt::format("{}*{}", static_cast<int>(size.width() * appRatio),
                               static_cast<int>(size.height() * appRatio));
    info["dpi"] = screen ? screen->devicePixelRatio() : 1.0;
    return info;
}

// The members after the screen's: the system, the processor and the display adapters.
void addSystemInfo(nlohmann::ordered_json& info)
{
    info["bit"] = helmkit::osBits();
    info["machineHostName"] = QSysInfo::machineHostName().toStdString();
    info["kernelVersion"] = QSysInfo::kernelVersion().toStdString();
    info["prettyProductName"] = QSysInfo::prettyProductName().toStdString();
    if (const std::string cpu = processorName(); !cpu.empty())
        info["cpu"] = cpu;
    info["gpu"] = displayAdapters();
}

httplib::MultipartFormData textItem(const char* name, const std::string& content)
{
    return {name, content, "", ""};
}

// OVHttp::upload on the calling thread.
int uploadFiles(const std::vector<std::wstring>& files, std::vector<apifox::UploadRes>& results,
                std::shared_ptr<std::string> err)
{
    const int id = ovhttp_detail::nextRequestNumber();
    SPDLOG_DEBUG("ID: {}, UPLOAD request\n+-------+-----------------------------------\n|url\t|{}{}\n"
                 "+-------+-----------------------------------\n",
                 id, serviceBaseUrl, kUploadPath);
    for (const auto& file : files) {
        const std::string path = helmkit::wideToUtf8(file);
        helmkit::FileBytes content = helmkit::readFile(path, kMaxUploadBytes);
        if (!content) {
            SPDLOG_WARN("ID: {}, upload file {} cannot be read: {}", id, path, content.failureText);
            if (err) {
                *err = FailureText(OVHttp::tr("无法读取要上传的文件（%2）：%1")
                                       .arg(QString::fromStdString(path), readFailureWords(content.failure, content.error)))
                           .utf8();
            }
            return 110;
        }
        const FormItems form{{"file", std::move(content.bytes), helmkit::wideToUtf8(helmkit::fileName(file)),
                              contentTypeOf(path)}};
        SPDLOG_DEBUG("ID: {}, {}", id, formLogText(form));
        auto res = ovhttp_detail::sendWatched(serviceBaseUrl, kUploadPath, multipartPostRequest(form),
                                              &OVHttp::makeClient, OVHttp::context().uploadDeadline);

        nlohmann::json answer;
        const int result = OVHttp::parseRes(res, id, answer, err);
        if (result != 1)
            return result;
        apifox::UploadRes record;
        try {
            from_json(answer, record);
        } catch (const nlohmann::json::exception& e) {
            ovhttp_detail::logReadingFailure(e, answer);
            if (err)
                *err = OVHttp::errorText(900);
            return 900;
        }
        if (record.code != 1) {
            SPDLOG_WARN("ID: {},upload file fail. file {},  msg {}", id, path, record.msg);
            if (err)
                *err = OVHttp::serviceFailure(record.msg, static_cast<int>(record.code)).utf8();
            return static_cast<int>(record.code);
        }
        results.push_back(std::move(record));
    }
    SPDLOG_DEBUG("ID: {}, upload file success", id);
    return 1;
}

} // namespace

int OVHttp::upload(const std::vector<std::wstring>& files, std::vector<apifox::UploadRes>& results,
                   std::shared_ptr<std::string> err)
{
    std::vector<apifox::UploadRes> accepted;
    const int result = ovhttp_detail::waitForValue(
        accepted, err, [files](std::vector<apifox::UploadRes>& value, std::shared_ptr<std::string> jobErr) {
            return uploadFiles(files, value, jobErr);
        });
    results.insert(results.end(), std::make_move_iterator(accepted.begin()), std::make_move_iterator(accepted.end()));
    return result;
}

int OVHttp::sendFeedback(std::string desc, const std::vector<apifox::UploadRes>& images, std::string attach,
                         std::string qq, std::string mobile, std::shared_ptr<std::string> err)
{
    FormItems items{textItem("desc", desc)};
    for (const auto& image : images)
        items.push_back(textItem("img_url", image.data ? image.data->fullurl : std::string()));
    for (const auto& [name, value] : {std::pair{"qq", qq}, {"mobile", mobile}, {"attach", attach}}) {
        if (!value.empty())
            items.push_back(textItem(name, value));
    }
    const std::wstring deviceId = context().deviceId ? context().deviceId() : std::wstring();
    items.push_back(textItem("macid", helmkit::wideToUtf8(deviceId)));

    nlohmann::json answer;
    int result = ovhttp_detail::waitForValue(
        answer, err,
        [base = serviceBaseUrl, items, screen = screenInfo()](nlohmann::json& value, std::shared_ptr<std::string> jobErr) {
            nlohmann::ordered_json info = screen;
            addSystemInfo(info);
            FormItems form = items;
            form.push_back(textItem("info", info.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
            return post(value, base, kFeedbackPath, form, jobErr, nullptr);
        });
    if (result != 1)
        return result;
    try {
        if (!answer.is_object())
            throw nlohmann::json::type_error::create(302, "type must be object, but is " + std::string(answer.type_name()), &answer);
        result = answer.contains("code") ? envelope::number(answer.at("code")) : 0;
        const std::string msg =
            answer.contains("msg") ? servicetext::bounded(answer.at("msg").get_ref<const std::string&>()) : "";
        if (err)
            *err = result == 1 ? (msg.empty() ? "success" : msg) : serviceFailure(msg, result).utf8();
    } catch (const nlohmann::json::exception& e) {
        ovhttp_detail::logReadingFailure(e, answer);
        if (err)
            *err = errorText(900);
        return 900;
    }
    return result;
}
