// The routes of the server and the JSON of its answers.
#include "site.h"

#include <charconv>
#include <memory>

#include "live_status.h"
#include "mapfile/maps_folder.h"
#include "mapfile/markup_escape.h"
#include "maps_catalog.h"
#include "page_files.h"
#include "record_json.h"
#include "shared_file.h"
#include "thumbnail.h"

namespace cartrix::view {

namespace fs = std::filesystem;

namespace {

// Answers requests by their path, with pages, JSON or a picture. MakeSite wraps one Site in the
// handler, and Handle passes each request to the method for its path. Short answers are built
// whole and go out with Send, while records are streamed between BeginStream and EndStream as they
// are read. Both a map and the staging file go through StreamRecords, which plans the reading from
// the position in the query and writes its JSON. A reader whose position still holds thus gets
// just the newer records.
constexpr std::string_view kJson = "application/json";
constexpr std::size_t kLargestStatus = 1 << 20;

void NotFound(Responder& responder) { responder.Send(404, "text/plain", "Not found\n"); }

std::string Query(const Request& request, const std::string& name) {
  const auto it = request.query.find(name);
  // A missing parameter reads as empty, so a request without an identity counts as a reader that
  // has nothing yet.
  return it == request.query.end() ? std::string() : it->second;
}

// The reader's position a request tells: identity, end and head.
ReadPosition KnownPosition(const Request& request) {
  ReadPosition known;
  known.identity = Query(request, "identity");
  known.head = Query(request, "head");
  const std::string end = Query(request, "end");
  std::uint64_t value = 0;
  const auto [stop, error] = std::from_chars(end.data(), end.data() + end.size(), value);
  // An end that is missing, too large or followed by other characters, such as "12x", makes the
  // whole position void. Clearing the identity is enough, as PlanReading then restarts.
  if (error != std::errc() || stop != end.data() + end.size()) known.identity.clear();
  known.end = value;
  return known;
}

// The name of a file as the pages name it in URLs.
std::string Key(std::string_view nameBytes) {
  std::string key;
  mapfile::AppendUrlEscaped(key, nameBytes);
  return key;
}

std::string ZoneOf(std::string_view nameBytes) {
  // The name must have at least four bytes, or the length wraps around. "ZONE.TXT" gives "ZONE".
  return std::string(nameBytes.substr(0, nameBytes.size() - 4));  // without ".txt"
}

// The text of a small file, read whole; false when it cannot be.
bool ReadSmallFile(const fs::path& path, std::string& text) {
  const auto file = SharedFile::Open(path);
  if (!file || file->Size() > kLargestStatus) return false;
  text.resize(static_cast<std::size_t>(file->Size()));
  std::size_t got = 0;
  while (got < text.size()) {
    const long long read = file->ReadAt(got, text.data() + got, text.size() - got);
    // The text was sized beforehand, so a file that shrinks meanwhile ends here as a failure
    // instead of leaving zero bytes at the end.
    if (read <= 0) return false;
    got += static_cast<std::size_t>(read);
  }
  return true;
}

class Site {
 public:
  explicit Site(fs::path folder) : folder_(std::move(folder)) {}

  void Handle(const Request& request, Responder& responder) {
    const std::string& path = request.path;
    if (path == "/") return ServePage("index.html", responder);
    if (path == "/map" || path == "/live") return ServePage("map.html", responder);
    if (path == "/api/maps") return ServeMapList(responder);
    if (path == "/api/map") return ServeMap(request, responder);
    if (path == "/api/thumbnail") return ServeThumbnail(request, responder);
    if (path == "/api/live") return ServeLive(request, responder);
    // Other page files have one path part, such as "/name.js". Names ending in .html are refused
    // here, so the pages are reached through their routes above.
    if (path.size() > 1 && path.find('/', 1) == std::string::npos &&
        !path.ends_with(".html")) {
      return ServePage(path.substr(1), responder);
    }
    NotFound(responder);
  }

 private:
  void ServePage(const std::string& name, Responder& responder) {
    const auto file = FindPageFile(name);
    if (!file) return NotFound(responder);
    responder.Send(200, file->contentType, file->bytes);
  }

  void ServeMapList(Responder& responder) {
    const auto files = ListMapFiles(folder_);
    // A folder that cannot be read is an error; one without maps gives an empty list with status
    // 200.
    if (!files) return responder.Send(500, "text/plain", "The folder cannot be read\n");
    std::string out = "{\"maps\":[";
    bool first = true;
    for (const CatalogEntry& entry : *files) {
      MapCounts::Counts counts;
      // An entry that cannot be looked at is left out and the list goes on. The comma is written
      // after this check, so a skipped entry leaves none behind.
      if (!counts_.Look(entry, counts)) continue;
      if (!first) out += ',';
      first = false;
      out += "{\"key\":";
      AppendJsonString(out, Key(entry.nameBytes));
      out += ",\"zone\":";
      AppendJsonString(out, ZoneOf(entry.nameBytes));
      out += ",\"segments\":" + std::to_string(counts.segments) +
             ",\"labels\":" + std::to_string(counts.labels) +
             ",\"size\":" + std::to_string(counts.size) + ",\"identity\":";
      AppendJsonString(out, counts.identity);
      out += '}';
    }
    out += "]}";
    responder.Send(200, kJson, out);
  }

