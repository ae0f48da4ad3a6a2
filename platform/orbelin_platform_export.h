/*
 * Exports marked symbols under hidden visibility; expands to nothing on Windows.
 */
#pragma once

#if defined(_WIN32)
#define ORBELIN_PLATFORM_EXPORT
#else
#define ORBELIN_PLATFORM_EXPORT __attribute__((visibility("default")))
#endif
