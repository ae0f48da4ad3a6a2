#include <cstdio>

int main(int, char **)
{
    std::puts("Orbelin is built. Its window comes in a later version: "
              "this build holds the icon catalogue and nothing to show yet.");
    return 0;
}
