// Joins segments that go on from one another's end, in one colour, into
// polylines, as they stream by: only the run in progress is held.
#pragma once

#include "mapfile/map_record.h"

namespace cartrix::svg {

using mapfile::Colour;

// Receives the polylines, point by point.
class PolylineSink {
 public:
  virtual ~PolylineSink() = default;
  virtual void BeginPolyline(const Colour& colour, double across, double down) = 0;
  virtual void AddPoint(double across, double down) = 0;
  virtual void EndPolyline() = 0;
};

class PolylineJoiner {
 public:
  explicit PolylineJoiner(PolylineSink& sink) : sink_(sink) {}

  // A segment in picture units. It continues the run in progress when it has
  // the run's colour and begins exactly where the run ends; otherwise that
  // run ends and the segment begins a new one.
  void AddSegment(const Colour& colour, double fromAcross, double fromDown, double toAcross,
                  double toDown);
  // Ends the run in progress; a segment after it begins a new one.
  void Break();

 private:
  PolylineSink& sink_;
  bool open_ = false;
  Colour colour_;
  double lastAcross_ = 0;
  double lastDown_ = 0;
};

}  // namespace cartrix::svg
