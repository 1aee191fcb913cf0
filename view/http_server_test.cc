// The server in this process: a server that stops and is destroyed while a
// client still holds a connection open leaves that connection whole; it
// answers the client's next request and lets go of what it shares with the
// server once the client leaves.
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace cartrix::view {
namespace {

// A client socket connected to 127.0.0.1:port; -1 when it could not connect.
int Connect(std::uint16_t port) {
  const int client = socket(AF_INET, SOCK_STREAM, 0);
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

}  // namespace
}  // namespace cartrix::view
