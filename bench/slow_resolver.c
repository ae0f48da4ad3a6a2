/* Loaded into the program under measurement (LD_PRELOAD): every host name
 * lookup takes SLOW_RESOLVER_MS milliseconds longer, as with a slow name
 * server, so that a request is still resolving when the program quits. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <netdb.h>
#include <stdlib.h>
#include <time.h>

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    static int (*real)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    if (!real)
        real = (int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **))dlsym(RTLD_NEXT, "getaddrinfo");
    const char *ms = getenv("SLOW_RESOLVER_MS");
    if (ms) {
        const long delay = atol(ms);
        struct timespec t = {delay / 1000, (delay % 1000) * 1000000L};
        nanosleep(&t, NULL);
    }
    return real(node, service, hints, res);
}
