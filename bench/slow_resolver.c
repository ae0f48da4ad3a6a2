/* Loaded into the program under measurement (LD_PRELOAD): every host name
 * lookup takes SLOW_RESOLVER_MS milliseconds longer, as with a slow name
 * server, so that a request is still resolving when the program quits. The
 * name server knows no name: nothing is asked of the system's resolver, so
 * nothing leaves the machine. Addresses given as numbers, and
 * "localhost", are looked up as usual. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int isLocal(const char *node)
{
    unsigned char address[sizeof(struct in6_addr)];
    return node == NULL || strcmp(node, "localhost") == 0 || inet_pton(AF_INET, node, address) == 1
        || inet_pton(AF_INET6, node, address) == 1;
}

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    static int (*real)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    if (!real)
        real = (int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **))dlsym(RTLD_NEXT, "getaddrinfo");
    if (isLocal(node))
        return real(node, service, hints, res);
    const char *ms = getenv("SLOW_RESOLVER_MS");
    if (ms) {
        const long delay = atol(ms);
        struct timespec t = {delay / 1000, (delay % 1000) * 1000000L};
        nanosleep(&t, NULL);
    }
    return EAI_NONAME;
}
