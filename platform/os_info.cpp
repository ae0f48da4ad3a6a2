/*
 * Answers which system the program is on from a value chosen at compile time, unless a
 * process-wide override is set. The predicates and the name all ask operatingSystem() afresh, so a
 * changed override shows at the next call.
 */
#include "os_info.h"

#include <QSysInfo>

namespace orbelin::platform {

namespace {
// Built on first use, so even another file's static initialiser can set it.
std::optional<OperatingSystem> &overridden()
{
    static std::optional<OperatingSystem> os;
    return os;
}

// Android is tested before Linux because Qt defines Q_OS_LINUX on Android too.
constexpr OperatingSystem realSystem()
{
#if defined(Q_OS_ANDROID)
    return OperatingSystem::Android;
#elif defined(Q_OS_IOS)
    return OperatingSystem::IOS;
#elif defined(Q_OS_MACOS)
    return OperatingSystem::MacOS;
#elif defined(Q_OS_LINUX)
    return OperatingSystem::Linux;
#elif defined(Q_OS_WIN)
    return OperatingSystem::Windows;
#else
    return OperatingSystem::Other;
#endif
}
} // namespace

OperatingSystem operatingSystem()
{
    return overridden().value_or(realSystem());
}

bool isAndroid()
{
    return operatingSystem() == OperatingSystem::Android;
}

bool isIOS()
{
    return operatingSystem() == OperatingSystem::IOS;
}

bool isDesktop()
{
    switch (operatingSystem()) {
    case OperatingSystem::Linux:
    case OperatingSystem::MacOS:
    case OperatingSystem::Windows:
    case OperatingSystem::Other:
        return true;
    default:
        return false;
    }
}

QString operatingSystemName()
{
    switch (operatingSystem()) {
    case OperatingSystem::Linux:
        return QStringLiteral("linux");
    case OperatingSystem::MacOS:
        return QStringLiteral("macos");
    case OperatingSystem::Windows:
        return QStringLiteral("windows");
    case OperatingSystem::Android:
        return QStringLiteral("android");
    case OperatingSystem::IOS:
        return QStringLiteral("ios");
    case OperatingSystem::Other:
        break;
    }
    // Reached for Other, and asks the real host: overriding to Other on Ubuntu gives "ubuntu".
    return QSysInfo::productType();
}

void setOperatingSystemOverride(std::optional<OperatingSystem> os)
{
    overridden() = os;
}

} // namespace orbelin::platform
