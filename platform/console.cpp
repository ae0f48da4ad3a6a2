/*
 * Writes lines as UTF-8, whatever the locale's encoding.
 */
#include "console.h"

#include <cstdio>

namespace orbelin::platform {

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    // Written by length, so a null character inside the line does not cut it short.
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printErrorLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

} // namespace orbelin::platform
