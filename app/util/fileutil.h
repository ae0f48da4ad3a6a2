#pragma once

// Texts about files.

#include <QString>
#include <QtGlobal>

#include "orbelin_export.h"

namespace orbelin {

// A byte count as "<n> B", "<n> KB", "<n.n> MB" or "<n.n> GB"; the unit
// changes at 1024, 1048576 and 1073741824 bytes, halves round away from zero.
ORBELIN_EXPORT QString prettyFileSize(qint64 bytes);

} // namespace orbelin
