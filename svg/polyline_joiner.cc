// The run joining of segments.
#include "polyline_joiner.h"

namespace cartrix::svg {

// Compares each segment's start with the stored end of the open run and, on a match, hands on just
// the new end point, so a shared corner reaches the sink once.
void PolylineJoiner::AddSegment(const Colour& colour, double fromAcross, double fromDown,
                                double toAcross, double toDown) {
  // The comparison is exact, without tolerance; open_ keeps stale values from matching after a
  // break.
  const bool continues =
      open_ && colour == colour_ && fromAcross == lastAcross_ && fromDown == lastDown_;
  if (!continues) {
    Break();
    sink_.BeginPolyline(colour, fromAcross, fromDown);
    open_ = true;
    colour_ = colour;
  }
  sink_.AddPoint(toAcross, toDown);
  lastAcross_ = toAcross;
  lastDown_ = toDown;
}

void PolylineJoiner::Break() {
  if (!open_) return;
  sink_.EndPolyline();
  open_ = false;
}

}  // namespace cartrix::svg
