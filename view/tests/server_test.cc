// The server end to end, with real requests on a socket: what it serves, and
// every request a page elsewhere or a curious program could send to reach
// something it must not, refused.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_cartrix.h"
#include "view_server.h"

namespace cartrix::view::tests {
namespace {

namespace fs = std::filesystem;
using cartrix::tests::ListEntries;
using cartrix::tests::ScratchFolder;
using cartrix::tests::WriteBytes;
using Json = nlohmann::json;

// Starts the real viewer on a scratch folder and talks to it over sockets, with raw request text
// where the exact bytes matter. The Served fixture builds the folder, notes its entries, starts a
// server for each test and, after stopping it, checks that the folder is as noted; a test that
// writes files itself must update before_ to match. The Probes table sends one request per case
// through that fixture and checks status and headers. The Stop tests manage servers of their own,
// and the Runs table covers command lines that end without serving.
constexpr std::string_view kHarbor =
    "L  812,  42, -19,  846,  42, -19,  0,  0,  255\r\n"
    "L  846,  42, -19,  846,  88, -18,  0,  0,  255\r\n"
    "P  791,  61, -20, 128, 127, 129, 1, Harbor Bank\r\n";
// Its colour is three nines, which kHarbor has nowhere, so Probes can look for 9,9,9 in a response
// to tell whether this record came out.
constexpr std::string_view kSecret = "L 1, 1, 1, 2, 2, 2, 9, 9, 9\r\n";

// A maps folder with what a server must and must not serve: two zone files
// (one named in Windows-1252 bytes, with a label that is markup), a file that
// is no map, a symbolic link and a folder and a fifo with map names, and a
// secret map outside the folder.
class Served : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path maps = folder_.run();
    WriteBytes(maps / "Qeynos Harbor.txt", kHarbor);
    // The byte E9 is é in Windows-1252 and, followed by a space, is not valid UTF-8, so this name
    // shows whether the server keeps raw bytes apart from the text it displays.
    WriteBytes(maps / "Caf\xE9 Pier.txt", "P 1, 2, 3, 4, 5, 6, 2, <img src=x onerror=alert(1)>\r\n");
    WriteBytes(maps / "notes.md", "L 1, 1, 1, 2, 2, 2, 9, 9, 9\r\n");
    WriteBytes(outside_.run() / "SECRET.TXT", kSecret);
    fs::create_symlink(outside_.run() / "SECRET.TXT", maps / "LINK.TXT");
    fs::create_directory(maps / "SUB.TXT");
    // Listed before the fifo exists, and TearDown removes the fifo before it lists again, so
    // neither listing meets it. The server starts after this, so whatever it changes shows up as a
    // difference.
    before_ = ListEntries(maps);
    ASSERT_EQ(mkfifo((maps / "FIFO.TXT").c_str(), 0644), 0);
    server_ = std::make_unique<ViewServer>(maps);
    ASSERT_NE(server_->port(), 0) << "no address printed";
  }

  void TearDown() override {
    // GoogleTest calls TearDown even when an assertion in SetUp failed, and then there may be no
    // server to stop.
    if (!server_) return;
    EXPECT_EQ(server_->Stop(), 0);
    // Nothing a request did changed the folder.
    fs::remove(folder_.run() / "FIFO.TXT");
    // Compared only after the server has stopped, so nothing it does while ending escapes the
    // check.
    EXPECT_EQ(cartrix::tests::CompareEntries(before_, ListEntries(folder_.run())), "");
  }

  int port() const { return server_->port(); }
  std::string host() const { return "127.0.0.1:" + std::to_string(port()); }

  ScratchFolder folder_;
  ScratchFolder outside_;
  cartrix::tests::Entries before_;
  // Declared last and so destroyed first: the server goes while both folders still exist.
  std::unique_ptr<ViewServer> server_;
};

