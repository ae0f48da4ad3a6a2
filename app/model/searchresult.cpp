/*
 * Builds an icon's key: "Icons" and "access_alarm" give "Icons.access_alarm".
 */
#include "searchresult.h"

namespace orbelin {

QString SearchResult::key() const
{
    return package + QLatin1Char('.') + icon;
}

} // namespace orbelin
