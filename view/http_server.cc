// The server on Boost.Beast over Boost.Asio: one thread accepts and waits for
// stop signals, each connection is served on a thread of its own, one read or
// write at a time on an I/O context of its own, and keeps what it shares with
// the server. The server can end every connection in the read or write it
// waits in, and join its thread.
#include "http_server.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace cartrix::view {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::string_view kSecurityHeaders[][2] = {
    {"X-Content-Type-Options", "nosniff"},
    {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"},
    {"Cross-Origin-Resource-Policy", "same-origin"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
};

template <class Message>
void AddCommonHeaders(Message& message) {
  message.set(http::field::server, "cartrix-view");
  for (const auto& header : kSecurityHeaders) message.set(header[0], header[1]);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding of a query name or value, "+" as a blank; false for a
// broken escape.
bool Decode(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      if (i + 2 >= text.size()) return false;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

bool ParseTarget(std::string_view target, Request& request) {
  if (target.empty() || target.front() != '/') return false;
  const std::size_t mark = target.find('?');
  request.path = std::string(target.substr(0, mark));
  if (mark == std::string_view::npos) return true;
  std::string_view query = target.substr(mark + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t equals = pair.find('=');
    std::string name;
    std::string value;
    if (!Decode(pair.substr(0, equals), name)) return false;
    if (equals != std::string_view::npos && !Decode(pair.substr(equals + 1), value)) return false;
    request.query[name] = value;
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return true;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

class Connection final : public Responder {
 public:
  // The socket belongs to context, which only this connection's thread runs;
  // once ending is set, the connection ends at its next read or write, and
  // one stop of context ends the one it waits in.
  Connection(tcp::socket socket, net::io_context& context, std::uint16_t port,
             const std::atomic<bool>& ending)
      : socket_(std::move(socket)), context_(context), port_(port), ending_(ending) {}

  void Serve(const Handler& handler) {
    boost::beast::flat_buffer buffer(kHeaderLimit);
    for (;;) {
      http::request_parser<http::empty_body> parser;
      parser.header_limit(static_cast<std::uint32_t>(kHeaderLimit));
      const boost::system::error_code error = Await(
          [&](auto done) { http::async_read_header(socket_, buffer, parser, std::move(done)); });
      if (error == http::error::end_of_stream || error == net::error::eof ||
          error == net::error::connection_reset || error == net::error::operation_aborted) {
        return;
      }
      keepAlive_ = false;
      if (error == http::error::header_limit || error == http::error::buffer_overflow) {
        Send(431, "text/plain", "Request header fields too large\n");
        return;
      }
      if (error) {
        Send(400, "text/plain", "Bad request\n");
        return;
      }
      const auto& message = parser.get();
      keepAlive_ = message.keep_alive();
      head_ = message.method() == http::verb::head;
      version_ = message.version();
      if (!Admit(message)) return;
      if (!parser.is_done()) {
        // GET and HEAD carry no body here; the connection cannot be read on
        // past one.
        keepAlive_ = false;
        Send(413, "text/plain", "A request has no body here\n");
        return;
      }
      Request request;
      request.head = head_;
      if (!ParseTarget(std::string_view(message.target().data(), message.target().size()),
                       request)) {
        keepAlive_ = false;
        Send(400, "text/plain", "Bad request\n");
        return;
      }
      handler(request, *this);
      if (!keepAlive_ || failed_) return;
    }
  }

  // Ends the connection gracefully: the response goes out first, and what
  // the client still sends (the rest of a refused request) is read and
  // dropped for a moment, since closing a socket with unread bytes resets
  // the connection and the client may lose the response.
  void Close() {
    boost::system::error_code error;
    socket_.shutdown(tcp::socket::shutdown_send, error);
    if (error || ending_) return;
    char scratch[4096];
    std::size_t dropped = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (dropped < kHeaderLimit * 8 && std::chrono::steady_clock::now() < until) {
#ifdef _WIN32
      WSAPOLLFD waiting{socket_.native_handle(), POLLRDNORM, 0};
      if (WSAPoll(&waiting, 1, 200) <= 0) return;
#else
      pollfd waiting{socket_.native_handle(), POLLIN, 0};
      if (poll(&waiting, 1, 200) <= 0) return;
#endif
      const std::size_t got = socket_.read_some(net::buffer(scratch), error);
      if (error || got == 0) return;
      dropped += got;
    }
  }

  void Send(unsigned status, std::string_view contentType, std::string_view body) override {
    http::response<http::string_body> response(static_cast<http::status>(status), version_);
    AddCommonHeaders(response);
    response.set(http::field::content_type, contentType);
    if (status == 405) response.set(http::field::allow, "GET, HEAD");
    response.keep_alive(keepAlive_);
    response.body() = std::string(body);
    response.prepare_payload();
    boost::system::error_code error;
    if (head_) {
      http::response_serializer<http::string_body> serializer(response);
      error =
          Await([&](auto done) { http::async_write_header(socket_, serializer, std::move(done)); });
    } else {
      error = Await([&](auto done) { http::async_write(socket_, response, std::move(done)); });
    }
    if (error) failed_ = true;
  }

  void BeginStream(std::string_view contentType) override {
    http::response<http::empty_body> response(http::status::ok, version_);
    AddCommonHeaders(response);
    response.set(http::field::content_type, contentType);
    // A stream has no length known in advance: HTTP/1.1 sends it in chunks,
    // HTTP/1.0 to the connection's end.
    if (version_ >= 11) {
      response.chunked(true);
    } else {
      keepAlive_ = false;
    }
    response.keep_alive(keepAlive_);
    http::response_serializer<http::empty_body> serializer(response);
    const boost::system::error_code error =
        Await([&](auto done) { http::async_write_header(socket_, serializer, std::move(done)); });
    if (error) failed_ = true;
    chunked_ = version_ >= 11;
  }

  bool Write(std::string& text) override {
    if (failed_ || head_ || text.empty()) {
      text.clear();
      return !failed_;
    }
    boost::system::error_code error;
    if (chunked_) {
      const auto chunk = http::make_chunk(net::buffer(text));
      error = Await([&](auto done) { net::async_write(socket_, chunk, std::move(done)); });
    } else {
      error =
          Await([&](auto done) { net::async_write(socket_, net::buffer(text), std::move(done)); });
    }
    text.clear();
    if (error) failed_ = true;
    return !failed_;
  }

  void EndStream() override {
    if (failed_ || head_ || !chunked_) return;
    const auto last = http::make_chunk_last();
    const boost::system::error_code error =
        Await([&](auto done) { net::async_write(socket_, last, std::move(done)); });
    if (error) failed_ = true;
  }

 private:
  // Starts one read or write by start, which gives it the completion handler
  // done, and runs the connection's context until it is complete, or until
  // the server ends the connection: then it is cancelled. Gives its result.
  template <class Start>
  boost::system::error_code Await(Start start) {
    if (ending_) return net::error::operation_aborted;
    boost::system::error_code result;
    bool complete = false;
    start([&](boost::system::error_code error, std::size_t) {
      result = error;
      complete = true;
    });
    context_.restart();
    // The server sets ending before it stops the context: a stop that came
    // before the restart is seen here.
    if (ending_) Cancel();
    context_.run();
    if (!complete) {
      // Stopped: the cancelled operation completes at once.
      Cancel();
      context_.restart();
      context_.run();
    }
    return result;
  }

  void Cancel() {
    boost::system::error_code ignored;
    socket_.cancel(ignored);
  }

  // The checks before any handler sees a request; false after refusing it.
  bool Admit(const http::request<http::empty_body>& message) {
    const auto hosts = message.equal_range(http::field::host);
    const std::size_t count = static_cast<std::size_t>(std::distance(hosts.first, hosts.second));
    if (count != 1) {
      keepAlive_ = false;
      Send(400, "text/plain", "A request needs one Host header\n");
      return false;
    }
    const std::string_view host(hosts.first->value().data(), hosts.first->value().size());
    // Built piece by piece: GCC 12 warns falsely of "literal" + string here.
    std::string numeric = "127.0.0.1:";
    numeric += std::to_string(port_);
    std::string named = "localhost:";
    named += std::to_string(port_);
    if (host != numeric && !SameIgnoringCase(host, named)) {
      keepAlive_ = false;
      Send(421, "text/plain", "This server answers only to 127.0.0.1 and localhost\n");
      return false;
    }
    if (message.method() != http::verb::get && message.method() != http::verb::head) {
      keepAlive_ = false;
      Send(405, "text/plain", "Only GET and HEAD are answered here\n");
      return false;
    }
    return true;
  }

  tcp::socket socket_;
  net::io_context& context_;
  std::uint16_t port_;
  const std::atomic<bool>& ending_;
  unsigned version_ = 11;
  bool keepAlive_ = false;
  bool head_ = false;
  bool chunked_ = false;
  bool failed_ = false;
};

// A connection's thread and the context its socket belongs to; done once the
// thread has nothing more to do.
struct Worker {
  std::thread thread;
  std::shared_ptr<net::io_context> context;
  bool done = false;
};

// What the connections share with the server. Each connection holds it: one
// still at work when the server is destroyed serves on until its client
// leaves, and the last one to end frees it.
struct Shared {
  explicit Shared(Handler handler) : handler(std::move(handler)) {}
  Handler handler;
  std::uint16_t port = 0;
  std::atomic<std::size_t> connections{0};
  std::atomic<bool> ending{false};
  std::mutex mutex;           // guards workers and their done
  std::list<Worker> workers;  // the threads not yet joined or let go
};

}  // namespace

struct HttpServer::State {
  explicit State(Handler handler)
      : shared(std::make_shared<Shared>(std::move(handler))), acceptor(context), signals(context) {}
  std::shared_ptr<Shared> shared;
  net::io_context context;
  tcp::acceptor acceptor;
  net::signal_set signals;

  // Each connection's socket belongs to an I/O context of its own, which its
  // thread holds: a connection still at work when the server's context ends
  // then shares nothing with it (the descriptors of one reactor are not
  // closed while that reactor is destroyed).
  void Accept() {
    auto own = std::make_shared<net::io_context>(1);
    acceptor.async_accept(*own, [this, own](boost::system::error_code error, tcp::socket socket) {
      if (error) {
        if (error != net::error::operation_aborted) Accept();
        return;
      }
      if (shared->connections.load() >= kMostConnections) {
        socket.close(error);
      } else {
        ++shared->connections;
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->workers.remove_if([](Worker& worker) {
          if (!worker.done) return false;
          worker.thread.join();
          return true;
        });
        Worker& worker = shared->workers.emplace_back();
        worker.context = own;
        worker.thread =
            std::thread([shared = shared, own, &worker, socket = std::move(socket)]() mutable {
              {
                Connection connection(std::move(socket), *own, shared->port, shared->ending);
                connection.Serve(shared->handler);
                connection.Close();
              }
              --shared->connections;
              std::lock_guard<std::mutex> lock(shared->mutex);
              worker.done = true;
            });
      }
      Accept();
    });
  }
};

HttpServer::HttpServer(Handler handler) : state_(std::make_unique<State>(std::move(handler))) {
  // From here on a stop signal waits for Run, however early it comes.
  state_->signals.add(SIGINT);
  state_->signals.add(SIGTERM);
#ifdef _WIN32
  state_->signals.add(SIGBREAK);
#else
  state_->signals.add(SIGHUP);
#endif
}
HttpServer::~HttpServer() {
  // The connections still open serve on without the server; their entries
  // stay, since each thread marks its own one done at its end.
  std::lock_guard<std::mutex> lock(state_->shared->mutex);
  for (Worker& worker : state_->shared->workers) {
    if (worker.done) {
      worker.thread.join();
    } else {
      worker.thread.detach();
    }
  }
}

bool HttpServer::Listen(std::uint16_t port, std::string& error) {
  boost::system::error_code code;
  tcp::acceptor& acceptor = state_->acceptor;
  const tcp::endpoint endpoint(net::ip::address_v4::loopback(), port);
  acceptor.open(endpoint.protocol(), code);
  if (!code) {
#ifdef _WIN32
    // No other socket may bind this port while the server has it.
    BOOL exclusive = TRUE;
    if (setsockopt(acceptor.native_handle(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive), sizeof exclusive) != 0) {
      code = boost::system::error_code(WSAGetLastError(), boost::system::system_category());
    }
#else
    // On POSIX systems this lets a restarted server bind while connections
    // of the last one linger; it never lets two servers share the port.
    acceptor.set_option(tcp::acceptor::reuse_address(true), code);
#endif
  }
  if (!code) acceptor.bind(endpoint, code);
  if (!code) acceptor.listen(net::socket_base::max_listen_connections, code);
  if (code) {
    const bool taken = code == net::error::address_in_use || code == net::error::access_denied;
    error = taken ? "port " + std::to_string(port) + " of 127.0.0.1 is taken by another program"
                  : "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + code.message();
    return false;
  }
  state_->shared->port = acceptor.local_endpoint().port();
  return true;
}

std::uint16_t HttpServer::Port() const { return state_->shared->port; }

void HttpServer::Run() {
  State& state = *state_;
  state.signals.async_wait([this](boost::system::error_code error, int) {
    if (!error) Stop();
  });
  state.Accept();
  state.context.run();
}

void HttpServer::EndConnections() {
  Shared& shared = *state_->shared;
  shared.ending = true;
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(shared.mutex);
    for (Worker& worker : shared.workers) worker.context->stop();
    workers.splice(workers.end(), shared.workers);
  }
  for (Worker& worker : workers) worker.thread.join();
}

void HttpServer::Stop() {
  net::post(state_->context, [this] {
    boost::system::error_code ignored;
    state_->acceptor.close(ignored);
    state_->signals.cancel(ignored);
    state_->context.stop();
  });
}

}  // namespace cartrix::view