// What every response carries, and what none does.
void ExpectSafeHeaders(const Response& response, const std::string& what) {
  // The names are looked up in lower case, and at() throws when a header is missing, which
  // GoogleTest reports as a failure of the test.
  EXPECT_EQ(response.headers.at("x-content-type-options"), "nosniff") << what;
  EXPECT_EQ(response.headers.at("content-security-policy"),
            "default-src 'self'; frame-ancestors 'none'")
      << what;
  EXPECT_EQ(response.headers.at("cross-origin-resource-policy"), "same-origin") << what;
  for (const auto& [name, value] : response.headers) {
    EXPECT_FALSE(name.starts_with("access-control-")) << what << ": " << name;
    // File names must not leak into header values either. "Caf" stops before the accented letter,
    // so it matches whether that is sent as Windows-1252, as UTF-8 or percent-encoded.
    for (const char* fileName : {"Qeynos", "Caf", "SECRET", "LINK"}) {
      EXPECT_EQ(value.find(fileName), std::string::npos) << what << ": " << name << ": " << value;
    }
  }
}

TEST_F(Served, ListsTheMapFilesAndNothingElse) {
  const Response response = Get(port(), "/api/maps");
  ASSERT_EQ(response.status, 200);
  ExpectSafeHeaders(response, "/api/maps");
  EXPECT_EQ(response.headers.at("content-type"), "application/json");
  const Json maps = Json::parse(response.body)["maps"];
  // Of the six entries with content or a map's name, notes.md, the link, the folder and the fifo
  // are left out, which leaves the two zone files.
  ASSERT_EQ(maps.size(), 2u) << response.body;
  // The zone is text for display, so byte E9 has become the UTF-8 pair C3 A9. The key below keeps
  // the original byte as %E9, and it is the key that the file parameter takes.
  EXPECT_EQ(maps[0]["zone"], "Caf\xC3\xA9 Pier");
  EXPECT_EQ(maps[0]["key"], "Caf%E9%20Pier.txt");
  EXPECT_EQ(maps[0]["labels"], 1);
  EXPECT_EQ(maps[1]["zone"], "Qeynos Harbor");
  EXPECT_EQ(maps[1]["segments"], 2);
  EXPECT_EQ(maps[1]["labels"], 1);
}

TEST_F(Served, ServesZoneRecordsByTheirListedName) {
  const Response harbor = Get(port(), "/api/map?file=Qeynos%20Harbor.txt");
  ASSERT_EQ(harbor.status, 200);
  ExpectSafeHeaders(harbor, "harbor");
  const Json json = Json::parse(harbor.body);
  // Segments come as one flat array with nine numbers each: two points of three coordinates, then
  // the colour. The two L lines make 18 numbers.
  EXPECT_EQ(json["segments"], Json::parse("[812,42,-19,846,42,-19,0,0,255,846,42,-19,846,88,-18,0,0,255]"));
  // A label holds its seven numbers at 0 to 6, here 791 to 1, and its text at 7.
  EXPECT_EQ(json["labels"][0][7], "Harbor Bank");

  const Response pier = Get(port(), "/api/map?file=Caf%E9%20Pier.txt");
  ASSERT_EQ(pier.status, 200);
  // The label's markup must come back whole from the JSON parser, yet no raw < may stand in the
  // body. Both hold only if the server writes that character as a JSON escape, so the body cannot
  // be taken for HTML.
  EXPECT_EQ(pier.body.find('<'), std::string::npos);
  EXPECT_EQ(Json::parse(pier.body)["labels"][0][7], "<img src=x onerror=alert(1)>");

  const Response picture = Get(port(), "/api/thumbnail?file=Qeynos%20Harbor.txt");
  ASSERT_EQ(picture.status, 200);
  EXPECT_EQ(picture.headers.at("content-type"), "image/bmp");
  // A BMP file begins with the two letters BM.
  EXPECT_TRUE(picture.body.starts_with("BM"));
}

