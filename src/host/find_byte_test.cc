#include "host/find_byte.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>

namespace cartrix::host {
namespace {

// Over generated runs of bytes, at every start and length within them, the
// search finds what a plain loop finds: the wanted byte in any place of a
// word and across words, as the first of several, beside bytes that differ
// from it by one bit or are its neighbours (a borrow's ground), with the top
// bit set, or nowhere.
TEST(FindByteTest, FindsTheFirstEqualByteAsAPlainLoopDoes) {
  std::mt19937 random(7);
  const char wanted[] = {']', '\0', '\x80', '\xff', '\x01'};
  for (const char value : wanted) {
    const unsigned char v = static_cast<unsigned char>(value);
    const char others[] = {static_cast<char>(v ^ 1),   static_cast<char>(v + 1),
                           static_cast<char>(v - 1),   static_cast<char>(v ^ 0x80),
                           static_cast<char>(v ^ 0x7f), 'x'};
    for (int round = 0; round < 200; ++round) {
      std::string bytes(1 + random() % 40, 'x');
      // From none to about half of the bytes.
      const unsigned density = random() % 32;
      for (char& byte : bytes) {
        const unsigned pick = random() % 64;
        byte = pick < density ? value : others[pick % std::size(others)];
      }
      for (std::size_t from = 0; from <= bytes.size(); ++from) {
        for (std::size_t count = 0; from + count <= bytes.size(); ++count) {
          const char* expected = nullptr;
          for (std::size_t at = from; at < from + count; ++at) {
            if (bytes[at] == value) {
              expected = bytes.data() + at;
              break;
            }
          }
          ASSERT_EQ(FindByte(bytes.data() + from, count, value), expected)
              << "value " << static_cast<int>(v) << ", from " << from << ", count " << count
              << " of " << testing::PrintToString(bytes);
        }
      }
    }
  }
}

}  // namespace
}  // namespace cartrix::host
