// The real cartrix-view binary run as a server for the end-to-end tests, and
// a plain socket client that sends exactly the bytes a case holds.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cartrix::view::tests {

// cartrix-view started in folder with --no-open and the arguments (--port 0
// unless they name a port); stopped with SIGTERM when it goes. One that has
// not ended 20 seconds after the stop is killed.
class ViewServer {
 public:
  ViewServer(const std::filesystem::path& folder, std::vector<std::string> args = {});
  ~ViewServer();
  ViewServer(const ViewServer&) = delete;
  ViewServer& operator=(const ViewServer&) = delete;

  // The port of the address it printed; 0 when it printed none.
  int port() const { return port_; }
  // Stops it (SIGTERM, or the given signal; sent again every millisecond
  // until it has ended when again is set) and gives its exit status and what
  // it wrote on standard output after the address.
  int Stop(int signal = 15, bool again = false);
  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  std::string output_;
  std::string firstLine_;
};

struct Response {
  int status = 0;  // 0 when no response came
  std::map<std::string, std::string> headers;  // names in lower case
  std::vector<std::string> headerNames;        // every name, as sent
  std::string body;                            // without chunk framing
};

// A client socket connected to 127.0.0.1:port; -1 when it could not connect.
int Connect(int port);

// Sends bytes to 127.0.0.1:port and reads until the server closes.
Response Exchange(int port, const std::string& bytes,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A GET of target with the Host the server wants.
Response Get(int port, const std::string& target, const std::string& extraHeaders = "");

}  // namespace cartrix::view::tests
