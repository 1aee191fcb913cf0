// The system services on Windows: CreateProcessW by full path (never a search
// of the current folder), the child in a process group of its own so that
// Ctrl-Break can be sent to it alone, and ShellExecuteW for the browser.
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <thread>

#include "system_services.h"

namespace cartrix::view {

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// One argument quoted as the C runtime reads command lines back.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

std::string Message(DWORD code) {
  return "system error " + std::to_string(code);
}

class WindowsChild final : public ChildProcess {
 public:
  WindowsChild(PROCESS_INFORMATION info, HANDLE output, std::function<void(std::string_view)> onLine)
      : info_(info), reader_([output, onLine = std::move(onLine)] {
          OutputLines lines(onLine);
          char block[4096];
          DWORD got = 0;
          while (ReadFile(output, block, sizeof block, &got, nullptr) && got > 0) {
            lines.Feed(std::string_view(block, got));
          }
          lines.Finish();
          CloseHandle(output);
        }) {}

  ~WindowsChild() override {
    if (reader_.joinable()) reader_.join();
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }

  bool Stop() override {
    if (ended_ || GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, info_.dwProcessId)) return true;
    // Without it the child would never end, and the viewer would wait for
    // it for ever.
    TerminateProcess(info_.hProcess, 1);
    return false;
  }

  int Wait() override {
    WaitForSingleObject(info_.hProcess, INFINITE);
    ended_ = true;
    DWORD code = 1;
    GetExitCodeProcess(info_.hProcess, &code);
    if (reader_.joinable()) reader_.join();
    return static_cast<int>(code);
  }

 private:
  PROCESS_INFORMATION info_;
  std::thread reader_;
  std::atomic<bool> ended_{false};
};

}  // namespace

fs::path ProgramFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return fs::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const fs::path& program,
                                                  const std::vector<std::string>& args,
                                                  std::function<void(std::string_view)> onLine,
                                                  std::string& error) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    error = Message(GetLastError());
    return nullptr;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  std::wstring line;
  AppendQuoted(line, program.wstring());
  for (const std::string& arg : args) {
    line += L' ';
    AppendQuoted(line, Wide(arg));
  }
  PROCESS_INFORMATION info{};
  const BOOL started =
      CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                     CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &info);
  const DWORD code = GetLastError();
  CloseHandle(writeEnd);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) {
    CloseHandle(readEnd);
    error = Message(code);
    return nullptr;
  }
  return std::make_unique<WindowsChild>(info, readEnd, std::move(onLine));
}

void OpenInBrowser(const std::string& url) {
  ShellExecuteW(nullptr, L"open", Wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

namespace {

// Called first from now on, it takes every event: Ctrl-C and Ctrl-Break
// change nothing; after the others the system ends the process anyway.
BOOL WINAPI TakeEvent(DWORD) { return TRUE; }

}  // namespace

void IgnoreStopSignals() { SetConsoleCtrlHandler(TakeEvent, TRUE); }

}  // namespace cartrix::view
