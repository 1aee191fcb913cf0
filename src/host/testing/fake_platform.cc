// The in-memory host for unit tests.
#include "host/testing/fake_platform.h"

#include <algorithm>
#include <cstring>

namespace cartrix::host {
namespace {

// Stands in for a disk and a console, holding files in a map from a normalised DOS key to a shared
// file object that open handles point to as well. A file call usually passes Live, which counts it
// or stops it at a set crash, then adds its log line, asks Refused for an injected error, and
// tests directories and rights before it changes anything. Calls that change a file's bytes or
// name end in KeepState, so a snapshot shows the finished change. Calls that could meet a kept
// handle drop it first, and that close passes Live as a call of its own.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // Only ASCII letters are folded, whatever the locale; bytes above 127 stay as they are, so two
    // names that differ in such a byte stay two files.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
  }
  return upper;
}

// "C:\WORK" for "C:\WORK\X.TXT", "C:\" for "C:\X.TXT".
std::string Parent(const std::string& key) {
  // A slash at index 2 is the root's own, so the root's parent is the root itself; a loop that
  // climbs with Parent has to stop by its own test.
  const std::size_t slash = key.find_last_of('\\');
  if (slash == std::string::npos || slash <= 2) return key.substr(0, 2) + "\\";
  return key.substr(0, slash);
}

const char* AccessName(Access access) {
  switch (access) {
    case Access::kReadOnly:
      return "read-only";
    case Access::kWriteOnly:
      return "write-only";
    case Access::kReadWrite:
      return "read-write";
  }
  // Reached only by a value outside the three enumerators.
  return "?";
}

bool MayRead(Access access) { return access != Access::kWriteOnly; }
bool MayWrite(Access access) { return access != Access::kReadOnly; }

}  // namespace

// Makes names comparable: with drive C and directory WORK, "x.txt" becomes "X.TXT", then
// "C:X.TXT", then "C:\WORK\X.TXT", while "/x.txt" becomes "C:\X.TXT". An empty name or "C:" gives
// "C:\WORK". Dots are not resolved, so "." and ".." stay in the key as text.
std::string FakePlatform::Key(std::string_view name) const {
  std::string key = Upper(name);
  // The drive letter goes in after the upper-casing and as it stands, so currentDrive has to be
  // upper case to match the stored keys.
  if (key.size() < 2 || key[1] != ':') key.insert(0, std::string(1, currentDrive) + ":");
  // The key has at least two characters by now; the size test comes first so that key[2] is read
  // only where there is a third.
  if (key.size() == 2 || key[2] != '\\') {
    const auto directory = currentDirectories.find(key[0]);
    std::string prefix = "\\";
    if (directory != currentDirectories.end() && !directory->second.empty()) {
      prefix += Upper(directory->second);
      prefix += '\\';
    }
    key.insert(2, prefix);
  }
  // A trailing backslash goes, so that a directory has one key with or without it; the length test
  // spares the root "C:\".
  if (key.size() > 3 && key.back() == '\\') key.pop_back();
  return key;
}

std::shared_ptr<FakePlatform::File> FakePlatform::NewFile() {
  auto file = std::make_shared<File>();
  file->id = nextId_++;
  return file;
}

// With crashAt_ at 3, three calls pass and the fourth throws. The limit is compared with the count
// since construction, which Restart does not reset, so a second crash has to be set relative to
// CallsMade().
bool FakePlatform::Live() {
  if (crashed_) return false;
  if (crashAt_ >= 0 && callsMade_ >= crashAt_) {
    // Set before the throw: closes made while the stack unwinds then get false here instead of a
    // second exception.
    crashed_ = true;
    folderHeld = false;
    log.emplace_back("Crash");
    throw Crash{};
  }
  ++callsMade_;
  return true;
}

// Files, log, counters, refusals and write limits stay. Handles go without a Close line, and since
// handle numbers are not used again, an old one is answered with kOther.
void FakePlatform::Restart() {
  crashed_ = false;
  crashAt_ = -1;
  handles_.clear();
  kept_.reset();
  folderHeld = false;
}

