// What the program does with each zone file and with a maps folder.
#include "tool.h"

#include <filesystem>
#include <optional>

#include "game_map_run.h"
#include "index_page.h"
#include "mapfile/maps_folder.h"
#include "options.h"
#include "output_file.h"
#include "path_text.h"
#include "render_map.h"

namespace cartrix::svg {

using mapfile::ListMapFiles;

namespace fs = std::filesystem;

namespace {

// Reads each zone file twice: a survey first checks it and counts what it holds, then the drawing
// pass uses that survey to write the picture. A file that fails is reported on the error stream
// and the run goes on with the next, so one bad file does not stop the others. The failure is
// remembered in the status, which RunTool returns after either the folder or the operands are
// done. RunTool answers usage errors, help, version and game maps before a Run is made.
class Run {
 public:
  Run(const Options& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err) {}

  int Status() const { return status_; }

  void DrawZoneFiles() {
    for (const std::string& operand : options_.operands) {
      const fs::path input(operand);
      if (options_.output && *options_.output == "-") {
        DrawToStandardOutput(input, operand);
        continue;
      }
      fs::path target = options_.output ? fs::path(*options_.output) : input;
      if (!options_.output) target.replace_extension(".svg");
      std::error_code error;
      // Comparing the paths catches an input that already ends in .svg; equivalent catches the
      // same file under another spelling or through a link. When the target does not exist yet,
      // equivalent gives false through the error code and drawing goes ahead.
      if (target == input || fs::equivalent(target, input, error)) {
        Fail(operand, "would be replaced by its own picture: name the picture with -o");
        continue;
      }
      MapSurvey survey;
      if (Survey(input, operand, survey)) Draw(input, operand, target, PathBytes(target), survey);
    }
  }

  void DrawFolder() {
    // Relies on at least one operand being present; only the first is used.
    const fs::path folder(options_.operands.front());
    const auto files = ListMapFiles(folder);
    if (!files) {
      Fail(options_.operands.front(), "is no folder that can be read");
      return;
    }
    std::vector<IndexEntry> entries;
    for (const fs::path& input : *files) {
      const std::string shown = Shown(folder, input);
      // Files without a record are no maps: they go by without a word.
      MapSurvey survey;
      if (!Survey(input, shown, survey, true)) continue;
      fs::path target = input;
      target.replace_extension(".svg");
      std::error_code error;
      // Draw comes first, so a picture is always attempted. If it fails but a file of that name is
      // there, such as one that may not be replaced, the index still lists it, with the counts of
      // the present survey.
      if (Draw(input, shown, target, Shown(folder, target), survey) ||
          fs::is_regular_file(target, error)) {
        entries.push_back({PathBytes(input.stem()), PathBytes(target.filename()),
                           survey.segmentsDrawn, survey.labelsDrawn});
      }
    }
    const fs::path index = folder / "index.html";
    // The index is written even when no entry was gathered. Report's result can be dropped because
    // a failure has already set the status.
    Report(WriteFileSafely(index, options_.force,
                           [&](OutputSink& sink) {
                             WriteIndexPage(entries, sink);
                             return true;
                           }),
           Shown(folder, index));
  }

 private:
  // A file of the folder as messages name it.
  static std::string Shown(const fs::path& folder, const fs::path& file) {
    // For the folder "." messages say "Forest.txt" rather than "./Forest.txt".
    return folder == "." ? PathBytes(file.filename()) : PathBytes(file);
  }

  void Fail(const std::string& shown, const std::string& problem) {
    err_ << "cartrix-svg: " << shown << ": " << problem << "\n";
    // Nothing sets the status back, so a later success cannot hide an earlier failure.
    status_ = kStatusSomeFailed;
  }

