#pragma once

// The running operating system, with an override so that tests can take the
// branches of other systems.

#include <QString>
#include <optional>

#include "orbelin_platform_export.h"

namespace orbelin::platform {

enum class OperatingSystem { Linux, MacOS, Windows, Android, IOS, Other };

ORBELIN_PLATFORM_EXPORT OperatingSystem operatingSystem();
ORBELIN_PLATFORM_EXPORT bool isAndroid();
ORBELIN_PLATFORM_EXPORT bool isIOS();
// macOS or Linux (or another desktop): these builds take the "macOS" branches.
ORBELIN_PLATFORM_EXPORT bool isDesktop();
// "linux", "macos", "windows", "android", "ios", or the system's own name.
ORBELIN_PLATFORM_EXPORT QString operatingSystemName();

// Tests: pretend to run on another system; nullopt restores the real one.
ORBELIN_PLATFORM_EXPORT void setOperatingSystemOverride(std::optional<OperatingSystem> os);

} // namespace orbelin::platform
