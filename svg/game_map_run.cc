// What --eq2 and --pack do with their files, and what they say.
#include "game_map_run.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dds_file.h"
#include "game_map_level.h"
#include "label_font.h"
#include "map_style_xml.h"
#include "mapfile/text_encoding.h"
#include "output_file.h"
#include "path_text.h"
#include "png_file.h"
#include "tool.h"

namespace cartrix::svg {

using mapfile::AppendAsUtf8;

namespace fs = std::filesystem;

namespace {

// Makes a zone's game map files, or packs one edited PNG back into its DDS. DrawZone checks the
// input, folder, font, survey, frames and existing targets before it writes anything; then it
// writes each level's SVG, PNG and DDS, and last the map styles with the hash of each DDS. Pack
// reads those styles for the size that the PNG must have, and records the new hash in them. Both
// stop at the first step that fails, and Fail sets the status that RunGameMaps returns.
std::optional<std::string> ReadFile(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) return std::nullopt;
  return bytes;
}

std::string StylesFileName(const GameMapOptions& options) {
  return options.name + "_mapstyles.xml";
}

// The level counts from 0 here, while the display names count from 1.
std::string ImageName(const GameMapOptions& options, int level, const char* extension) {
  return "map_" + options.name + "_" + std::to_string(level) + extension;
}

class GameMapRun {
 public:
  // Keeps references to the options and the stream, so both must outlive the run. The game map
  // options must be set, as they are dereferenced here.
  GameMapRun(const Options& options, std::ostream& err)
      : options_(options), map_(*options.gameMap), err_(err) {
    if (map_.outputDir) folder_ = fs::path(*map_.outputDir);
  }

  int Status() const { return status_; }

