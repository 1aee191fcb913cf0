// The feed's two ways: in line with the reader, or from a worker that runs
// the same read steps ahead of it and hands the lines over in batches. The
// worker fills the batch behind the full ones while one is free; the reader
// takes the batches in order and gives each back when it is used up. Lines
// change hands by swapping strings, so their storage goes round and no line
// is allocated anew.
#include "host/files/line_feed.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "host/ending/run_ending.h"

namespace cartrix::host {
namespace {

// How long the reader waits for the worker before it looks for a break.
constexpr std::chrono::milliseconds kBreakLook{20};
// A batch is handed over when it holds this many bytes of lines.
constexpr std::size_t kBatchBytes = 64 * 1024;

}  // namespace

void LineFeed::BreakWatch::Look() { CheckBreak(host_); }

void LineFeed::StopWatch::Look() {
  if (stopping_.load(std::memory_order_relaxed)) throw Stopped{};
}

LineFeed::LineFeed(Host& host, int channel, const Needle& needle)
    : host_(host), channel_(channel), needle_(needle) {
  host.files.WatchBlocks(channel, &breakWatch_);
  if (!host.files.MayReadOnAnyThread(channel)) return;
  // The worker's reading then mostly waits for blocks that helpers have
  // already read and scanned.
  host.files.StartReadAhead(channel, needle);
  batches_.resize(kBatches);
  for (Batch& batch : batches_) batch.lines.resize(kBatchLines);
  host.files.WatchBlocks(channel, &stopWatch_);
  try {
    worker_ = std::thread([this] { Work(); });
    threaded_ = true;
  } catch (const std::system_error&) {
    // No thread to be had: the lines are read in line.
    host.files.WatchBlocks(channel, &breakWatch_);
  }
}

LineFeed::~LineFeed() {
  if (threaded_) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    stopping_.store(true, std::memory_order_relaxed);
    freedOne_.notify_one();
    worker_.join();
  }
  host_.files.WatchBlocks(channel_, nullptr);
}

bool LineFeed::ReadNext(std::string& line) {
  TextFiles& files = host_.files;
  if (files.AtEndOfInput(channel_)) return false;
  // Lines without the needle would change nothing; they go by unread.
  files.SkipLinesWithout(channel_, needle_);
  if (files.AtEndOfInput(channel_)) return false;
  files.ReadLine(channel_, line);
  return true;
}

void LineFeed::Work() {
  for (;;) {
    std::size_t index;
    {
      // When all batches are full, the worker waits until the reader has
      // freed kRefill of them, so that it wakes less often.
      std::unique_lock<std::mutex> lock(mutex_);
      if (filled_ == kBatches) {
        workerWaits_ = true;
        freedOne_.wait(lock, [&] { return stop_ || filled_ <= kBatches - kRefill; });
        workerWaits_ = false;
      }
      if (stop_) return;
      index = (head_ + filled_) % kBatches;
    }
    Batch& batch = batches_[index];
    batch.count = 0;
    batch.last = false;
    batch.raised = nullptr;
    std::size_t bytes = 0;
    try {
      while (batch.count < kBatchLines && bytes < kBatchBytes) {
        if (stopping_.load(std::memory_order_relaxed)) return;
        std::string& line = batch.lines[batch.count];
        if (!ReadNext(line)) {
          batch.last = true;
          break;
        }
        bytes += line.size();
        ++batch.count;
      }
    } catch (const Stopped&) {
      return;
    } catch (...) {
      batch.raised = std::current_exception();
      batch.last = true;
    }
    bool awaited;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++filled_;
      awaited = readerWaits_;
    }
    if (awaited) filledOne_.notify_one();
    if (batch.last) return;
  }
}

bool LineFeed::Next(std::string& line) {
  if (!threaded_) return ReadNext(line);
  for (;;) {
    if (!holding_) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (filled_ == 0) {
        readerWaits_ = true;
        while (!filledOne_.wait_for(lock, kBreakLook, [&] { return filled_ > 0; })) {
          lock.unlock();
          CheckBreak(host_);
          lock.lock();
        }
        readerWaits_ = false;
      }
      holding_ = true;
      taken_ = 0;
    }
    Batch& batch = batches_[head_];
    if (taken_ < batch.count) {
      line.swap(batch.lines[taken_++]);
      return true;
    }
    // The last batch is kept: every later call gives the same answer.
    if (batch.last) {
      if (batch.raised) std::rethrow_exception(batch.raised);
      return false;
    }
    bool awaited;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      head_ = (head_ + 1) % kBatches;
      --filled_;
      awaited = workerWaits_ && filled_ == kBatches - kRefill;
    }
    if (awaited) freedOne_.notify_one();
    holding_ = false;
  }
}

}  // namespace cartrix::host
