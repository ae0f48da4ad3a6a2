#include "result_views.h"

#include <QPointer>
#include <QQuickItem>

#include "ui/bottomsheet.h"
#include "ui/result_model.h"
#include "uncaught.h"

namespace orbelin {

void ResultViews::open(QQuickItem *context, SearchResultModel *results, int row, bool showLink) const
{
    if (!results || row < 0 || row >= results->count())
        return;
    platform::startDetached(showSearchBottomSheet(context, results->at(row), showLink));
}

} // namespace orbelin
