// Map records as the compact JSON the pages read: the segments as one flat
// array of numbers, nine to a segment (x, z and height of both ends, then red,
// green and blue), the labels as one array of [x, z, height, red, green, blue,
// size, "text"], the text as UTF-8 (valid UTF-8 kept, other bytes read as
// Windows-1252).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "mapfile/map_record.h"
#include "record_reader.h"
#include "shared_file.h"

namespace cartrix::view {

// Appends text as a JSON string: bytes made UTF-8 as labels are, then quotes,
// backslashes and control characters escaped, and "<", ">" and "&" written as
// \u escapes so that no text reads as markup anywhere.
void AppendJsonString(std::string& out, std::string_view bytes);

// Appends the record's fields to an array of its kind, with the comma before
// them when first is false.
void AppendSegmentJson(std::string& out, const mapfile::MapRecord& record, bool first);
void AppendLabelJson(std::string& out, const mapfile::MapRecord& record, bool first);

// Streams the JSON object of one planned reading of file:
//   {"identity":..,"end":..,"head":..,"restart":..,
//    "segments":[..],"labels":[..],"unended":{"segments":[..],"labels":[..]}}
// where "unended" holds what an unended last line holds (it may still change).
// Text is appended to out; flush is called whenever out has grown large and
// should be sent on. False when the file could not be read part way.
bool WriteRecordsJson(const SharedFile& file, const ReadPlan& plan, std::string& out,
                      const std::function<void()>& flush);

}  // namespace cartrix::view