  void DrawZone() {
    const std::string& operand = options_.operands.front();
    const fs::path input(operand);
    if (!CheckInput(input, operand) || !CheckFolder()) return;
    const bool labels = options_.render.labels;
    std::optional<LabelFont> font;
    if (!LoadFont(labels, font)) return;

    ZoneSurvey survey;
    if (!SurveyZone(input, map_, labels, survey)) {
      Fail(operand, "cannot be read");
      return;
    }
    if (survey.records == 0) {
      Fail(operand, "holds no map records: no game map made");
      return;
    }
    if (survey.skippedLines > 0) {
      const std::string lines = DescribeSkippedLines(survey.skippedLines, survey.firstSkippedLine);
      // Skipped lines end a strict run before any file is touched; otherwise they are only a
      // warning and leave the status alone.
      if (options_.strict) {
        Fail(operand, lines + ": no game map made (--strict)");
        return;
      }
      err_ << "cartrix-svg: " << operand << ": warning: " << lines << ", skipped\n";
    }

    // Every level's frame, before anything is written.
    Bounds whole;
    // The extent of all levels together, which frames those that hold nothing. An empty level's
    // bounds have no point to add.
    for (const LevelSurvey& level : survey.levels) {
      if (level.bounds.empty) continue;
      whole.Add(level.bounds.minAcross, level.bounds.minDown);
      whole.Add(level.bounds.maxAcross, level.bounds.maxDown);
    }
    // There are records, and each segment adds to some level's bounds, so only labels that were
    // left out can lead here.
    if (whole.empty) {
      Fail(operand, "holds only labels, and --no-labels leaves them out: no game map made");
      return;
    }
    const int count = LevelCount(map_);
    std::vector<GameMapFrame> frames;
    for (int level = 0; level < count; ++level) {
      const LevelSurvey& levelSurvey = survey.levels[static_cast<std::size_t>(level)];
      if (levelSurvey.segments == 0 && levelSurvey.labels == 0) {
        err_ << "cartrix-svg: " << operand << ": warning: level " << level
             << " holds nothing: its images are empty, in the frame of the whole zone\n";
      }
      // All frames are fitted before the first file is written, so a level too large for one
      // leaves no half-made set behind.
      const auto frame = FitGameMapFrame(levelSurvey.bounds.empty ? whole : levelSurvey.bounds,
                                         map_.width, map_.height);
      if (!frame) {
        Fail(operand, "spans more than a frame can hold: no game map made");
        return;
      }
      frames.push_back(*frame);
    }
    // A font named with --font that fails to load has already ended the run, so this is the case
    // where the search for a system font found none.
    if (labels && survey.labelTexts > 0 && !font) {
      err_ << "cartrix-svg: warning: no TrueType font found: the labels are left out of the "
              "images, the SVG pictures keep them (--font names a font)\n";
    }
    // The last check before writing: from here on files are replaced.
    if (!CheckTargets(count)) return;

    std::string title;
    AppendAsUtf8(title, PathBytes(input.stem()));
    RecordedFiles recorded;
    std::vector<MapStyleEntry> entries;
    for (int level = 0; level < count; ++level) {
      const GameMapFrame& frame = frames[static_cast<std::size_t>(level)];
      // A zone without height bounds has a single map, which needs no level number.
      const std::string display =
          map_.levels.empty() ? title : title + " Level " + std::to_string(level + 1);
      // The picture and the image in one reading; the picture is written
      // first, through its temporary file.
      RgbaImage image;
      // Tells a map file that could not be read from a picture that could not be written, as both
      // make the write fall short. It is tested first for that reason.
      bool readFailed = false;
      const WriteOutcome outcome =
          WriteFileSafely(Target(ImageName(map_, level, ".svg")), true, [&](OutputSink& sink) {
            readFailed =
                !DrawLevel(input, map_, level, survey.levels[static_cast<std::size_t>(level)],
                           frame, labels, font ? &*font : nullptr, display, sink, image);
            return !readFailed;
          });
      if (readFailed) {
        Fail(operand, "cannot be read");
        return;
      }
      if (outcome != WriteOutcome::kWritten) {
        Fail(Shown(ImageName(map_, level, ".svg")), "cannot be written");
        return;
      }
      const std::string dds = EncodeDds(image, map_.format);
      // The image covers the whole DDS canvas; the PNG is given the size of the frame's region.
      const std::string png = EncodePng(image, frame.width, frame.height, !map_.background);
      if (!Write(ImageName(map_, level, ".png"), png) ||
          !Write(ImageName(map_, level, ".dds"), dds)) {
        return;
      }
      // Hashes the bytes just written; IsRecordedDds later compares this with the hash of the file
      // on disk.
      recorded[ImageName(map_, level, ".dds")] = HashDigits(AddToHash(kHashStart, dds));
      MapStyleEntry entry;
      entry.name = map_.name + "_" + std::to_string(level);
      entry.displayName = display;
      entry.zoneRect = frame.text;
      // Level 0 is open upward, the lowest level downward.
      const int bounds = static_cast<int>(map_.levels.size());
      // The bounds ascend while the levels descend, so the index runs backwards. With -54,-30,
      // level 0 has the minimum -30, level 1 runs from -54 to -30, and level 2 has the maximum
      // -54.
      if (level < bounds)
        entry.heightMin = map_.levels[static_cast<std::size_t>(bounds - 1 - level)];
      if (level > 0) entry.heightMax = map_.levels[static_cast<std::size_t>(bounds - level)];
      entry.source = "images/maps/" + ImageName(map_, level, ".dds");
      entry.width = frame.width;
      entry.height = frame.height;
      entries.push_back(std::move(entry));
    }
    // Written after all the images, so that the styles record only DDS files that are in place.
    const WriteOutcome outcome =
        WriteFileSafely(Target(StylesFileName(map_)), true, [&](OutputSink& sink) {
          WriteMapStyles(sink, entries, recorded);
          return true;
        });
    if (outcome != WriteOutcome::kWritten) Fail(Shown(StylesFileName(map_)), "cannot be written");
  }

