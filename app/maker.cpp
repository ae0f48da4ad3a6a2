/*
 * Serves the settings compiled in, unless a test has put an override before them.
 */
#include "maker.h"

namespace orbelin {

namespace {
const Maker &built()
{
    static const Maker settings{QStringLiteral(ORBELIN_SERVER_HOST), QStringLiteral(ORBELIN_HOME_PAGE),
                                QStringLiteral(ORBELIN_MAIL_ADDRESS)};
    return settings;
}

std::optional<Maker> &testSettings()
{
    static std::optional<Maker> settings;
    return settings;
}
} // namespace

QString Maker::serverOrigin() const
{
    return serverHost.isEmpty() ? QString() : QStringLiteral("https://") + serverHost;
}

const Maker &maker()
{
    return testSettings() ? *testSettings() : built();
}

void setMakerForTesting(std::optional<Maker> settings)
{
    // References maker() gave to an earlier override don't outlive std::nullopt.
    testSettings() = std::move(settings);
}

} // namespace orbelin
