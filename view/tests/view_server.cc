// The server runs and the socket client of the end-to-end tests.
#include "view_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

// Runs a server binary as a child process and talks to it over loopback sockets. The ViewServer
// constructor spawns the child with its standard output on a pipe and takes the port from the
// first line printed there; Stop signals the child, reaps it and collects the rest of that pipe.
// Exchange sends raw bytes to a port and splits the reply into a Response, with Get as a thin
// wrapper that builds the request text. ReadUntil serves both the pipe and the sockets, so each
// wait for data has a time limit.
extern char** environ;

namespace cartrix::view::tests {

namespace fs = std::filesystem;

namespace {

// Reads what fd gives until stop says enough, it ends or the time is up.
void ReadUntil(int fd, std::string& into, std::chrono::milliseconds timeout,
               bool (*stop)(const std::string&)) {
  // The deadline is fixed once, so data that trickles in cannot stretch the total wait beyond
  // timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char block[65536];
  while (!stop(into)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return;
    const ssize_t got = read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 is end of file: the other side closed. Whatever arrived before stays in into.
    if (got <= 0) return;
    into.append(block, static_cast<std::size_t>(got));
  }
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Dechunk(const std::string& body) {
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t lineEnd = body.find("\r\n", at);
    if (lineEnd == std::string::npos) return out;
    // Parsing in base 16 stops at the first character that is no hex digit, so a chunk extension
    // after the size is ignored.
    const std::size_t size = std::stoul(body.substr(at, lineEnd - at), nullptr, 16);
    if (size == 0) return out;
    out += body.substr(lineEnd + 2, size);
    // Steps over the data and its closing CRLF. In "5\r\nhello\r\n0\r\n\r\n" lineEnd is 1, the
    // data starts at 3, and at becomes 1 + 2 + 5 + 2 = 10, where the final "0" stands.
    at = lineEnd + 2 + size + 2;
  }
}

}  // namespace

ViewServer::ViewServer(const fs::path& folder, std::vector<std::string> args) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Only a separate word "--port" counts as a port given by the caller.
  const bool portGiven = std::find(args.begin(), args.end(), "--port") != args.end();
  std::vector<std::string> words{CARTRIX_VIEW_BINARY, "--no-open"};
  if (!portGiven) words.insert(words.end(), {"--port", "0"});
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must stay unchanged until posix_spawn has
  // returned.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int failed = posix_spawn(&pid_, CARTRIX_VIEW_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own copy of the write end, or reading out_ would never reach end of
  // file after the child has gone.
  close(pipeEnds[1]);
  if (failed != 0) {
    pid_ = -1;
    close(pipeEnds[0]);
    return;
  }
  out_ = pipeEnds[0];
  // One read can take in more than the first line; Stop later moves that surplus into output_.
  ReadUntil(out_, firstLine_, std::chrono::seconds(10),
            [](const std::string& text) { return text.find('\n') != std::string::npos; });
  const std::string prefix = "http://127.0.0.1:";
  if (firstLine_.starts_with(prefix)) port_ = std::atoi(firstLine_.c_str() + prefix.size());
}

// A child that ends by itself gives its exit code. pid_ is -1 afterwards, so a second call returns
// -1 at once and the destructor does nothing.
int ViewServer::Stop(int signal, bool again) {
  if (pid_ < 0) return -1;
  kill(pid_, signal);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    // WNOHANG keeps the loop turning, so that it can repeat the signal and check the deadline.
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_ || (ended < 0 && errno != EINTR)) break;
    if (again) kill(pid_, signal);
    if (std::chrono::steady_clock::now() >= deadline) {
      // SIGKILL cannot be caught or ignored, so the wait that follows may block.
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(again ? 1 : 10));
  }
  pid_ = -1;
  ReadUntil(out_, output_, std::chrono::seconds(5), [](const std::string&) { return false; });
  const std::size_t feed = firstLine_.find('\n');
  // Puts what the constructor read past the first newline ahead of the later output. Without a
  // newline, substr starts at the very end and adds nothing.
  output_ = firstLine_.substr(feed == std::string::npos ? firstLine_.size() : feed + 1) + output_;
  close(out_);
  // A death by signal is reported the way shells do it: SIGKILL, number 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ViewServer::~ViewServer() {
  if (pid_ >= 0) Stop();
}

int Connect(int port) {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(sock);
    return -1;
  }
  return sock;
}

Response Exchange(int port, const std::string& bytes, std::chrono::milliseconds timeout) {
  Response response;
  const int sock = Connect(port);
  if (sock < 0) return response;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the test process.
    const ssize_t wrote = send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;  // the server may refuse before it has read everything
    sent += static_cast<std::size_t>(wrote);
  }
  std::string raw;
  // Nothing looks at Content-Length: reading goes on until the server closes or the timeout
  // passes, which is why Get asks for "Connection: close".
  ReadUntil(sock, raw, timeout, [](const std::string&) { return false; });
  close(sock);
  const std::size_t headEnd = raw.find("\r\n\r\n");
  if (!raw.starts_with("HTTP/1.") || headEnd == std::string::npos) return response;
  // The status code starts after the nine characters of "HTTP/1.1 ".
  response.status = std::atoi(raw.c_str() + 9);
  std::size_t at = raw.find("\r\n") + 2;
  while (at < headEnd) {
    const std::size_t lineEnd = raw.find("\r\n", at);
    const std::string line = raw.substr(at, lineEnd - at);
    const std::size_t colon = line.find(':');
    const std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    response.headerNames.push_back(name);
    // When a header is repeated the last value wins here, while headerNames keeps each occurrence.
    response.headers[Lower(name)] = value;
    at = lineEnd + 2;
  }
  response.body = raw.substr(headEnd + 4);
  if (response.headers["transfer-encoding"] == "chunked") response.body = Dechunk(response.body);
  return response;
}

// extraHeaders is pasted in as it is, so each header in it must end with its own CRLF.
Response Get(int port, const std::string& target, const std::string& extraHeaders) {
  return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                            "\r\n" + extraHeaders + "Connection: close\r\n\r\n");
}

}  // namespace cartrix::view::tests
