#pragma once

#include <QString>

#include <optional>

// The version the build was made with: the short version from the project and the build
// number, both set by CMake.
namespace AppVersion {

std::optional<QString> shortVersion();
std::optional<QString> buildNumber();

// "2.1 (45)": the short version or "1.0", then the build number in parentheses when there is one.
QString versionString(const std::optional<QString> &shortVersion, const std::optional<QString> &buildNumber);
QString versionString();

// The short version alone, or "1.0".
QString shortVersionString();

} // namespace AppVersion