  void Pack() {
    const fs::path png(*map_.pack);
    const std::string pngShown = *map_.pack;
    // Without --output-dir the styles and the DDS are looked for beside the PNG.
    if (!map_.outputDir) folder_ = png.parent_path();
    if (!CheckInput(png, pngShown) || !CheckFolder()) return;
    // The entry is found by the PNG's own file name with its extension changed, so the PNG must
    // keep the name that DrawZone gave it.
    fs::path ddsName = png.filename();
    ddsName.replace_extension(".dds");
    const std::string dds = PathBytes(ddsName);
    const std::string styles = StylesFileName(map_);
    const auto xml = ReadFile(Target(styles));
    if (!xml) {
      Fail(Shown(styles), "cannot be read: --pack takes the frame of the PNG from it");
      return;
    }
    // The path must be spelled as DrawZone writes it into the entry's source.
    const auto region = FindSourceRegion(*xml, "images/maps/" + dds);
    if (!region) {
      Fail(Shown(styles), "holds no entry whose image is images/maps/" + dds);
      return;
    }
    const auto pngBytes = ReadFile(png);
    // A file that cannot be opened and one that does not decode both end in the same message.
    const auto picture = pngBytes ? DecodePng(*pngBytes) : std::nullopt;
    if (!picture) {
      Fail(pngShown, "is no PNG that can be read");
      return;
    }
    // The entry's zone rectangle belongs to an image of exactly this size; with another, locations
    // would land in the wrong place.
    if (picture->width != region->width || picture->height != region->height) {
      Fail(pngShown, "is " + std::to_string(picture->width) + " x " +
                         std::to_string(picture->height) + " pixels, and its frame in " + styles +
                         " is " + std::to_string(region->width) + " x " +
                         std::to_string(region->height) + ": no DDS made");
      return;
    }
    const bool stylesOurs = IsOwnUnchangedFile(Target(styles));
    std::error_code error;
    // An existing DDS is replaced only if its bytes still match the recorded hash, or with
    // --force.
    if (!options_.force && fs::exists(Target(dds), error) &&
        !IsRecordedDds(ReadRecordedFiles(*xml), dds)) {
      NotReplaced(dds);
      return;
    }
    // The format is the one this run's options give; the styles are not asked which one the old
    // DDS had.
    const std::string bytes = EncodeDds(Packed(*picture), map_.format);
    if (!Write(dds, bytes)) return;
    // Styles edited by hand do not stop the packing. They are left as they are, and only the new
    // hash goes unrecorded.
    if (!stylesOurs) {
      err_ << "cartrix-svg: " << Shown(styles)
           << ": warning: changed since cartrix-svg wrote it, so it does not record the new " << dds
           << " (a later run replaces that one only with --force)\n";
      return;
    }
    const std::string updated =
        WithRecordedFile(*xml, dds, HashDigits(AddToHash(kHashStart, bytes)));
    // Follows the DDS, so that the styles never record bytes that were not written.
    const WriteOutcome outcome = WriteFileSafely(Target(styles), true, [&](OutputSink& sink) {
      sink.text() += updated;
      return true;
    });
    if (outcome != WriteOutcome::kWritten) Fail(Shown(styles), "cannot be written");
  }

 private:
  fs::path Target(const std::string& name) const { return folder_ / name; }
  std::string Shown(const std::string& name) const {
    return folder_.empty() ? name : PathBytes(folder_ / name);
  }

  // Only reports and sets the status; the caller must return by itself. It may be called several
  // times in a run, as CheckTargets does.
  void Fail(const std::string& shown, const std::string& problem) {
    err_ << "cartrix-svg: " << shown << ": " << problem << "\n";
    status_ = kStatusSomeFailed;
  }

  void NotReplaced(const std::string& name) {
    Fail(Shown(name),
         "not replaced: cartrix-svg did not write it, or it was changed since (--force replaces "
         "it)");
  }

  // The status is taken with an error code, so a path that cannot be examined is reported as not
  // found and throws nothing.
  bool CheckInput(const fs::path& input, const std::string& shown) {
    std::error_code error;
    const fs::file_status status = fs::status(input, error);
    if (!fs::exists(status)) {
      Fail(shown, "not found");
      return false;
    }
    if (!fs::is_regular_file(status)) {
      Fail(shown, "is no regular file");
      return false;
    }
    return true;
  }

  bool CheckFolder() {
    // An empty folder stands for the current one. A named one must exist, as it is not created.
    if (folder_.empty()) return true;
    std::error_code error;
    if (fs::is_directory(folder_, error)) return true;
    Fail(PathBytes(folder_), "is no folder");
    return false;
  }

  // A font named with --font must load even when labels are off. A system font is looked for only
  // with labels, and finding none still gives true, leaving font empty for the caller to handle.
  bool LoadFont(bool labels, std::optional<LabelFont>& font) {
    if (map_.font) {
      font = LabelFont::Load(fs::path(*map_.font));
      if (!font) {
        Fail(*map_.font, "cannot be read as a TrueType font");
        return false;
      }
    } else if (labels) {
      font = LabelFont::FindSystemFont();
    }
    return true;
  }

  // True when the DDS name holds the bytes that recorded gives for it.
  bool IsRecordedDds(const RecordedFiles& recorded, const std::string& name) const {
    // A DDS without a recorded hash, or one that cannot be read, counts as not ours.
    const auto found = recorded.find(name);
    if (found == recorded.end()) return false;
    const auto bytes = ReadFile(Target(name));
    return bytes && found->second == HashDigits(AddToHash(kHashStart, *bytes));
  }

