/*
 * Builds the failure results of a launch, each with a translated message for the user: one for a
 * program that could not start, chosen by the process's start error; one for a program that ended
 * at once, carrying its exit code; and one for an emulator without a program to run.
 */
#include "LaunchReasons.h"

#include "utils/EmulatorUtil.h"

#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <spdlog/spdlog.h>

namespace launchreason {

LaunchResult startFailed(const helmkit::Process& process, const std::wstring& program)
{
    using Error = helmkit::Process::StartError;
    const Error error = process.startError();
    SPDLOG_WARN("cannot start {}: error {}", helmkit::wideToUtf8(program), static_cast<int>(error));
    const QString file = QString::fromStdWString(helmkit::fileName(program));
    switch (error) {
    case Error::WineMissing:
        return LaunchResult::failed(EmulatorUtil::tr("“%1”是 Windows 程序，需要 Wine 才能运行，但没有找到 Wine。请安装 Wine 后再试").arg(file));
    case Error::NotFound:
        return LaunchResult::failed(EmulatorUtil::tr("找不到程序“%1”，请重新下载").arg(file));
    case Error::NotPermitted:
        return LaunchResult::failed(EmulatorUtil::tr("没有运行程序“%1”的权限").arg(file));
    // None and Other get the general message after the switch, as does any value the switch does
    // not name.
    case Error::None:
    case Error::Other:
        break;
    }
    return LaunchResult::failed(EmulatorUtil::tr("系统无法启动程序“%1”").arg(file));
}

LaunchResult endedAtOnce(int exitCode)
{
    SPDLOG_WARN("program ended at once with exit code {}", exitCode);
    return LaunchResult::failed(EmulatorUtil::tr("程序启动后随即出错退出（退出代码 %1）").arg(exitCode));
}

LaunchResult noExecutable()
{
    return LaunchResult::failed(EmulatorUtil::tr("模拟器没有可以运行的程序，请重新下载模拟器"));
}

} // namespace launchreason