TEST_F(Served, SendsOnlyWhatCameAfterThePagesPosition) {
  const Json first = Json::parse(Get(port(), "/api/map?file=Qeynos%20Harbor.txt").body);
  // A page's position is made of three values from its last answer, sent back unchanged: identity,
  // end and head. The requests below all use this first position, so each one is measured against
  // the original file.
  const std::string position = "&identity=" + first["identity"].get<std::string>() +
                               "&end=" + std::to_string(first["end"].get<std::uint64_t>()) +
                               "&head=" + first["head"].get<std::string>();
  const Json nothing = Json::parse(Get(port(), "/api/map?file=Qeynos%20Harbor.txt" + position).body);
  EXPECT_EQ(nothing["restart"], false);
  EXPECT_EQ(nothing["segments"], Json::array());
  EXPECT_EQ(nothing["labels"], Json::array());

  const fs::path harbor = folder_.run() / "Qeynos Harbor.txt";
  // The file grows by a whole record and half of another. Only the whole one may be sent, since
  // the rest of the line is still to come.
  WriteBytes(harbor, std::string(kHarbor) + "L  1, 2, 3, 4, 5, 6, 7, 8, 9\r\nL  9, 9");
  const Json grown = Json::parse(Get(port(), "/api/map?file=Qeynos%20Harbor.txt" + position).body);
  EXPECT_EQ(grown["restart"], false);
  EXPECT_EQ(grown["segments"], Json::parse("[1,2,3,4,5,6,7,8,9]"));
  // The added record is 28 characters and CR LF, 30 bytes. The end stays before the unfinished
  // line, so a later request would read that line from its start.
  EXPECT_EQ(grown["end"], kHarbor.size() + 30);

  // Replaced by another file: sent again whole.
  WriteBytes(folder_.run() / "NEW.TMP", std::string(kHarbor));
  // The rename puts a different file under the same name. Its bytes equal those the position was
  // taken from, so size and content alone could not show the change.
  fs::rename(folder_.run() / "NEW.TMP", harbor);
  const Json again = Json::parse(Get(port(), "/api/map?file=Qeynos%20Harbor.txt" + position).body);
  EXPECT_EQ(again["restart"], true);
  // Two segments of nine numbers: everything is sent, not only what follows the old end.
  EXPECT_EQ(again["segments"].size(), 18u);
  before_["Qeynos Harbor.txt"] = std::string(kHarbor);
}

struct Probe {
  std::string name;
  std::string request;  // PORT stands for the server's port
  int status;
};

// GoogleTest finds this by its name and signature and prints the case's name in messages instead
// of the bytes of the struct.
void PrintTo(const Probe& probe, std::ostream* out) { *out << probe.name; }

// Served is already a testing::Test, so only the parameter interface is added. Each probe gets a
// folder and a server of its own.
class Probes : public Served, public testing::WithParamInterface<Probe> {};

// The port is known only once the server runs, while the table is written beforehand. Each search
// starts again from the front, and it ends because the digits put in never contain PORT.
std::string WithPort(std::string text, int port) {
  for (std::size_t at; (at = text.find("PORT")) != std::string::npos;) {
    text.replace(at, 4, std::to_string(port));
  }
  return text;
}

TEST_P(Probes, AreAnsweredSafely) {
  const Probe& probe = GetParam();
  const Response response = Exchange(port(), WithPort(probe.request, port()));
  ASSERT_EQ(response.status, probe.status) << probe.name << "\n" << response.body;
  ExpectSafeHeaders(response, probe.name);
  // This looks for the secret in refusals as well, so an error page that quoted the record would
  // fail too.
  EXPECT_EQ(response.body.find("9,9,9"), std::string::npos) << "the secret map came out";
  if (probe.status == 405) {
    EXPECT_EQ(response.headers.at("allow"), "GET, HEAD");
  }
  // The server still answers afterwards.
  EXPECT_EQ(Get(port(), "/").status, 200);
}

