// A file's blocks read ahead by helper threads, each block with the places
// where the line stop scan stops in it, and handed to one reader in file
// order. Every helper copies and scans its own share of the blocks, so the
// copying out of the host and the scan, the bulk of the work on a long log,
// run on several processors at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "host/files/line_scan.h"
#include "host/platform.h"
#include "host/sync/thread_sync.h"

namespace cartrix::host {

// Beside a stop the read-ahead lists, where its line starts and where the
// line's first CR, LF, NUL or end-of-file mark stands, as far as the bytes
// between the stop before (or the block's start) and this one tell: start is
// the place behind the last CR there (and behind the LF right after it), and
// lineByte is FindLineByte's answer from start over the block. kNoStart when
// no CR stands there.
struct StopLine {
  static constexpr std::uint32_t kNoStart = UINT32_MAX;
  std::uint32_t start;
  std::uint32_t lineByte;
};

class ReadAhead {
 public:
  // A block as ReadAt gave it. The stops are the answers of FindLineStop with
  // the needle over [0, fill): the first from 0, every next one from one place
  // behind the one before. They are listed up to listedTo (fill when all are),
  // each with its StopLine; the scan goes on from there when the list is used
  // up.
  struct Block {
    const char* bytes = nullptr;
    std::size_t fill = 0;
    HostError error = HostError::kNone;  // the read was refused; no bytes
    const std::uint32_t* stops = nullptr;
    const StopLine* lines = nullptr;
    std::size_t stopCount = 0;
    std::size_t listedTo = 0;
  };

  // Starts helpers that read blocks of blockSize bytes from offset on, and the
  // reader may go on from the file's block at offset. Nothing when the memory
  // or the threads for it cannot be had: the caller then reads by itself. The
  // host must allow ReadAt of the handle on any thread; the needle must
  // outlive the read-ahead.
  static std::unique_ptr<ReadAhead> Start(Platform& platform, FileHandle handle,
                                          std::uint64_t offset, std::size_t blockSize,
                                          const Needle& needle, std::size_t helpers);
  // The helpers the processor count suggests beside the run's main thread,
  // which reads the lines that stop the scan and works on them.
  static std::size_t SuggestedHelpers();

  // Stops the helpers and waits for them.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Gives the block before back (its bytes and stops are not to be used any
  // more) and waits for the next block in file order, at most for patience:
  // nothing when it has not come by then, and the caller asks again. After a
  // block shorter than blockSize or a refused one there is no next: Ended()
  // tells so.
  const Block* Next(std::chrono::milliseconds patience);
  // Whether the block Next gave last was the last one the read-ahead gives.
  bool Ended() const {
    return holding_ && slots_[(next_ - 1) % slots_.size()].block.fill < blockSize_;
  }
  // Whether the stops are listed for this needle.
  bool Lists(const Needle& needle) const { return &needle == &needle_; }

 private:
  struct Slot {
    std::unique_ptr<char[]> bytes;
    std::unique_ptr<std::uint32_t[]> stops;
    std::unique_ptr<StopLine[]> lines;
    Block block;
    std::uint64_t number = 0;  // the block the slot takes or holds next
    bool ready = false;        // it holds that block
  };

  ReadAhead(Platform& platform, FileHandle handle, std::uint64_t offset, std::size_t blockSize,
            const Needle& needle, std::size_t helpers);
  // Reads and scans the helper's share: the blocks whose number leaves this
  // remainder by the helper count, each into the slot of that number.
  void Help(std::size_t helper);
  void Scan(Slot& slot) const;

  Platform& platform_;
  const FileHandle handle_;
  const std::uint64_t offset_;
  const std::size_t blockSize_;
  const Needle& needle_;
  const std::size_t helperCount_;

  std::vector<Slot> slots_;
  std::uint64_t next_ = 0;  // the block Next gives next
  bool holding_ = false;    // the reader holds block next_ - 1

  // Who waits for what, so that only a wait that ends is woken: each helper
  // for the slot whose freeing lets its round start, and last the reader for
  // a block to be filled; kNone when not waiting.
  static constexpr std::uint64_t kNone = UINT64_MAX;
  ThreadLock lock_;
  ThreadSignal filled_;
  std::unique_ptr<ThreadSignal[]> freed_;  // one per helper
  std::vector<std::uint64_t> awaited_;
  bool stop_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace cartrix::host
