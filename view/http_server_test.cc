// The server in this process: a server that stops and is destroyed while a
// client still holds a connection open leaves that connection whole; it
// answers the client's next request and lets go of what it shares with the
// server once the client leaves. Ending the connections instead ends each in
// the read or write it waits in and joins its thread.
#include "http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace cartrix::view {
namespace {

// A client socket connected to 127.0.0.1:port; -1 when it could not connect.
// A receive buffer size other than 0 is set before it connects.
int Connect(std::uint16_t port, int receiveBuffer = 0) {
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  if (receiveBuffer != 0) {
    setsockopt(client, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(client);
    return -1;
  }
  timeval limit{10, 0};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return client;
}

// Sends a keep-alive GET of target and reads one response whose body ends
// with the marker; gives what came ("" when nothing did).
std::string Ask(int client, std::uint16_t port, const std::string& target) {
  const std::string request =
      "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  if (send(client, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    return "";
  }
  std::string response;
  char bytes[4096];
  while (!response.ends_with("<end>\n")) {
    const ssize_t got = recv(client, bytes, sizeof bytes, 0);
    if (got <= 0) break;
    response.append(bytes, static_cast<std::size_t>(got));
  }
  return response;
}

TEST(HttpServer, AConnectionOpenWhenTheServerIsDestroyedServesOnUntilItsClientLeaves) {
  // The handler holds a token: it lives as long as anything may still call it.
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> handlerAlive = token;
  auto server = std::make_unique<HttpServer>(
      [token = std::move(token)](const Request& request, Responder& responder) {
        responder.Send(200, "text/plain", request.path + " <end>\n");
      });
  std::string error;
  ASSERT_TRUE(server->Listen(0, error)) << error;
  const std::uint16_t port = server->Port();
  std::thread running([&] { server->Run(); });

  const int client = Connect(port);
  ASSERT_GE(client, 0);
  EXPECT_NE(Ask(client, port, "/first").find("200 OK"), std::string::npos);
  // The connection is open and waits for the next request while the server
  // stops and goes.
  server->Stop();
  running.join();
  server.reset();
  EXPECT_FALSE(handlerAlive.expired());

  const std::string second = Ask(client, port, "/second");
  EXPECT_NE(second.find("200 OK"), std::string::npos) << second;
  EXPECT_NE(second.find("/second <end>"), std::string::npos) << second;
  close(client);
  // Once its client has left, the connection lets go of the handler.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!handlerAlive.expired() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(handlerAlive.expired());
}

// How a client holds its connection open while the server ends: idle after a
// response, waiting for its next request; or reading nothing of a response
// that never ends, so that the server waits in a write.
enum class Holder { kIdleAfterAResponse, kNotReadingAStream };

class EndingConnections : public testing::TestWithParam<Holder> {};

TEST_P(EndingConnections, EndsTheConnectionInItsWaitAndJoinsItsThread) {
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> handlerAlive = token;
  auto streamed = std::make_shared<std::atomic<std::size_t>>(0);
  auto server = std::make_unique<HttpServer>(
      [token = std::move(token), streamed](const Request& request, Responder& responder) {
        if (request.path != "/stream") {
          return responder.Send(200, "text/plain", request.path + " <end>\n");
        }
        responder.BeginStream("text/plain");
        for (;;) {
          std::string text(64 * 1024, 'x');
          if (!responder.Write(text)) return;
          *streamed += 64 * 1024;
        }
      });
  std::string error;
  ASSERT_TRUE(server->Listen(0, error)) << error;
  const std::uint16_t port = server->Port();
  std::thread running([&] { server->Run(); });

  const int client = Connect(port, 4096);
  ASSERT_GE(client, 0);
  if (GetParam() == Holder::kIdleAfterAResponse) {
    EXPECT_NE(Ask(client, port, "/first").find("200 OK"), std::string::npos);
  } else {
    const std::string request =
        "GET /stream HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    ASSERT_EQ(send(client, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
    // Once the buffers between them are full, the stream stands still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::size_t seen = 0;
    do {
      seen = *streamed;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    } while ((seen == 0 || seen != *streamed) && std::chrono::steady_clock::now() < deadline);
    EXPECT_GT(seen, 0u);
  }

  server->Stop();
  running.join();
  std::promise<void> ended;
  std::future<void> endedSoon = ended.get_future();
  std::thread ending([&] {
    server->EndConnections();
    ended.set_value();
  });
  if (endedSoon.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Left as it hangs, so that the test fails instead of waiting with it.
    ending.detach();
    static_cast<void>(server.release());
    close(client);
    FAIL() << "the connection did not end";
  }
  ending.join();
  // Every connection thread is gone with what it held of the handler.
  server.reset();
  EXPECT_TRUE(handlerAlive.expired());

  // The client sees the connection end, after what was sent before it.
  char bytes[65536];
  ssize_t got = 0;
  do {
    got = recv(client, bytes, sizeof bytes, 0);
  } while (got > 0);
  EXPECT_TRUE(got == 0 || errno == ECONNRESET) << "the connection is still open";
  close(client);
}

INSTANTIATE_TEST_SUITE_P(Holders, EndingConnections,
                         testing::Values(Holder::kIdleAfterAResponse, Holder::kNotReadingAStream),
                         [](const testing::TestParamInfo<Holder>& info) {
                           return std::string(info.param == Holder::kIdleAfterAResponse
                                                  ? "IdleAfterAResponse"
                                                  : "NotReadingAStream");
                         });

}  // namespace
}  // namespace cartrix::view
