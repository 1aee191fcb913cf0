// The local HTTP server: listens on 127.0.0.1 only, reads requests within
// fixed bounds, refuses what a page elsewhere could send (another Host, any
// method but GET and HEAD, a body) and hands the rest to a handler. Every
// response carries the same security headers and no CORS header.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace cartrix::view {

struct Request {
  bool head = false;  // HEAD: the headers of GET without the body
  std::string path;   // the target up to "?", as sent
  std::map<std::string, std::string> query;  // names and values percent-decoded
};

// How a handler answers: one whole response, or one streamed in pieces.
class Responder {
 public:
  virtual ~Responder() = default;
  virtual void Send(unsigned status, std::string_view contentType, std::string_view body) = 0;
  // A 200 response whose body follows in pieces; each Write sends text and
  // empties it, and gives false once the client is gone.
  virtual void BeginStream(std::string_view contentType) = 0;
  virtual bool Write(std::string& text) = 0;
  virtual void EndStream() = 0;
};

using Handler = std::function<void(const Request&, Responder&)>;

// Limits of a request.
inline constexpr std::size_t kHeaderLimit = 8 * 1024;  // request line and headers
inline constexpr std::size_t kMostConnections = 64;

class HttpServer {
 public:
  explicit HttpServer(Handler handler);
  ~HttpServer();

  // Binds 127.0.0.1:port (0: any free port) without sharing the port with
  // another socket; false with a message when it cannot.
  bool Listen(std::uint16_t port, std::string& error);
  std::uint16_t Port() const;

  // Serves until stop is called (from any thread) or a stop signal comes
  // (Ctrl-C, SIGTERM, SIGHUP; Ctrl-Break and closing the console on
  // Windows). Then it accepts no more connections; those that are open go
  // on, also once the server is destroyed, until their clients leave, unless
  // EndConnections ends them.
  void Run();
  void Stop();
  // After Run: ends every connection still open, in the read or write it
  // waits in (a response under way stops there), and joins its thread.
  void EndConnections();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace cartrix::view
