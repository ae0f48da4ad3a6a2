/*
 * Hands out two fixed strings by reference.
 */
#include "version.h"

namespace orbelin {

const QString &qnVersion()
{
    // Static, so the reference outlives the call.
    static const QString v = QStringLiteral("1.1.0");
    return v;
}

const QString &qnBuild()
{
    static const QString b = QStringLiteral("3");
    return b;
}

} // namespace orbelin
