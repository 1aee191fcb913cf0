// The elements of a map picture: the document around the drawing, the
// polylines of the segments and the labels, written as they stream by.
#pragma once

#include <string>
#include <string_view>

#include "mapfile/map_record.h"
#include "mapfile/picture_frame.h"
#include "output_file.h"
#include "polyline_joiner.h"

namespace cartrix::svg {

using mapfile::Colour;
using mapfile::PictureFrame;

// Appends a colour as "#rrggbb".
void AppendColour(std::string& out, const Colour& colour);
// Appends label or name bytes as escaped UTF-8 text.
void AppendText(std::string& out, std::string_view bytes);

// The colour behind the drawing.
inline constexpr Colour kBackground = {0xe8, 0xe4, 0xd8};

class SvgPicture : public PolylineSink {
 public:
  SvgPicture(OutputSink& sink, const PictureFrame& frame) : sink_(sink), frame_(frame) {}

  // The document's head: generator comment, size, view box, the title (the
  // zone's name, as bytes of the file name) and the background.
  void Begin(std::string_view titleBytes);
  void BeginSegments();
  void BeginPolyline(const Colour& colour, double across, double down) override;
  void AddPoint(double across, double down) override;
  void EndPolyline() override;
  void EndSegments();
  void BeginLabels();
  // A label at a point in picture units: a dot and the text beside it, on
  // the side of the dot that faces the middle of the picture; an empty label
  // is the dot alone.
  void AddLabel(double across, double down, const Colour& colour, int size,
                std::string_view labelBytes);
  void EndLabels();
  void End();

 private:
  void AppendPoint(double across, double down);

  OutputSink& sink_;
  const PictureFrame frame_;
  int pointsOnLine_ = 0;
};

// The small picture of a file without records: the title and a line saying
// the map is empty.
void WriteEmptyPicture(OutputSink& sink, std::string_view titleBytes);

}  // namespace cartrix::svg
