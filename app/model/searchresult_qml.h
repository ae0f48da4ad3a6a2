#pragma once

// QML's name for a result record: the value the detail sheet's state takes
// and the screens read (package, icon, license, key). The record itself
// lives with the database, outside the QML module.

#include <QtQml/qqmlregistration.h>

#include "model/searchresult.h"

namespace orbelin {

struct SearchResultForeign {
    Q_GADGET
    QML_FOREIGN(orbelin::SearchResult)
    QML_VALUE_TYPE(searchResult)
    QML_UNCREATABLE("made by the search and the listings")
};

} // namespace orbelin
