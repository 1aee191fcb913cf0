// The lines of a Read channel that may hold a needle, in order: the reading
// and skipping that a read loop does, done on a worker thread when the host
// lets the file be read from one, so that it overlaps the work on the lines
// that matter. The file is then also read ahead and scanned by helpers (see
// ReadAhead), so the worker skips lines by their lists.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/files/line_scan.h"
#include "host/host.h"

namespace cartrix::host {

class LineFeed {
 public:
  // Feeds the lines of the open Read channel; the channel is the feed's
  // alone until the feed goes.
  LineFeed(Host& host, int channel, const Needle& needle);
  // Stops the worker and waits for it.
  ~LineFeed();
  LineFeed(const LineFeed&) = delete;
  LineFeed& operator=(const LineFeed&) = delete;

  // Replaces line with the next line that skipping leaves to be read, as
  // ReadLine gives it; false at the end of input. What the reading raised is
  // raised here, after the lines before it. Checks for a break while it
  // waits.
  bool Next(std::string& line);

 private:
  // What the worker hands over at once: lines, and after the last of the
  // input the end or what reading raised.
  struct Batch {
    std::vector<std::string> lines;
    std::size_t count = 0;
    bool last = false;
    std::exception_ptr raised;
  };
  static constexpr std::size_t kBatches = 4;
  static constexpr std::size_t kRefill = 2;
  static constexpr std::size_t kBatchLines = 64;

  // One step of the read loop on the channel; false at the end of input.
  bool ReadNext(std::string& line);
  void Work();

  // What the reading looks at between blocks, so that a line that never ends
  // (a run of NULs) does not keep the run from its end: in line, the break;
  // on the worker, the reader's call to stop.
  struct Stopped {};
  class BreakWatch final : public TextFiles::BlockWatch {
   public:
    explicit BreakWatch(Host& host) : host_(host) {}
    void Look() override;

   private:
    Host& host_;
  };
  class StopWatch final : public TextFiles::BlockWatch {
   public:
    explicit StopWatch(const std::atomic<bool>& stopping) : stopping_(stopping) {}
    void Look() override;

   private:
    const std::atomic<bool>& stopping_;
  };

  Host& host_;
  const int channel_;
  const Needle& needle_;
  bool threaded_ = false;

  // The reader's place: the batch it takes lines from (when it holds one)
  // and the next line there.
  std::size_t head_ = 0;
  std::size_t taken_ = 0;
  bool holding_ = false;

  std::mutex mutex_;
  std::condition_variable filledOne_;
  std::condition_variable freedOne_;
  std::vector<Batch> batches_;
  std::size_t filled_ = 0;  // full batches from head_ on
  // Who waits, so that only a waiting side is woken.
  bool readerWaits_ = false;
  bool workerWaits_ = false;
  bool stop_ = false;
  std::atomic<bool> stopping_ = false;  // stop_, for the worker between lines and blocks
  BreakWatch breakWatch_{host_};
  StopWatch stopWatch_{stopping_};
  std::thread worker_;
};

}  // namespace cartrix::host