  std::unique_ptr<SharedFile> OpenMap(const Request& request) {
    const auto path = FindMapFile(folder_, Query(request, "file"));
    return path ? SharedFile::Open(*path) : nullptr;
  }

  // Streams the records of file's first limit bytes for the reader known.
  static void StreamRecords(const SharedFile& file, std::uint64_t limit, const ReadPosition& known,
                            std::string& out, Responder& responder, bool& failed) {
    ReadPlan plan;
    // When planning fails, nothing is written. When writing fails, earlier pieces may already be
    // sent, so the caller is told through failed and must not complete the JSON.
    if (!PlanReading(file, limit, known, plan) ||
        !WriteRecordsJson(file, plan, out, [&] { responder.Write(out); })) {
      failed = true;
    }
  }

  void ServeMap(const Request& request, Responder& responder) {
    const auto file = OpenMap(request);
    if (!file) return NotFound(responder);
    responder.BeginStream(kJson);
    std::string out;
    bool failed = false;
    // The limit is the size at this moment; what is appended during the streaming waits for the
    // next request.
    StreamRecords(*file, file->Size(), KnownPosition(request), out, responder, failed);
    // A file that fails part way ends the stream early: the page's JSON
    // reading then fails and it asks again.
    if (!failed) responder.Write(out);
    responder.EndStream();
  }

  void ServeThumbnail(const Request& request, Responder& responder) {
    const auto file = OpenMap(request);
    if (!file) return NotFound(responder);
    std::string bmp;
    if (!MakeThumbnail(*file, bmp)) return responder.Send(500, "text/plain", "Cannot be read\n");
    responder.Send(200, "image/bmp", bmp);
  }

  void ServeLive(const Request& request, Responder& responder) {
    LiveStatus status;
    std::string text;
    const auto statusPath = FindFileIgnoringCase(folder_, kLiveStatusName);
    // The checks run in order and stop at the first failure. A status that is absent, too large or
    // unparsable is a normal answer, not an error: the page learns that nothing is live.
    if (!statusPath || !ReadSmallFile(*statusPath, text) || !ParseLiveStatus(text, status)) {
      return responder.Send(200, kJson, "{\"live\":false}");
    }
    std::string out = "{\"live\":true,";
    AppendLiveStatusFields(out, status);
    out += ",\"zoneFileKey\":";
    const auto zonePath = status.zoneFile.empty()
                              ? std::nullopt
                              : FindFileIgnoringCase(folder_, status.zoneFile);
    // The key is made from the name found in the folder, not from the spelling in the status, so
    // it equals the key in the map list. A name that is not a map file's gives null.
    if (zonePath && mapfile::HasMapFileName(zonePath->filename())) {
      const std::u8string name = zonePath->filename().u8string();
      AppendJsonString(out, Key(std::string(name.begin(), name.end())));
    } else {
      out += "null";
    }
    // Only the staging file cartrix keeps, whatever the status names.
    const auto stagingPath = FindFileIgnoringCase(folder_, kStagingName);
    const auto staging = stagingPath ? SharedFile::Open(*stagingPath) : nullptr;
    out += ",\"staging\":";
    // Without a staging file the answer is complete and short, so it goes out whole instead of as
    // a stream.
    if (!staging) {
      out += "null}";
      return responder.Send(200, kJson, out);
    }
    responder.BeginStream(kJson);
    bool failed = false;
    // out already holds the start of the object, and the records follow as the value of "staging".
    // The limit comes from the status, so bytes past stagingBytes are not reported; PlanReading
    // lowers it if the file is shorter.
    StreamRecords(*staging, status.stagingBytes, KnownPosition(request), out, responder, failed);
    if (!failed) {
      // This closes the outer object. After a failure it is left out, so the cut answer cannot
      // pass for valid JSON.
      out += '}';
      responder.Write(out);
    }
    responder.EndStream();
  }

  fs::path folder_;
  MapCounts counts_;
};

}  // namespace

Handler MakeSite(const fs::path& folder) {
  // The handler holds the Site by shared pointer, so its copies use the same counts_ and the Site
  // lives as long as the last of them.
  auto site = std::make_shared<Site>(folder);
  return [site](const Request& request, Responder& responder) { site->Handle(request, responder); };
}

}  // namespace cartrix::view
