// Whether this test program is built with AddressSanitizer: g++ and clang
// say so in different ways. Its allocator keeps freed memory back and it
// reserves a large address space, so heap and memory-limit figures mean
// nothing there (its leak check covers what they would find).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DOOR_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOOR_TEST_UNDER_ASAN 1
#endif
#endif