void FakePlatform::SetFile(std::string_view dosName, std::string_view bytes) {
  const std::string key = Key(dosName);
  AddDirectory(Parent(key));
  // The slot is taken by reference and an existing object is filled anew, so open handles see the
  // new bytes and the permissions stay. diskRoom is not charged.
  std::shared_ptr<File>& file = files_[key];
  if (!file) file = NewFile();
  file->bytes = std::string(bytes);
}

// The file must exist, or at() throws. Handles opened earlier keep the old object; only the name
// moves to the copy.
void FakePlatform::NewIdentity(std::string_view dosName) {
  std::shared_ptr<File>& file = files_.at(Key(dosName));
  std::shared_ptr<File> copy = NewFile();
  // Saved because the copy assignment that follows overwrites the id along with the bytes and
  // rights.
  const std::uint64_t id = copy->id;
  *copy = *file;
  copy->id = id;
  file = std::move(copy);
}

void FakePlatform::AddDirectory(std::string_view dosName) {
  for (std::string key = Key(dosName);; key = Parent(key)) {
    directories_.insert(key);
    // The root is its own parent, so without this stop the loop would not end.
    if (key.size() <= 3) break;
  }
}

void FakePlatform::SetPermissions(std::string_view dosName, bool mayRead, bool mayWrite) {
  // The rights belong to the file, not to a handle, and reads and writes test them again; a change
  // therefore also reaches handles that are already open.
  File& file = *files_.at(Key(dosName));  // the file must have been set
  file.mayRead = mayRead;
  file.mayWrite = mayWrite;
}

bool FakePlatform::HasFile(std::string_view dosName) const {
  return files_.count(Key(dosName)) != 0;
}

std::string FakePlatform::Contents(std::string_view dosName) const {
  const auto file = files_.find(Key(dosName));
  return file == files_.end() ? std::string() : file->second->bytes;
}

std::vector<std::string> FakePlatform::FileNames() const {
  std::vector<std::string> names;
  for (const auto& [key, file] : files_) names.push_back(key);
  return names;
}

void FakePlatform::Refuse(Call call, std::string_view dosName, HostError error, int times,
                          int after) {
  // An empty name is stored as it is, since Key would turn it into the current directory and the
  // refusal would no longer match every file.
  refusals_.push_back({call, dosName.empty() ? std::string() : Key(dosName), error, times, after});
}

void FakePlatform::LimitNextWrite(std::string_view dosName, std::size_t bytes) {
  writeLimits_[Key(dosName)] = bytes;
}

// The first matching entry that is due decides, in the order they were added. With after 2 and
// times 1, two matching calls pass, the third is refused and the entry is gone. Entries behind the
// one that fires do not count that call.
HostError FakePlatform::Refused(Call call, const std::string& key) {
  for (auto refusal = refusals_.begin(); refusal != refusals_.end(); ++refusal) {
    if (refusal->call != call || (!refusal->key.empty() && refusal->key != key)) continue;
    if (refusal->after > 0) {
      --refusal->after;
      continue;
    }
    // Copied out first, because erase destroys the entry it is read from.
    const HostError error = refusal->error;
    if (refusal->times != kEveryTime && --refusal->times <= 0) refusals_.erase(refusal);
    return error;
  }
  return HostError::kNone;
}

// The pointer stays good while other handles come and go, as map nodes do not move, but not past
// the erase of this handle.
FakePlatform::OpenFile* FakePlatform::Handle(FileHandle handle) {
  const auto open = handles_.find(handle);
  return open == handles_.end() ? nullptr : &open->second;
}

HostError FakePlatform::Check(const std::string& key) const {
  if (directories_.count(key) != 0) return HostError::kAccessDenied;
  if (directories_.count(Parent(key)) == 0) return HostError::kPathNotFound;
  return HostError::kNone;
}

FileHandle FakePlatform::NewHandle(const std::string& key, Access access) {
  // The handle shares the file object, so a rename or delete leaves it working. Its key remains
  // the name it was opened by, and log lines and refusals for the handle go by that name.
  handles_[nextHandle_] = OpenFile{key, files_.at(key), access, 0};
  return nextHandle_++;
}