const std::string kHost = "Host: 127.0.0.1:PORT\r\n";
// Connection: close asks the server to end the connection after its response. Cases that need
// other framing, such as those with a body, write their request out in full.
std::string Request(const std::string& line, const std::string& headers = kHost) {
  return line + "\r\n" + headers + "Connection: close\r\n\r\n";
}

// A Host that is not this server's own name and port gets 421; a missing or doubled one gets 400,
// as do malformed targets. Other methods than GET and HEAD get 405, bodies 413 and overlong
// requests 431. A name that is not exactly a listed map gets 404, whether it is a path, a link, a
// folder, a fifo or differs only in case. CrossOriginGet is answered with 200, but
// ExpectSafeHeaders demands that no access-control header comes with it, so a browser keeps the
// answer from the foreign page.
INSTANTIATE_TEST_SUITE_P(
    Requests, Probes,
    testing::Values(
        Probe{"IndexPage", Request("GET / HTTP/1.1"), 200},
        Probe{"HeadOfRecords", Request("HEAD /api/map?file=Qeynos%20Harbor.txt HTTP/1.1"), 200},
        Probe{"LocalhostHost", Request("GET / HTTP/1.1", "Host: LocalHost:PORT\r\n"), 200},
        Probe{"ForeignHost", Request("GET / HTTP/1.1", "Host: evil.example\r\n"), 421},
        Probe{"ForeignHostWithPort", Request("GET / HTTP/1.1", "Host: evil.example:PORT\r\n"), 421},
        Probe{"OtherPort", Request("GET / HTTP/1.1", "Host: 127.0.0.1:1\r\n"), 421},
        Probe{"HostWithoutPort", Request("GET / HTTP/1.1", "Host: 127.0.0.1\r\n"), 421},
        Probe{"NoHost", Request("GET / HTTP/1.1", ""), 400},
        Probe{"NoHostOldVersion", Request("GET / HTTP/1.0", ""), 400},
        Probe{"TwoHosts", Request("GET / HTTP/1.1", kHost + "Host: evil.example\r\n"), 400},
        Probe{"Post", Request("POST / HTTP/1.1"), 405},
        Probe{"Put", Request("PUT /api/map?file=Qeynos%20Harbor.txt HTTP/1.1"), 405},
        Probe{"Delete", Request("DELETE /api/map?file=Qeynos%20Harbor.txt HTTP/1.1"), 405},
        Probe{"CorsPreflight",
              Request("OPTIONS /api/maps HTTP/1.1",
                      kHost + "Origin: http://evil.example\r\nAccess-Control-Request-Method: GET\r\n"),
              405},
        Probe{"CrossOriginGet", Request("GET /api/maps HTTP/1.1", kHost + "Origin: http://evil.example\r\n"),
              200},
        Probe{"Body", "GET / HTTP/1.1\r\n" + kHost + "Content-Length: 5\r\n\r\nhello", 413},
        Probe{"ChunkedBody", "GET / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
              413},
        Probe{"OverlongUrl", Request("GET /api/map?file=" + std::string(20000, 'a') + " HTTP/1.1"), 431},
        Probe{"OverlongHeaders", Request("GET / HTTP/1.1", kHost + "X-Filler: " + std::string(9000, 'b') + "\r\n"),
              431},
        Probe{"DotDotPath", Request("GET /../SECRET.TXT HTTP/1.1"), 404},
        Probe{"EncodedDotDotPath", Request("GET /%2e%2e/%2e%2e/SECRET.TXT HTTP/1.1"), 404},
        Probe{"DotDotName", Request("GET /api/map?file=../SECRET.TXT HTTP/1.1"), 404},
        Probe{"EncodedSlashName", Request("GET /api/map?file=..%2F..%2FSECRET.TXT HTTP/1.1"), 404},
        Probe{"BackslashName", Request("GET /api/map?file=..%5CSECRET.TXT HTTP/1.1"), 404},
        Probe{"AbsoluteName", Request("GET /api/map?file=%2Fetc%2Fpasswd HTTP/1.1"), 404},
        Probe{"EncodedNul", Request("GET /api/map?file=Qeynos%20Harbor.txt%00.png HTTP/1.1"), 404},
        Probe{"RawNul", Request(std::string("GET /api/map?file=Qeynos\0 HTTP/1.1", 35)), 400},
        Probe{"BrokenEscape", Request("GET /api/map?file=%zz HTTP/1.1"), 400},
        Probe{"AbsoluteFormTarget", Request("GET http://127.0.0.1:PORT/ HTTP/1.1"), 400},
        Probe{"SymbolicLink", Request("GET /api/map?file=LINK.TXT HTTP/1.1"), 404},
        Probe{"FolderWithMapName", Request("GET /api/map?file=SUB.TXT HTTP/1.1"), 404},
        Probe{"FifoWithMapName", Request("GET /api/map?file=FIFO.TXT HTTP/1.1"), 404},
        Probe{"NoMapFile", Request("GET /api/map?file=notes.md HTTP/1.1"), 404},
        Probe{"StagingAsMap", Request("GET /api/thumbnail?file=CARTRIXQ.TMP HTTP/1.1"), 404},
        Probe{"PageFolder", Request("GET /page/../index.html HTTP/1.1"), 404},
        Probe{"CaseOfName", Request("GET /api/map?file=qeynos%20harbor.txt HTTP/1.1"), 404}),
    [](const testing::TestParamInfo<Probe>& info) { return info.param.name; });

