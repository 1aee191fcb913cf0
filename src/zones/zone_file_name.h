// The name of a zone's file, "<name>.txt", made from a zone name that comes
// from the log: names that could leave the maps folder, open a device or hold
// control bytes are refused, and long names are given a form that every file
// system can hold.
#pragma once

#include <string>
#include <string_view>

namespace cartrix::zones {

// "<zone>.txt" for a zone of 8 characters or fewer (the file services shape
// it); for a longer zone, the zone with each of : < > " | ? * made "_" and its
// trailing blanks and periods left out, then ".txt". Fails with 64 "Bad file
// name" for a zone holding "/", "\", a byte below 20h or 7Fh, a zone whose
// second character is ":", a device name of Windows, and a long zone whose
// file name would be empty.
std::string ZoneFileName(std::string_view zone);

}  // namespace cartrix::zones