std::uint16_t FakePlatform::Multiplex(std::uint16_t ax) {
  multiplexQueries.push_back(ax);
  const auto answer = multiplex.find(ax);
  return answer == multiplex.end() ? ax : answer->second;
}

std::optional<std::string> FakePlatform::CurrentDirectory(char drive) {
  const auto directory = currentDirectories.find(drive);
  if (directory == currentDirectories.end()) return std::nullopt;
  return directory->second;
}

HostError FakePlatform::Open(std::string_view dosName, Access access, FileHandle* handle) {
  if (!Live()) return HostError::kOther;
  const std::string key = Key(dosName);
  // A kept handle comes back without asking Refused, Check or the file's rights, and with the
  // read-write access it was kept with, whatever access is asked for now. Its position returns to
  // 0, as after a fresh open.
  if (kept_ && handles_.at(*kept_).key == key) {
    ++calls.reopens;
    log.push_back("Reopen " + key);
    *handle = *kept_;
    handles_.at(*kept_).position = 0;
    kept_.reset();
    return HostError::kNone;
  }
  ++calls.opens;
  log.push_back("Open " + key + " " + AccessName(access));
  if (HostError error = Refused(Call::kOpen, key); error != HostError::kNone) return error;
  if (HostError error = Check(key); error != HostError::kNone) return error;
  const auto file = files_.find(key);
  if (file == files_.end()) return HostError::kFileNotFound;
  if ((MayRead(access) && !file->second->mayRead) ||
      (MayWrite(access) && !file->second->mayWrite)) {
    return HostError::kAccessDenied;
  }
  *handle = NewHandle(key, access);
  return HostError::kNone;
}

HostError FakePlatform::Create(std::string_view dosName, FileHandle* handle) {
  // Before Live, so that closing the kept handle counts and logs as a separate call ahead of this
  // one.
  DropKept();
  if (!Live()) return HostError::kOther;
  ++calls.creates;
  const std::string key = Key(dosName);
  log.push_back("Create " + key);
  if (HostError error = Refused(Call::kCreate, key); error != HostError::kNone) return error;
  if (HostError error = Check(key); error != HostError::kNone) return error;
  std::shared_ptr<File>& file = files_[key];
  // An existing file is emptied in place and keeps its id; other handles on it see it empty.
  if (!file) file = NewFile();
  if (!file->mayWrite) return HostError::kAccessDenied;
  // The room is given back before the clear, which loses the size.
  if (diskRoom) *diskRoom += file->bytes.size();
  file->bytes.clear();
  *handle = NewHandle(key, Access::kReadWrite);
  KeepState();
  return HostError::kNone;
}

HostError FakePlatform::Read(FileHandle handle, char* bytes, std::size_t count, std::size_t* got) {
  *got = 0;
  if (!Live()) return HostError::kOther;
  ++calls.reads;
  OpenFile* open = Handle(handle);
  if (open == nullptr) return HostError::kOther;
  log.push_back("Read " + open->key + " " + std::to_string(count));
  const HostError error = CopyOut(*open, open->position, bytes, count, got);
  // Moves by what was copied, not by what was asked. At the end of the file a read succeeds with a
  // count of 0.
  open->position += *got;
  return error;
}

HostError FakePlatform::ReadAt(FileHandle handle, std::uint64_t offset, char* bytes,
                               std::size_t count, std::size_t* got) {
  // Taken before Live, since counters, log and refusals are shared, and released even if Live
  // throws. Only ReadAt takes it, so other calls must not overlap with it. The handle's position
  // is left alone.
  const std::lock_guard<std::mutex> turn(readAtTurn_);
  *got = 0;
  if (!Live()) return HostError::kOther;
  ++calls.reads;
  OpenFile* open = Handle(handle);
  if (open == nullptr) return HostError::kOther;
  log.push_back("ReadAt " + open->key + " " + std::to_string(offset) + " " + std::to_string(count));
  return CopyOut(*open, offset, bytes, count, got);
}