TEST_F(Served, HeadSendsNoBody) {
  const Response response =
      Exchange(port(), Request("HEAD /api/maps HTTP/1.1", "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n"));
  EXPECT_EQ(response.status, 200);
  // The HeadOfRecords probe does not check for an empty body, so that half of HEAD is checked
  // here.
  EXPECT_EQ(response.body, "");
}

TEST_F(Served, ListensOnTheLoopbackAddressAlone) {
  // 127.0.0.2 reaches this machine too, but a socket bound to 127.0.0.1 only
  // does not answer it (one bound to 0.0.0.0 would).
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port()));
  address.sin_addr.s_addr = htonl(0x7F000002);
  EXPECT_NE(connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(sock);
  // The same for the IPv6 loopback address, ::1. On a machine without IPv6 the socket is -1 and
  // connect fails as well, so the expectation still holds.
  const int sock6 = socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 address6{};
  address6.sin6_family = AF_INET6;
  address6.sin6_port = htons(static_cast<std::uint16_t>(port()));
  address6.sin6_addr = in6addr_loopback;
  EXPECT_NE(connect(sock6, reinterpret_cast<sockaddr*>(&address6), sizeof address6), 0);
  close(sock6);
}

TEST_F(Served, SecondServerOnTheSamePortFailsClearly) {
  const cartrix::tests::RunResult second = cartrix::tests::RunProgram(
      CARTRIX_VIEW_BINARY, folder_.run(), {"--no-open", "--port", std::to_string(port())},
      std::chrono::seconds(10));
  // A second server that started after all would run until the time limit, so an exit of its own
  // comes first among the checks.
  EXPECT_TRUE(second.exited);
  EXPECT_EQ(second.exitStatus, 1);
  EXPECT_EQ(second.out, "");
  // The whole message is compared, so nothing else may appear on standard error.
  EXPECT_EQ(second.err, "cartrix-view: port " + std::to_string(port()) +
                            " of 127.0.0.1 is taken by another program\n");
  EXPECT_EQ(Get(port(), "/").status, 200);  // the first goes on
}

