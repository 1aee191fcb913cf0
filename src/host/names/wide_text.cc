// Conversions between byte names and UTF-16 names.
#include "host/names/wide_text.h"

#include <array>
#include <cstdint>

namespace cartrix::host {
namespace {

// Windows-1252 from 80h to 9Fh; the five bytes that code page leaves
// undefined keep their own value, as Windows maps them.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The code point of the UTF-8 sequence at bytes[at], its length in *length;
// -1 when no valid sequence starts there.
std::int32_t DecodeAt(std::string_view bytes, std::size_t at, std::size_t* length) {
  // Plain char may be signed, so bytes from 80h up are made unsigned before they are compared.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    *length = 1;
    return lead;
  }
  std::size_t count;
  std::int32_t point;
  std::int32_t least;
  // C0h and C1h could only start overlong forms, and F5h and above only points past 10FFFFh, so no
  // branch takes them. least is the smallest point that needs count bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 2, point = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3, point = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4, point = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  if (at + count > bytes.size()) return -1;
  for (std::size_t i = 1; i < count; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return -1;
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  // Catches what the lead byte can't show: E0 80 AF decodes to 2Fh, below 800h, and F4 90 80 80 to
  // 110000h. Surrogates pass, so ED A0 80 gives D800h.
  if (point < least || point > 0x10FFFF) return -1;
  *length = count;
  return point;
}

void AppendUtf16(std::u16string& wide, std::int32_t point) {
  if (point < 0x10000) {
    wide += static_cast<char16_t>(point);
  } else {
    // For U+1F5FA, F5FAh is left: its upper ten bits, 3Dh, give D83Dh and its lower ten, 1FAh,
    // give DDFAh.
    point -= 0x10000;
    wide += static_cast<char16_t>(0xD800 + (point >> 10));
    wide += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
  }
}

void AppendUtf8(std::string& bytes, std::uint32_t point) {
  if (point < 0x80) {
    bytes += static_cast<char>(point);
  } else if (point < 0x800) {
    bytes += static_cast<char>(0xC0 | (point >> 6));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    bytes += static_cast<char>(0xE0 | (point >> 12));
    bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (point >> 18));
    bytes += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  }
}

char16_t Windows1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
  std::size_t length = 0;
  // DecodeAt sets length only on success, which is enough here because a failure returns before
  // the step.
  for (std::size_t at = 0; at < bytes.size(); at += length) {
    if (DecodeAt(bytes, at, &length) < 0) return false;
  }
  return true;
}

std::u16string WideFromBytes(std::string_view bytes) {
  std::u16string wide;
  wide.reserve(bytes.size());
  // Decided for the name as a whole: one invalid byte makes all of it Windows-1252, even the parts
  // that would be valid UTF-8 alone.
  if (IsUtf8(bytes)) {
    std::size_t length = 0;
    for (std::size_t at = 0; at < bytes.size(); at += length) {
      AppendUtf16(wide, DecodeAt(bytes, at, &length));
    }
    return wide;
  }
  for (const char c : bytes) wide += Windows1252(static_cast<unsigned char>(c));
  return wide;
}

std::u16string WidePathFromBytes(std::string_view path) {
  std::u16string wide;
  wide.reserve(path.size());
  std::size_t at = 0;
  for (;;) {
    // Cutting at this byte can't split a UTF-8 sequence, whose bytes are all 80h or above. "/"
    // does not separate here.
    const std::size_t end = path.find('\\', at);
    wide += WideFromBytes(path.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return wide;
    wide += u'\\';
    at = end + 1;
  }
}

std::string BytesFromWide(std::u16string_view wide) {
  std::string bytes;
  bytes.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::uint32_t point = wide[i];
    // Only a high surrogate directly followed by a low one is joined; any other surrogate goes on
    // alone as its own point.
    if (point >= 0xD800 && point < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] < 0xE000) {
      point = 0x10000 + ((point - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(bytes, point);
  }
  return bytes;
}

std::string Utf8FromBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t length = 0;
  for (std::size_t at = 0; at < bytes.size(); at += length) {
    const std::int32_t point = DecodeAt(bytes, at, &length);
    // On failure length still holds an old value, and for a surrogate it is 3. Setting it to 1
    // reads a single byte and tries again at the next, so ED A0 80 comes out as three characters.
    if (point < 0 || (point >= 0xD800 && point < 0xE000)) {
      length = 1;
      AppendUtf8(text, Windows1252(static_cast<unsigned char>(bytes[at])));
    } else {
      text.append(bytes.substr(at, length));
    }
  }
  return text;
}

}  // namespace cartrix::host
