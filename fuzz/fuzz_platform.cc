// The fuzz target's host: its start and the key wait it never expects.
#include "fuzz_platform.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace cartrix::fuzz {
namespace {

const char* const kNoEnvironment[] = {nullptr};

}  // namespace

FuzzPlatform::FuzzPlatform(const std::string& logName, bool repeatable, std::string& out)
    : real_(2, std::array<const char*, 2>{"cartrix", logName.c_str()}.data(), kNoEnvironment,
            repeatable ? host::ListingReuse::kNever : host::ListingReuse::kOnceTrusted),
      repeatable_(repeatable),
      out_(out) {}

void FuzzPlatform::WaitForKey() {
  std::fputs("the run waited for a key, though no stream is a terminal\n", stderr);
  std::abort();
}

}  // namespace cartrix::fuzz
