/*
 * Turns the two version macros of the build into optional texts and composes the displayed strings
 * from them, with one fallback for the short version.
 */
#include "AppVersion.h"

namespace AppVersion {

namespace {

std::optional<QString> nonEmpty(const char *value)
{
    // An empty macro counts as absent, so the fallback or the omission applies.
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

const QString fallbackVersion = QStringLiteral("1.0");

} // namespace

std::optional<QString> shortVersion()
{
    return nonEmpty(PAGORA_SHORT_VERSION);
}

std::optional<QString> buildNumber()
{
    return nonEmpty(PAGORA_BUILD_NUMBER);
}

QString versionString(const std::optional<QString> &shortVersion, const std::optional<QString> &buildNumber)
{
    // Build 45 without a short version gives "1.0 (45)"; 2.1 without a build gives "2.1".
    QString result = shortVersion.value_or(fallbackVersion);
    if (buildNumber) {
        result += u" (" + *buildNumber + u')';
    }
    return result;
}

QString versionString()
{
    return versionString(shortVersion(), buildNumber());
}

QString shortVersionString()
{
    return shortVersion().value_or(fallbackVersion);
}

} // namespace AppVersion
