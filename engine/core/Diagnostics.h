#pragma once
// Narrow switches for compiler warnings that are known to be wrong.
//
// GCC 12 reports -Wrestrict inside <string> when a text literal is prepended to a
// temporary string ("(" + Fixed(x)): after inlining it sees a memcpy whose ranges it
// cannot prove apart, although they never overlap (a known false positive of that
// release). Put the two macros around the expressions that trigger it, not around
// whole files, so that a real overlap elsewhere is still reported.
#if defined(__GNUC__) && !defined(__clang__)
#define ENGINE_STRING_CONCAT_WARNINGS_OFF \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define ENGINE_STRING_CONCAT_WARNINGS_ON _Pragma("GCC diagnostic pop")
#else
#define ENGINE_STRING_CONCAT_WARNINGS_OFF
#define ENGINE_STRING_CONCAT_WARNINGS_ON
#endif
