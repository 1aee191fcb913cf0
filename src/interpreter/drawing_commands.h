// The player's drawing sentences: BEGIN (with OUTLINE or PATH and an optional
// COLOR r g b), END, and PLACE with a label.
#pragma once

#include <string>

#include "run/run_state.h"

namespace cartrix::interpreter {

// The first word of text; text keeps the rest. Both are trimmed of blanks, so
// a text that begins with a blank yields an empty word first.
std::string NextWord(std::string& text);

// A begin sentence sets the mode and the colour; the chain goes on.
void HandleBegin(run::RunState& run);
// An end sentence or a zone line stops the drawing and cuts the chain.
void HandleEndAndZoneReset(run::RunState& run);
// A place sentence, while drawing, writes a P record at the current point.
void HandlePlace(run::RunState& run);

}  // namespace cartrix::interpreter
