#pragma once

// Symbols the App library and the platform library show to their users.
#if defined(_WIN32)
#define ORBELIN_EXPORT
#else
#define ORBELIN_EXPORT __attribute__((visibility("default")))
#endif
