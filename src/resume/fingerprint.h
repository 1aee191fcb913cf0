// A short fingerprint of bytes (64-bit FNV-1a), by which a later run knows a
// log's head or a file's bytes again.
#pragma once

#include <cstdint>
#include <string_view>

namespace cartrix::resume {

std::uint64_t Fingerprint(std::string_view bytes);

}  // namespace cartrix::resume