HostError FakePlatform::CopyOut(const OpenFile& open, std::uint64_t offset, char* bytes,
                                std::size_t count, std::size_t* got) {
  // Asked ahead of the rights, so an injected error uses up one of its times even on an unreadable
  // file.
  if (HostError error = Refused(Call::kRead, open.key); error != HostError::kNone) return error;
  const File& file = *open.file;
  if (!MayRead(open.access) || !file.mayRead) return HostError::kAccessDenied;
  // At or past the end nothing is copied and the call still succeeds; got keeps the 0 the callers
  // set. In a 10-byte file, offset 8 and count 5 give 2 bytes.
  if (offset < file.bytes.size()) {
    *got = std::min<std::size_t>(count, file.bytes.size() - offset);
    std::memcpy(bytes, file.bytes.data() + offset, *got);
  }
  return HostError::kNone;
}

HostError FakePlatform::Write(FileHandle handle, const char* bytes, std::size_t count,
                              std::size_t* written) {
  *written = 0;
  if (!Live()) return HostError::kOther;
  ++calls.writes;
  OpenFile* open = Handle(handle);
  if (open == nullptr) return HostError::kOther;
  log.push_back("Write " + open->key + " " + std::to_string(count));
  if (HostError error = Refused(Call::kWrite, open->key); error != HostError::kNone) return error;
  File& file = *open->file;
  if (!MayWrite(open->access) || !file.mayWrite) return HostError::kAccessDenied;
  // The limit is spent by the first write that gets here, even one shorter than it, and the cut
  // count is returned with kNone, unlike a full disk.
  if (const auto limit = writeLimits_.find(open->key); limit != writeLimits_.end()) {
    count = std::min(count, limit->second);
    writeLimits_.erase(limit);
  }
  HostError full = HostError::kNone;
  if (diskRoom) {
    // Overwriting costs no room. With 10 bytes in the file, 5 left on the disk and position 8, the
    // end may reach 15, so 7 bytes fit: 2 over old ones and 5 new.
    const std::size_t reach = file.bytes.size() + *diskRoom;  // the end the file may have
    const std::size_t room = reach > open->position ? reach - open->position : 0;
    if (count > room) {
      count = room;
      full = HostError::kDiskFull;
    }
  }
  const std::size_t end = open->position + count;
  // A gap left by a seek past the end is filled with zero bytes and uses room too: 3 bytes written
  // at position 12 of a 10-byte file take 5.
  if (file.bytes.size() < end) {
    if (diskRoom) *diskRoom -= end - file.bytes.size();
    file.bytes.resize(end, '\0');
  }
  std::memcpy(file.bytes.data() + open->position, bytes, count);
  open->position = end;
  *written = count;
  if (count > 0) KeepState();
  return full;
}

HostError FakePlatform::Seek(FileHandle handle, std::int64_t offset, bool fromEnd,
                             std::uint64_t* position) {
  if (!Live()) return HostError::kOther;
  ++calls.seeks;
  OpenFile* open = Handle(handle);
  if (open == nullptr) return HostError::kOther;
  log.push_back("Seek " + open->key + " " + std::to_string(offset) + (fromEnd ? " from end" : ""));
  if (HostError error = Refused(Call::kSeek, open->key); error != HostError::kNone) return error;
  const std::int64_t base = fromEnd ? static_cast<std::int64_t>(open->file->bytes.size()) : 0;
  // In a 10-byte file, -4 from the end gives 6 and -12 is refused with the position unchanged. A
  // position past the end is allowed and does not lengthen the file by itself.
  if (base + offset < 0) return HostError::kOther;
  open->position = static_cast<std::uint64_t>(base + offset);
  *position = open->position;
  return HostError::kNone;
}

HostError FakePlatform::CutAtPosition(FileHandle handle) {
  if (!Live()) return HostError::kOther;
  ++calls.cuts;
  OpenFile* open = Handle(handle);
  if (open == nullptr) return HostError::kOther;
  log.push_back("Cut " + open->key + " " + std::to_string(open->position));
  if (HostError error = Refused(Call::kCut, open->key); error != HostError::kNone) return error;
  File& file = *open->file;
  if (!MayWrite(open->access) || !file.mayWrite) return HostError::kAccessDenied;
  // The size test also keeps the unsigned subtraction from wrapping when the position lies past
  // the end.
  if (diskRoom && file.bytes.size() > open->position) {
    *diskRoom += file.bytes.size() - open->position;
  }
  file.bytes.resize(open->position, '\0');
  KeepState();
  return HostError::kNone;
}

