/*
 * Turns HTTP library failures and answer statuses into a log text, a translated user text and a
 * status kind. kAnswerTooLarge and kReadTimedOut lie outside the library's table and switch, so
 * both text functions test them first. ReadSilence records when data last arrived. Through it, a
 * request can relabel a Read error as kReadTimedOut when the whole read limit passed with nothing
 * arriving.
 */
#include "utils/web/TransportErrors.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// The texts for the library's error numbers 1 to 14.
constexpr const char* kTransportErrors[] = {
    "Unknown",
    "Could not establish connection",
    "Failed to bind IP address",
    "Failed to read connection",
    "Failed to write connection",
    "Maximum redirect count exceeded",
    "Connection handling canceled",
    "SSL connection failed",
    "SSL certificate loading failed",
    "SSL server verification failed",
    "Unsupported HTTP multipart boundary characters",
    "Compression failed",
    "Connection timed out",
    "Proxy connection failed",
};

} // namespace

std::string transportErrorText(httplib::Error error)
{
    if (error == kAnswerTooLarge)
        return "Answer too large";
    if (error == kReadTimedOut)
        return "Read timed out";
    constexpr int count = static_cast<int>(std::size(kTransportErrors));
    const int n = static_cast<int>(error);
    // The index is n - 1. Error 1 gives the first entry, "Unknown", and error 2 gives "Could not
    // establish connection". 0 or anything past 14 also gives "Unknown".
    return n >= 1 && n <= count ? kTransportErrors[n - 1] : kTransportErrors[0];
}

HttpStatusKind httpStatusKind(int status)
{
    // Only these six codes and the 5xx range get their own kind. Other 4xx codes, 2xx and 3xx all
    // give Other.
    if (status == 404 || status == 410)
        return HttpStatusKind::NotThere;
    if (status == 401 || status == 403)
        return HttpStatusKind::Refused;
    if (status >= 500 && status < 600)
        return HttpStatusKind::ServerError;
    return HttpStatusKind::Other;
}

QString transportErrorMessage(httplib::Error error)
{
    // Each source text is marked where it stands, so that lupdate keeps it in the catalogues.
    const auto text = [](const char* source) { return QCoreApplication::translate("TransportErrors", source); };
    if (error == kAnswerTooLarge)
        return text(QT_TRANSLATE_NOOP("TransportErrors", "服务器的应答大得异常，已停止接收，请稍后重试"));
    if (error == kReadTimedOut)
        return text(QT_TRANSLATE_NOOP("TransportErrors", "服务器没有及时应答，请稍后重试"));
    // Library errors not listed here, such as compression or multipart boundary failures, fall to
    // the generic text.
    switch (error) {
    case httplib::Error::Connection:
    case httplib::Error::BindIPAddress:
        return text(QT_TRANSLATE_NOOP("TransportErrors", "无法连接到服务器，请检查网络后重试"));
    case httplib::Error::Read:
    case httplib::Error::Write:
        return text(QT_TRANSLATE_NOOP("TransportErrors", "与服务器的连接中断了，请重试"));
    case httplib::Error::ConnectionTimeout:
        return text(QT_TRANSLATE_NOOP("TransportErrors", "连接服务器超时，请检查网络后重试"));
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLLoadingCerts:
        return text(QT_TRANSLATE_NOOP("TransportErrors", "无法与服务器建立安全连接"));
    case httplib::Error::SSLServerVerification:
        return text(QT_TRANSLATE_NOOP("TransportErrors", "服务器的证书未通过验证，无法建立安全连接"));
    case httplib::Error::ExceedRedirectCount:
        return text(QT_TRANSLATE_NOOP("TransportErrors", "服务器转向的次数过多"));
    case httplib::Error::Canceled:
        return text(QT_TRANSLATE_NOOP("TransportErrors", "请求已取消"));
    default:
        return text(QT_TRANSLATE_NOOP("TransportErrors", "网络请求失败，请重试"));
    }
}

// The silence is measured from construction until the first arrived() call.
ReadSilence::ReadSilence(std::chrono::milliseconds readLimit) : readLimit_(readLimit), lastArrival_(Clock::now()) {}

void ReadSilence::arrived()
{
    lastArrival_ = Clock::now();
}

httplib::Error ReadSilence::judged(httplib::Error error) const
{
    // Only Error::Read is judged. With a 30 s limit, a read error 31 s after the last arrival
    // becomes kReadTimedOut, while one 10 s after stays Read. The steady clock is not moved by
    // changes of the wall clock.
    return error == httplib::Error::Read && Clock::now() - lastArrival_ >= readLimit_ ? kReadTimedOut : error;
}
