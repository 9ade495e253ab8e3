#pragma once
// Which form the vectorised loops take: SSE2 blocks on x86-64 (every such
// processor has SSE2), plain byte loops with the same results elsewhere. A
// build with ZT_PORTABLE_LOOPS defined (cmake -DZT_PORTABLE_LOOPS=ON) takes
// the plain forms on x86-64 too, so that the tests reach them.
#if defined(__x86_64__) && !defined(ZT_PORTABLE_LOOPS)
#define ZT_SSE2 1
#else
#define ZT_SSE2 0
#endif
