// The read-ahead's round of slots. Block n goes into slot n modulo the slot
// count, and the slot count is a multiple of the helper count, so a helper
// always fills the same slots: their bytes stay in its processor's cache
// instead of moving between processors at every block, and the reader only
// brings over the few lines it reads. A helper waits until the reader gives
// its slot back; the reader waits until the slot of the next block holds it.
#include "host/files/read_ahead.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

namespace cartrix::host {
namespace {

// Blocks each helper may have read ahead of the reader, and how many of them
// it reads in one round.
constexpr std::size_t kSlotsPerHelper = 4;
constexpr std::size_t kRoundBlocks = 2;
// Stops listed per block; a block with more (a run of NULs, say) has the rest
// found by the reader.
constexpr std::size_t kMostStops = 4096;
// At most this many helpers: two copy and scan a long log about as fast as
// the kernel can hand it out, and more only cost processor time.
constexpr std::size_t kMostHelpers = 2;

}  // namespace

std::size_t ReadAhead::SuggestedHelpers() {
  // The main thread has work of its own.
  const std::size_t processors = std::thread::hardware_concurrency();
  if (processors < 2) return 1;
  return std::clamp<std::size_t>(processors - 1, 1, kMostHelpers);
}

std::unique_ptr<ReadAhead> ReadAhead::Start(Platform& platform, FileHandle handle,
                                            std::uint64_t offset, std::size_t blockSize,
                                            const Needle& needle, std::size_t helpers) {
  std::unique_ptr<ReadAhead> ahead;
  try {
    ahead.reset(new ReadAhead(platform, handle, offset, blockSize, needle, helpers));
    for (std::size_t helper = 0; helper < ahead->helperCount_; ++helper) {
      ahead->helpers_.emplace_back([raw = ahead.get(), helper] { raw->Help(helper); });
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::system_error&) {
    // A thread could not be started; its share of the blocks would never come.
    return nullptr;
  }
  return ahead;
}

ReadAhead::ReadAhead(Platform& platform, FileHandle handle, std::uint64_t offset,
                     std::size_t blockSize, const Needle& needle, std::size_t helpers)
    : platform_(platform),
      handle_(handle),
      offset_(offset),
      blockSize_(blockSize),
      needle_(needle),
      helperCount_(std::max<std::size_t>(helpers, 1)) {
  slots_.resize(helperCount_ * kSlotsPerHelper);
  for (std::size_t index = 0; index < slots_.size(); ++index) {
    Slot& slot = slots_[index];
    slot.bytes = std::make_unique_for_overwrite<char[]>(blockSize_);
    slot.stops = std::make_unique_for_overwrite<std::uint32_t[]>(kMostStops);
    slot.lines = std::make_unique_for_overwrite<StopLine[]>(kMostStops);
    slot.number = index;
  }
  freed_ = std::make_unique<ThreadSignal[]>(helperCount_);
  awaited_.assign(helperCount_ + 1, kNone);
  helpers_.reserve(helperCount_);
}

ReadAhead::~ReadAhead() {
  {
    const HeldLock held(lock_);
    stop_ = true;
  }
  for (std::size_t helper = 0; helper < helperCount_; ++helper) freed_[helper].WakeOne();
  for (std::thread& helper : helpers_) helper.join();
}

void ReadAhead::Help(std::size_t helper) {
  for (std::uint64_t number = helper;;) {
    // A round: the next kRoundBlocks blocks of the share, once all their slots
    // are free, so that a helper that is ahead waits once a round rather than
    // once a block.
    const std::uint64_t last = number + helperCount_ * (kRoundBlocks - 1);
    {
      Slot& lastSlot = slots_[last % slots_.size()];
      const auto free = [&] { return stop_ || (lastSlot.number == last && !lastSlot.ready); };
      HeldLock held(lock_);
      if (!free()) {
        awaited_[helper] = last;
        freed_[helper].Wait(held, free);
        awaited_[helper] = kNone;
      }
      if (stop_) return;
    }
    for (; number <= last; number += helperCount_) {
      Slot& slot = slots_[number % slots_.size()];
      Block& block = slot.block;
      block = Block{};
      block.bytes = slot.bytes.get();
      block.stops = slot.stops.get();
      block.lines = slot.lines.get();
      block.error = platform_.ReadAt(handle_, offset_ + number * blockSize_, slot.bytes.get(),
                                     blockSize_, &block.fill);
      if (block.error != HostError::kNone) block.fill = 0;
      Scan(slot);
      bool wanted;
      bool stopping;
      {
        const HeldLock held(lock_);
        slot.ready = true;
        wanted = awaited_[helperCount_] == number;
        stopping = stop_;
      }
      if (wanted) filled_.WakeOne();
      if (stopping) return;
      // The blocks behind a short or refused one are not wanted.
      if (block.fill < blockSize_) return;
    }
  }
}

void ReadAhead::Scan(Slot& slot) const {
  Block& block = slot.block;
  std::size_t from = 0;
  while (from < block.fill && block.stopCount < kMostStops) {
    const std::size_t stop = FindLineStop(block.bytes, from, block.fill, needle_);
    if (stop == block.fill) {
      from = stop;
      break;
    }
    // The line the reader reads next at this stop, found while the bytes are
    // in this processor's cache rather than by the reader from another's.
    StopLine& line = slot.lines[block.stopCount];
    const std::size_t end = FindLastCarriageReturn(block.bytes, from, stop);
    if (end == stop) {
      line.start = StopLine::kNoStart;
    } else {
      // The stop is no CR, so the byte behind the CR is in the block.
      const std::size_t start = block.bytes[end + 1] == '\n' ? end + 2 : end + 1;
      line.start = static_cast<std::uint32_t>(start);
      line.lineByte = static_cast<std::uint32_t>(FindLineByte(block.bytes, start, block.fill));
    }
    slot.stops[block.stopCount++] = static_cast<std::uint32_t>(stop);
    from = stop + 1;
  }
  block.listedTo = from;
}

const ReadAhead::Block* ReadAhead::Next(std::chrono::milliseconds patience) {
  HeldLock held(lock_);
  if (holding_) {
    holding_ = false;
    const std::uint64_t given = next_ - 1;
    Slot& slot = slots_[given % slots_.size()];
    slot.ready = false;
    slot.number += slots_.size();
    const std::size_t helper = given % helperCount_;
    if (awaited_[helper] == slot.number) {
      // Woken with the lock let go, so that it does not wait for the lock
      // right away; it tests what it waits for once it holds it.
      lock_.Release();
      freed_[helper].WakeOne();
      lock_.Acquire();
    }
  }
  Slot& slot = slots_[next_ % slots_.size()];
  if (!slot.ready) {
    awaited_[helperCount_] = next_;
    const bool came = filled_.WaitFor(held, patience, [&] { return slot.ready; });
    awaited_[helperCount_] = kNone;
    if (!came) return nullptr;
  }
  holding_ = true;
  ++next_;
  return &slot.block;
}

}  // namespace cartrix::host