  // Every file the run would replace may be replaced: else none is written,
  // so that the images and their entries always go together.
  bool CheckTargets(int levels) {
    if (options_.force) return true;
    const std::string styles = StylesFileName(map_);
    std::error_code error;
    const bool stylesExist = fs::exists(Target(styles), error);
    const bool stylesOurs = stylesExist && IsOwnUnchangedFile(Target(styles));
    // A DDS is known by the hash its styles record, even where the styles
    // were edited since.
    const RecordedFiles recorded =
        ReadRecordedFiles(stylesExist ? ReadFile(Target(styles)).value_or("") : "");
    std::vector<std::string> refused;
    for (int level = 0; level < levels; ++level) {
      for (const char* extension : {".dds", ".png", ".svg"}) {
        const std::string name = ImageName(map_, level, extension);
        // A name that is not taken yet needs no permission.
        if (!fs::exists(Target(name), error)) continue;
        // Compared as a string_view, because == on the two character pointers would compare
        // addresses.
        const std::string_view kind(extension);
        bool ours = false;
        if (kind == ".svg") {
          ours = IsOwnUnchangedFile(Target(name));
        } else if (kind == ".png") {
          const auto bytes = ReadFile(Target(name));
          ours = bytes && IsOwnUnchangedPng(*bytes);
        } else {
          ours = IsRecordedDds(recorded, name);
        }
        if (!ours) refused.push_back(name);
      }
    }
    // Edited styles refuse the whole run, even when each image could be replaced.
    if (stylesExist && !stylesOurs) refused.push_back(styles);
    // Every refused file is named before the run gives up, so that the user sees them all at once.
    for (const std::string& name : refused) NotReplaced(name);
    if (!refused.empty()) {
      Fail(map_.name, "no file written, so that the images and their map styles stay together");
    }
    return refused.empty();
  }

  bool Write(const std::string& name, const std::string& bytes) {
    std::error_code error;
    const fs::path target = Target(name);
    // Empty bytes count as a failed encoding and must not replace a good file. A folder or other
    // special file under the name is left alone, and ReplaceFile is reached only when both tests
    // pass.
    if ((fs::exists(target, error) && !fs::is_regular_file(target, error)) || bytes.empty() ||
        !ReplaceFile(target, bytes)) {
      Fail(Shown(name), "cannot be written");
      return false;
    }
    return true;
  }

  // The touched-up picture on the DDS canvas: beyond it the background; in
  // DXT1, which keeps no transparency, over the background.
  RgbaImage Packed(const RgbaImage& picture) const {
    const CanvasSize size = DdsCanvasSize(map_.format, picture.width, picture.height);
    // Nothing is drawn on this canvas, so it supplies just the background around the picture.
    MapCanvas canvas(size.width, size.height, picture.width, picture.height, map_.background);
    RgbaImage image = canvas.Finish();
    // Without a background DXT1 still needs a colour to blend over, and takes the parchment tone.
    const Colour behind = map_.background.value_or(kParchment);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const unsigned char* from =
            &picture.pixels[4 * (static_cast<std::size_t>(y) * picture.width + x)];
        // The two rows differ in length: the picture's are picture.width pixels long, the canvas's
        // image.width, so each needs its own index.
        unsigned char* to = &image.pixels[4 * (static_cast<std::size_t>(y) * image.width + x)];
        if (map_.format != DdsFormat::kDxt1) {
          std::copy(from, from + 4, to);
          continue;
        }
        const unsigned alpha = from[3];
        const unsigned char base[3] = {behind.red, behind.green, behind.blue};
        for (int c = 0; c < 3; ++c) {
          // Adding 127 rounds to the nearest value. For 200 at alpha 128 over 216 the sum is 25600
          // + 27432 + 127 = 53159, which gives 208; without the 127 it would be 207.
          to[c] =
              static_cast<unsigned char>((from[c] * alpha + base[c] * (255 - alpha) + 127) / 255);
        }
        // The transparency is already blended into the colour, so the pixel becomes opaque.
        to[3] = 255;
      }
    }
    return image;
  }

  const Options& options_;
  const GameMapOptions& map_;
  std::ostream& err_;
  fs::path folder_;
  // Changed by Fail alone, so a run that only warned still counts as done.
  int status_ = kStatusDone;
};

}  // namespace

int RunGameMaps(const Options& options, std::ostream& err) {
  GameMapRun run(options, err);
  // With --pack set no zone is drawn, and the operands are not looked at.
  if (options.gameMap->pack) {
    run.Pack();
  } else {
    run.DrawZone();
  }
  return run.Status();
}

}  // namespace cartrix::svg
