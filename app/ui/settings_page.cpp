#include "settings_page.h"

namespace orbelin {

SimpleNotifier &gridIconSizeChanged()
{
    static SimpleNotifier *notifier = new SimpleNotifier; // never released
    return *notifier;
}

} // namespace orbelin
