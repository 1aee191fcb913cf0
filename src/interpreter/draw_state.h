// The drawing state the chat commands set and the location reports follow:
// the mode, the colour, the chain's previous point and the current point.
#pragma once

#include "host/int16.h"

namespace cartrix::interpreter {

enum class DrawMode { kNone = 0, kOutline = 1, kPath = 2 };

// Coordinates named after their place in the location report; whole numbers
// once parsed. Records write them in the order first, third, second.
struct MapPoint {
  double first = 0;
  double second = 0;
  double third = 0;

  // A point with any coordinate equal to -1 stands for no point.
  bool IsNone() const { return first == -1 || second == -1 || third == -1; }
};

inline constexpr MapPoint kNoPoint{-1, -1, -1};

struct Colour {
  host::Int16 red;
  host::Int16 green;
  host::Int16 blue;
};

struct DrawState {
  DrawMode mode = DrawMode::kNone;
  Colour colour;
  MapPoint previous = kNoPoint;
  MapPoint current;
};

}  // namespace cartrix::interpreter
