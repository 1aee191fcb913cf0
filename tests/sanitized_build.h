// Whether these tests are built with AddressSanitizer or
// UndefinedBehaviorSanitizer, under which every run of the binary takes
// several times as long, so that the tests that run it many times run it
// fewer times.
#pragma once

namespace cartrix::tests {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace cartrix::tests
