// The last locations a followed log reported, for the live status: each
// point as records write it, with its line's time and the heading the line
// gives. A fixed ring, so that recording a location costs no allocation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "interpreter/draw_state.h"

namespace cartrix::follow {

// The number in a line's leading parentheses ("(1354411987)[Sun Dec ...");
// false when the line does not begin with one (1 to 18 digits).
bool LineTime(std::string_view line, std::uint64_t* time);

// H of "Your orientation is H, ..." as a JSON number text ("12.34", "-0.5";
// leading zeros of the whole part dropped); empty when the line has none or
// H is no plain decimal number of at most 20 characters.
struct Heading {
  char text[24] = {};
  std::size_t length = 0;

  std::string_view view() const { return {text, length}; }
};
Heading LineHeading(std::string_view line);

class LocationTrail {
 public:
  static constexpr std::size_t kLength = 64;

  struct Entry {
    interpreter::MapPoint point;
    bool hasTime = false;
    std::uint64_t time = 0;
    Heading heading;  // empty: none
  };

  // Adds the location that line reported, with the line's time and heading;
  // the oldest goes once the trail is full.
  void Record(std::string_view line, const interpreter::MapPoint& point);

  std::size_t size() const { return count_; }
  // The i-th location, oldest first.
  const Entry& operator[](std::size_t i) const { return entries_[(first_ + i) % kLength]; }

 private:
  std::array<Entry, kLength> entries_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace cartrix::follow
