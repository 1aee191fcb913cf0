// The drawing state the chat commands set and the location reports follow:
// the mode, the colour, the chain's previous point and the current point.
#pragma once

#include <optional>

#include "host/int16.h"

namespace cartrix::interpreter {

enum class DrawMode { kNone = 0, kOutline = 1, kPath = 2 };

// Coordinates named after their place in the location report; whole numbers
// once parsed. Records write them in the order first, third, second.
struct MapPoint {
  double first = 0;
  double second = 0;
  double third = 0;
};

struct Colour {
  host::Int16 red;
  host::Int16 green;
  host::Int16 blue;
};

struct DrawState {
  DrawMode mode = DrawMode::kNone;
  Colour colour;
  // The last point of the chain; empty at start, after END and after a zone
  // line. Any point, -1 in a coordinate included, chains like the others.
  std::optional<MapPoint> previous;
  MapPoint current;
};

}  // namespace cartrix::interpreter
