// Where the App library's icon database reads its row limit.

#include "db.h"
#include "model/settings.h"

namespace orbelin::detail {

int searchRowLimit()
{
    return Settings::maxSearchResults();
}

} // namespace orbelin::detail
