// What the vector row paths share: whether this is an x86 build at all, and
// the attributes their functions carry. Each vector function is compiled for
// its own instruction set through a target attribute, so that the rest of
// the module keeps the build's baseline and runs on any processor.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#define DRAVELLO_X86_ROWS 1
#endif

#if defined(__i386__)
// A 32-bit Windows host may call with the stack aligned to 4 bytes only; the
// entry points of the vector paths align it again before they spill vectors.
#define DRAVELLO_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define DRAVELLO_ALIGN_STACK
#endif

#define DRAVELLO_SSE2 __attribute__((target("sse2")))
#define DRAVELLO_AVX2 __attribute__((target("avx2")))
