#include "fileutil.h"

namespace orbelin {

namespace {
// bytes / 2^shift with `decimals` decimals, rounded half away from zero.
// Integer arithmetic keeps the rounding exact for every count.
QString scaled(qint64 bytes, int shift, int decimals, const char *unit)
{
    const __int128 scale = decimals == 0 ? 1 : 10;
    const __int128 den = __int128(1) << shift;
    const __int128 rounded = (__int128(bytes) * scale + den / 2) / den; // bytes > 0 here
    QString text = QString::number(qint64(rounded / scale));
    if (decimals > 0)
        text += QLatin1Char('.') + QString::number(int(rounded % scale));
    return text + QLatin1String(unit);
}
} // namespace

QString prettyFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576)
        return scaled(bytes, 10, 0, " KB");
    if (bytes < 1073741824)
        return scaled(bytes, 20, 1, " MB");
    return scaled(bytes, 30, 1, " GB");
}

} // namespace orbelin
