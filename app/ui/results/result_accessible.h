#pragma once

// The results as a screen reader reads them: the list is a list and the
// grid a table of the results they show, with their row and column counts,
// in the order they show them; each result is named by its icon key, with
// what it shows in words as its description, and offers to open (Press) and
// to take the keys (SetFocus); of its parts, only its buttons are read, not
// its labels.

#include "orbelin_export.h"

namespace orbelin {

// Asks for the results' accessible interfaces before any other; once,
// after installAccessibility(), before the first window shows.
ORBELIN_EXPORT void installResultAccessibility();

} // namespace orbelin