HostError FakePlatform::Close(FileHandle handle) {
  if (!Live()) {
    handles_.erase(handle);
    return HostError::kOther;
  }
  ++calls.closes;
  OpenFile* open = Handle(handle);
  if (open == nullptr) return HostError::kOther;
  log.push_back("Close " + open->key);
  // Asked before the erase, which destroys the key that open points to.
  const HostError error = Refused(Call::kClose, open->key);
  handles_.erase(handle);
  return error;
}

HostError FakePlatform::Keep(FileHandle handle, std::string_view /*dosName*/) {
  const auto open = handles_.find(handle);
  // keepHandles is tested first, so with keeping switched off the call passes Live once only,
  // inside Close.
  if (!keepHandles || !Live() || open == handles_.end() ||
      open->second.access != Access::kReadWrite) {
    return Close(handle);
  }
  // One handle is kept at a time; the earlier one is closed before its number is overwritten, or
  // it would stay open.
  DropKept();
  ++calls.keeps;
  log.push_back("Keep " + open->second.key);
  kept_ = handle;
  return HostError::kNone;
}

void FakePlatform::DropKept() {
  if (!kept_) return;
  const FileHandle handle = *kept_;
  // Cleared before Close, which may throw at a set crash; a later DropKept then does not close the
  // same handle again. The error of the close is dropped.
  kept_.reset();
  Close(handle);
}

// Answers from the file object, so it still works once the name is deleted or belongs to another
// file; FactsAt goes by the name.
HostError FakePlatform::FactsOf(FileHandle handle, FileFacts* facts) {
  if (!Live()) return HostError::kOther;
  ++calls.facts;
  OpenFile* open = Handle(handle);
  if (open == nullptr) return HostError::kOther;
  log.push_back("Facts " + open->key);
  if (HostError error = Refused(Call::kFacts, open->key); error != HostError::kNone) return error;
  *facts = FileFacts{1, open->file->id, open->file->bytes.size(), true};
  return HostError::kNone;
}

HostError FakePlatform::FactsAt(std::string_view dosName, FileFacts* facts) {
  if (!Live()) return HostError::kOther;
  ++calls.facts;
  const std::string key = Key(dosName);
  log.push_back("Facts " + key);
  if (HostError error = Refused(Call::kFacts, key); error != HostError::kNone) return error;
  if (HostError error = Check(key); error != HostError::kNone) return error;
  const auto file = files_.find(key);
  if (file == files_.end()) return HostError::kFileNotFound;
  *facts = FileFacts{1, file->second->id, file->second->bytes.size(), true};
  return HostError::kNone;
}

// Bytes are in the file as soon as Write returns, so a flush only counts, logs and gives injected
// errors.
HostError FakePlatform::FlushToDisk(FileHandle handle) {
  if (!Live()) return HostError::kOther;
  ++calls.flushes;
  OpenFile* open = Handle(handle);
  if (open == nullptr) return HostError::kOther;
  log.push_back("Flush " + open->key);
  return Refused(Call::kFlush, open->key);
}

HostError FakePlatform::RenameReplacing(std::string_view oldDosName, std::string_view newDosName) {
  DropKept();
  if (!Live()) return HostError::kOther;
  ++calls.renames;
  const std::string oldKey = Key(oldDosName);
  const std::string newKey = Key(newDosName);
  log.push_back("Replace " + oldKey + " " + newKey);
  if (HostError error = Refused(Call::kRename, oldKey); error != HostError::kNone) return error;
  if (HostError error = Check(oldKey); error != HostError::kNone) return error;
  if (HostError error = Check(newKey); error != HostError::kNone) return error;
  const auto old = files_.find(oldKey);
  if (old == files_.end()) return HostError::kFileNotFound;
  // A rename onto its own name succeeds and adds no snapshot.
  if (oldKey == newKey) return HostError::kNone;
  std::shared_ptr<File> moved = std::move(old->second);
  files_.erase(old);
  if (const auto replaced = files_.find(newKey); replaced != files_.end() && diskRoom) {
    *diskRoom += replaced->second->bytes.size();
  }
  // The moved object keeps its id, and handles on the replaced file keep that file.
  files_[newKey] = std::move(moved);
  KeepState();
  return HostError::kNone;
}

