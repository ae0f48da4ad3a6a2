#pragma once

// The application's one watch over the user's input, ahead of every item:
// whether the last press was a key's or a pointer's, and the tooltips of the
// buttons that show only their icon (shown as the pointer comes to one, put
// away by any press, a key or the wheel).

#include "orbelin_export.h"

namespace orbelin {

class ORBELIN_EXPORT InputWatch {
public:
    // From now on; once is enough. It goes with the application.
    static void install();
    // Whether the user's last press was a key's rather than a pointer's (a
    // mouse button, a touch, a pen): what a sheet, a drawer or a chooser
    // was opened with.
    static bool lastPressByKeyboard();
};

} // namespace orbelin