  // The first reading, with its messages; false when no picture is to be
  // made, which is also the case for a file without records when mapsOnly.
  bool Survey(const fs::path& input, const std::string& shown, MapSurvey& survey,
              bool mapsOnly = false) {
    // The picture takes more than one reading: pipes and devices cannot give it.
    std::error_code error;
    // Follows links, so a link to a regular file passes and a dangling one is "not found".
    const fs::file_status status = fs::status(input, error);
    if (!fs::exists(status)) {
      Fail(shown, "not found");
      return false;
    }
    if (!fs::is_regular_file(status)) {
      Fail(shown, "is no regular file");
      return false;
    }
    if (!SurveyMap(input, options_.render, survey)) {
      Fail(shown, "cannot be read");
      return false;
    }
    // Must come before the check for skipped lines: otherwise an unrelated text file in the folder
    // would draw a warning, or a failure under --strict.
    if (mapsOnly && survey.records == 0) return false;
    if (survey.skippedLines == 0) return true;
    const std::string lines = DescribeSkippedLines(survey.skippedLines, survey.firstSkippedLine);
    // Under --strict one skipped line is enough to refuse the picture; without it the same line
    // only warns and the status stays as it was.
    if (options_.strict) {
      Fail(shown, lines + ": no picture made (--strict)");
      return false;
    }
    err_ << "cartrix-svg: " << shown << ": warning: " << lines << ", skipped\n";
    return true;
  }

  bool Draw(const fs::path& input, const std::string& shown, const fs::path& target,
            const std::string& targetShown, const MapSurvey& survey) {
    const std::string title = PathBytes(input.stem());
    // Tells a failed reading from a failed writing, since both end the same call. It is looked at
    // before the outcome, so the message names the input and not the target. If the callback never
    // runs it stays false and the outcome decides.
    bool readFailed = false;
    const WriteOutcome outcome = WriteFileSafely(target, options_.force, [&](OutputSink& sink) {
      readFailed = !WriteMapPicture(input, title, options_.render, survey, sink);
      return !readFailed;
    });
    if (readFailed) {
      Fail(shown, "cannot be read");
      return false;
    }
    return Report(outcome, targetShown);
  }

  void DrawToStandardOutput(const fs::path& input, const std::string& shown) {
    MapSurvey survey;
    if (!Survey(input, shown, survey)) return;
    OutputSink sink(out_);
    if (!WriteMapPicture(input, PathBytes(input.stem()), options_.render, survey, sink)) {
      Fail(shown, "cannot be read");
      return;
    }
    // Asked only after the whole picture went to the sink, so a failed output stream is blamed on
    // standard output and not on the zone file.
    if (!sink.Finish()) Fail("standard output", "cannot be written");
  }

  bool Report(WriteOutcome outcome, const std::string& shown) {
    switch (outcome) {
      case WriteOutcome::kWritten:
        return true;
      case WriteOutcome::kNotOurs:
        Fail(shown,
             "not replaced: cartrix-svg did not write it, or it was changed since "
             "(--force replaces it)");
        return false;
      case WriteOutcome::kFailed:
        Fail(shown, "cannot be written");
        return false;
    }
    // Reached only by a value outside the three outcomes, which counts as not written.
    return false;
  }

  // Held by reference: the options and both streams must outlive the Run, as they do in RunTool.
  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  int status_ = kStatusDone;
};

}  // namespace

int RunTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const ParsedCommandLine parsed = ParseCommandLine(args);
  // A parse error wins over every option, help included, and returns before anything is drawn.
  if (!parsed.error.empty()) {
    err << "cartrix-svg: " << parsed.error << "\nTry 'cartrix-svg --help' for more information.\n";
    return kStatusUsage;
  }
  const Options& options = parsed.options;
  if (options.help) {
    out << kHelpText;
    out.flush();
    return kStatusDone;
  }
  if (options.version) {
    out << kProgramVersion << "\n";
    out.flush();
    return kStatusDone;
  }
  if (options.gameMap) return RunGameMaps(options, err);
  Run run(options, out, err);
  if (options.all) {
    run.DrawFolder();
  } else {
    run.DrawZoneFiles();
  }
  return run.Status();
}

}  // namespace cartrix::svg