HostError FakePlatform::Delete(std::string_view dosName) {
  DropKept();
  if (!Live()) return HostError::kOther;
  ++calls.deletes;
  const std::string key = Key(dosName);
  log.push_back("Delete " + key);
  if (HostError error = Refused(Call::kDelete, key); error != HostError::kNone) return error;
  if (HostError error = Check(key); error != HostError::kNone) return error;
  const auto file = files_.find(key);
  if (file == files_.end()) return HostError::kFileNotFound;
  // The room returns at once, even while a handle still holds the file.
  if (diskRoom) *diskRoom += file->second->bytes.size();
  files_.erase(file);
  KeepState();
  return HostError::kNone;
}

// No real time passes. It does not go through Live, so it neither adds to CallsMade nor meets a
// set crash.
HostError FakePlatform::Wait(std::chrono::milliseconds time) {
  ++calls.waits;
  log.push_back("Wait " + std::to_string(time.count()));
  // Runs before the test for breaks, so a break it queues ends this same wait. The event stays
  // queued for TakeBreakEvent.
  if (onWait) onWait();
  if (!breakEvents.empty()) return HostError::kInterrupted;
  waited += time;
  return HostError::kNone;
}

std::optional<std::string> FakePlatform::ShortPath(std::string_view name) {
  if (!Live()) return std::nullopt;
  // Scanned rather than looked up, since the keys keep the test's own spelling. Names are compared
  // without Key, so a relative name does not match an absolute entry.
  for (const auto& [longName, shortName] : shortPaths) {
    if (Upper(longName) == Upper(name)) return shortName;
  }
  if (shortPathsOfFiles && files_.count(Key(name)) != 0) return Key(name);
  return std::nullopt;
}

bool FakePlatform::RenameLong(std::string_view oldName, std::string_view newName) {
  DropKept();
  if (!Live()) return false;
  const std::string oldKey = Key(oldName);
  const std::string newKey = Key(newName);
  // Unlike RenameReplacing, an existing target refuses the rename, and so does the file's own
  // name. Refusals of kRename are not asked here; refuseRenames takes their place.
  if (refuseRenames || files_.count(oldKey) == 0 || files_.count(newKey) != 0 ||
      Check(newKey) != HostError::kNone) {
    return false;
  }
  files_[newKey] = std::move(files_[oldKey]);
  files_.erase(oldKey);
  renames.emplace_back(oldName, newName);
  KeepState();
  return true;
}

// Copies every file's key and bytes, so a long run with large files grows quickly; rights, ids and
// directories are not part of a snapshot.
void FakePlatform::KeepState() {
  if (!keepStates) return;
  std::map<std::string, std::string>& state = states.emplace_back();
  for (const auto& [key, file] : files_) state.emplace(key, file->bytes);
}

bool FakePlatform::IsConsole(int standardHandle) {
  if (standardHandle == 0) return inputIsConsole;
  if (standardHandle == 1) return outputIsConsole;
  return false;
}

// 0 stands for an empty queue, so a test has to queue nonzero numbers for them to be told apart.
int FakePlatform::TakeBreakEvent() {
  if (breakEvents.empty()) return 0;
  const int signal = breakEvents.front();
  breakEvents.pop_front();
  return signal;
}

void FakePlatform::WaitForKey() {
  DropKept();
  ++keyWaits;
  log.emplace_back("WaitForKey");
}

Platform::FolderLock FakePlatform::LockWorkingFolder() {
  log.emplace_back("LockWorkingFolder");
  // Another answer leaves folderHeld as it was.
  if (folderLock == FolderLock::kHeld) folderHeld = true;
  return folderLock;
}

void FakePlatform::UnlockWorkingFolder() {
  // The kept handle is closed while the folder is still held, and its Close line comes before the
  // unlock in the log.
  DropKept();
  log.emplace_back("UnlockWorkingFolder");
  folderHeld = false;
}

}  // namespace cartrix::host