// A stop ends the viewer with 0 while clients still hold connections open:
// one idle after a response, one that sent half a request; both see their
// connection end.
TEST(Stop, EndsTheConnectionsStillOpenAndTheViewerWithZero) {
  ScratchFolder folder;
  WriteBytes(folder.run() / "Qeynos Harbor.txt", kHarbor);
  ViewServer server(folder.run());
  ASSERT_NE(server.port(), 0);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  // The first request is complete and does not ask for a close, so HTTP/1.1 keeps its connection
  // open after the answer. The second lacks the empty line that ends the headers, so the server is
  // still waiting for the rest when the stop comes.
  const std::string requests[] = {"GET /api/maps HTTP/1.1\r\n" + host + "\r\n",
                                  "GET /api/maps HTTP/1.1\r\n"};
  std::vector<int> clients;
  for (const std::string& request : requests) {
    const int client = Connect(server.port());
    ASSERT_GE(client, 0);
    clients.push_back(client);
    // With this limit a recv that gets nothing for ten seconds returns -1, so a server that leaves
    // a connection open fails the test instead of hanging it.
    const timeval limit{10, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // MSG_NOSIGNAL turns a connection closed early into a failed send; without it SIGPIPE could
    // end the whole test program.
    ASSERT_EQ(send(client, request.data(), request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request.size()));
  }
  // The whole request is answered first: the connection waits for the next.
  std::string answer;
  char bytes[4096];
  // The answer may arrive in several pieces. The list of maps is an array closed inside an object,
  // so ]} marks its end.
  while (!answer.ends_with("]}")) {
    const ssize_t got = recv(clients[0], bytes, sizeof bytes, 0);
    ASSERT_GT(got, 0) << answer;
    answer.append(bytes, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(server.Stop(SIGTERM), 0);
  for (const int client : clients) {
    // 0 means the server closed the connection in order; a reset or the time limit would give -1.
    // For the half request it also shows that no response was sent.
    EXPECT_EQ(recv(client, bytes, sizeof bytes, 0), 0);
    close(client);
  }
}

// Stop signals that keep coming while the viewer ends change nothing: it
// ends with 0, never by one of them.
TEST(Stop, SignalsWhileTheViewerEndsChangeNothing) {
  // Where in the viewer's ending a signal lands differs from run to run, so one run would prove
  // little.
  for (int run = 0; run < 10; ++run) {
    ScratchFolder folder;
    ViewServer server(folder.run());
    ASSERT_NE(server.port(), 0);
    ASSERT_EQ(server.Stop(SIGTERM, true), 0) << "run " << run;
  }
}

// The live state: the status file read, the staging file's bytes that belong
// to the zone, and neither of the names the status gives used as a path.
TEST_F(Served, LiveStateHoldsTheZonesPendingRecordsOnly) {
  // Without a status file the answer is still well-formed JSON that says nothing is live.
  EXPECT_EQ(Json::parse(Get(port(), "/api/live").body), Json::parse("{\"live\":false}"));
  const std::string pending = "L  846,  88, -18,  812,  89, -18,  255,  0,  0\r\n";
  const std::string notYours = "L  1,  1, 1,  2,  2, 2,  1,  2,  3\r\n";
  // The staging file holds two records, but the status gives stagingBytes as the length of the
  // first. The second must therefore not appear in the answer.
  WriteBytes(folder_.run() / "CARTRIXQ.TMP", pending + notYours);
  auto status = [&](const std::string& zoneFile, const std::string& staging) {
    return "{\"format\":1,\"sequence\":4,\"following\":true,\"log\":\"eq2log_Bob.txt\","
           "\"zone\":\"Qeynos Harbor\",\"zoneFile\":\"" + zoneFile + "\",\"staging\":\"" + staging +
           "\",\"stagingBytes\":" + std::to_string(pending.size()) +
           ",\"drawing\":\"outline\",\"colour\":[255,0,0],\"locations\":["
           "{\"point\":[812,89,-18],\"time\":1354411987,\"heading\":90}]}\r\n";
  };
  // Written after the staging file, so the status never names bytes that are not there yet.
  WriteBytes(folder_.run() / "CARTRIX.JSN", status("Qeynos Harbor.txt", "CARTRIXQ.TMP"));
  const Response response = Get(port(), "/api/live");
  ASSERT_EQ(response.status, 200);
  ExpectSafeHeaders(response, "live");
  const Json live = Json::parse(response.body);
  EXPECT_EQ(live["live"], true);
  EXPECT_EQ(live["zone"], "Qeynos Harbor");
  EXPECT_EQ(live["zoneFileKey"], "Qeynos%20Harbor.txt");
  EXPECT_EQ(live["sequence"], 4);
  EXPECT_EQ(live["locations"][0]["heading"], 90);
  // Nine numbers, one segment: the record beyond stagingBytes was left out.
  EXPECT_EQ(live["staging"]["segments"], Json::parse("[846,88,-18,812,89,-18,255,0,0]"));

  WriteBytes(folder_.run() / "CARTRIX.JSN", status("../../SECRET.TXT", "../SECRET.TXT"));
  const Json strange = Json::parse(Get(port(), "/api/live").body);
  // A zone file given as a path matches no map in the folder, so there is no key for the page to
  // ask with.
  EXPECT_TRUE(strange["zoneFileKey"].is_null());
  EXPECT_EQ(strange["staging"]["segments"].size(), 9u);  // still CARTRIXQ.TMP
  // The test added both files itself, so they join the expected entries; otherwise TearDown would
  // report them as changes.
  before_["CARTRIX.JSN"] = cartrix::tests::ReadBytes(folder_.run() / "CARTRIX.JSN");
  before_["CARTRIXQ.TMP"] = pending + notYours;
}

struct ViewRun {
  std::string name;
  std::vector<std::string> args;
  int status;
  std::string out;  // the start of standard output
  std::string err;  // the start of standard error
};

void PrintTo(const ViewRun& run, std::ostream* out) { *out << run.name; }

// No server fixture here: these command lines end by themselves, and each gets an empty folder.
class Runs : public testing::TestWithParam<ViewRun> {};

TEST_P(Runs, EndWithTheirStatus) {
  const ViewRun& run = GetParam();
  ScratchFolder folder;
  const cartrix::tests::RunResult result =
      cartrix::tests::RunProgram(CARTRIX_VIEW_BINARY, folder.run(), run.args, std::chrono::seconds(10));
  // A command line that wrongly began to serve would not end by itself and would fail here after
  // ten seconds.
  ASSERT_TRUE(result.exited) << cartrix::tests::DescribeEnd(result);
  EXPECT_EQ(result.exitStatus, run.status);
  EXPECT_TRUE(result.out.starts_with(run.out)) << result.out;
  EXPECT_TRUE(result.err.starts_with(run.err)) << result.err;
  // Every string starts with an empty one, so the prefix checks above say nothing when no output
  // is expected. An empty expectation therefore demands that the stream is empty.
  if (run.out.empty()) {
    EXPECT_EQ(result.out, "");
  }
  if (run.err.empty()) {
    EXPECT_EQ(result.err, "");
  }
}

// The cases cover the three statuses: 0 for information asked for, 2 for a wrong command line and
// 1 for a folder that cannot be served. The first two write to standard output alone, the others
// to standard error alone.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Runs,
    testing::Values(
        ViewRun{"Version", {"--version"}, 0, "cartrix-view " CARTRIX_VERSION_TEXT "\n", ""},
        ViewRun{"Help", {"--help"}, 0, "Usage: cartrix-view [OPTION]... [FOLDER]\n", ""},
        ViewRun{"UsageError", {"--port", "x"}, 2, "",
            "cartrix-view: --port wants a port number from 0 to 65535, not 'x'\n"
            "Try 'cartrix-view --help' for more information.\n"},
        ViewRun{"MissingFolder", {"--no-open", "no-such-folder"}, 1, "",
            "cartrix-view: no-such-folder: no such folder or log\n"}),
    [](const testing::TestParamInfo<ViewRun>& info) { return info.param.name; });

}  // namespace
}  // namespace cartrix::view::tests
