// The IPP client against a printer played by a thread of the test: it records each request's
// bytes (request line, header fields, IPP body) and gives the answers the case queues, so the
// path, the Host field, the attributes, what stays out of them, the retries of a busy printer and
// the words of a refusal are each seen as a printer sees them.
#include "engine/ipp_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rostelle::engine {
namespace {

struct Request {
  std::string head;  // request line and header fields
  std::string body;  // the IPP message and the document
};

// A global IPv6 address of this machine ("" when it has none): libcups names a loopback host
// "localhost", so only another address shows how it writes an IPv6 host.
std::string GlobalIpv6Address() {
  std::ifstream in("/proc/net/if_inet6");
  std::string hex, index, length, scope, flags, name;
  while (in >> hex >> index >> length >> scope >> flags >> name) {
    if (scope != "00" || hex.size() != 32) continue;
    std::string text;
    for (int i = 0; i < 32; i += 4) text += (i ? ":" : "") + hex.substr(i, 4);
    in6_addr a;
    char out[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET6, text.c_str(), &a) == 1 && inet_ntop(AF_INET6, &a, out, sizeof out)) {
      return out;
    }
  }
  return "";
}

// Listens on a port of the loopback address of `family` (or on IPv6 address `ipv6`) and answers
// each request with the next IPP status of `statuses` (the last one again once they run out).
class FakePrinter {
 public:
  FakePrinter(int family, std::vector<int> statuses, const std::string& ipv6 = "")
      : statuses_(std::move(statuses)) {
    fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage storage{};
    socklen_t size;
    if (family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
      a->sin6_family = AF_INET6;
      a->sin6_addr = in6addr_loopback;
      if (!ipv6.empty()) inet_pton(AF_INET6, ipv6.c_str(), &a->sin6_addr);
      size = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&storage);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof *a;
    }
    auto* addr = reinterpret_cast<sockaddr*>(&storage);
    if (bind(fd_, addr, size) != 0 || listen(fd_, 4) != 0 || getsockname(fd_, addr, &size) != 0) {
      return;
    }
    port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakePrinter() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  int port() const { return port_; }
  // From now on a request without "Authorization: Basic `credentials`" (base64 already) is
  // answered 401, as a printer that wants its users to sign in.
  void RequireBasic(const std::string& credentials) {
    std::lock_guard<std::mutex> lock(mutex_);
    basic_ = credentials;
  }
  std::vector<Request> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  // Reads until `in` holds `n` bytes; false when the client stopped.
  static bool ReadTo(int c, std::string* in, std::size_t n) {
    char chunk[65536];
    while (in->size() < n) {
      pollfd p{c, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) return false;
      ssize_t got = read(c, chunk, sizeof chunk);
      if (got <= 0) return false;
      in->append(chunk, static_cast<std::size_t>(got));
    }
    return true;
  }
  static bool ReadLine(int c, std::string* in, std::size_t from, std::size_t* end) {
    while ((*end = in->find("\r\n", from)) == std::string::npos) {
      if (!ReadTo(c, in, in->size() + 1)) return false;
    }
    return true;
  }

  void Serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string in;
      while (ServeOne(c, &in)) {
      }
      close(c);
    }
  }

  bool ServeOne(int c, std::string* in) {
    std::size_t end;
    while ((end = in->find("\r\n\r\n")) == std::string::npos) {
      if (!ReadTo(c, in, in->size() + 1)) return false;
    }
    Request r;
    r.head = in->substr(0, end + 2);
    in->erase(0, end + 4);
    std::string lower = r.head;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower.find("expect: 100-continue") != std::string::npos) {
      Send(c, "HTTP/1.1 100 Continue\r\n\r\n");
    }
    if (std::size_t at = lower.find("content-length: "); at != std::string::npos) {
      std::size_t n = std::stoul(lower.substr(at + 16));
      if (!ReadTo(c, in, n)) return false;
      r.body = in->substr(0, n);
      in->erase(0, n);
    } else if (lower.find("transfer-encoding: chunked") != std::string::npos) {
      for (;;) {
        if (!ReadLine(c, in, 0, &end)) return false;
        std::size_t n = std::stoul(in->substr(0, end), nullptr, 16);
        if (!ReadTo(c, in, end + 2 + n + 2)) return false;
        r.body += in->substr(end + 2, n);
        in->erase(0, end + 2 + n + 2);
        if (n == 0) break;
      }
    }
    int status;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(r);
      if (!basic_.empty() && r.head.find("Authorization: Basic " + basic_) == std::string::npos) {
        Send(c, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"printer\"\r\n"
                "Content-Length: 0\r\n\r\n");
        return true;
      }
      status = statuses_[std::min(requests_.size(), statuses_.size()) - 1];
    }
    // Version 2.0, the status, the request's id, the charset and language, end of attributes.
    std::string ipp("\x02\x00", 2);
    ipp += static_cast<char>(status >> 8);
    ipp += static_cast<char>(status & 0xFF);
    ipp += r.body.size() >= 8 ? r.body.substr(4, 4) : std::string(4, '\0');
    ipp += '\x01';
    auto attribute = [&](char tag, const std::string& name, const std::string& value) {
      ipp += tag;
      ipp += static_cast<char>(name.size() >> 8);
      ipp += static_cast<char>(name.size() & 0xFF);
      ipp += name;
      ipp += static_cast<char>(value.size() >> 8);
      ipp += static_cast<char>(value.size() & 0xFF);
      ipp += value;
    };
    attribute('\x47', "attributes-charset", "utf-8");
    attribute('\x48', "attributes-natural-language", "en");
    ipp += '\x03';
    Send(c, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                std::to_string(ipp.size()) + "\r\n\r\n" + ipp);
    return true;
  }
  static void Send(int c, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t put = send(c, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (put <= 0) return;
      done += static_cast<std::size_t>(put);
    }
  }

  std::vector<int> statuses_;
  std::string basic_;
  int fd_ = -1;
  int port_ = 0;
  bool stop_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Request> requests_;
};

// The value of the first attribute `name` in an IPP request body; "" when it has none.
std::string Attribute(const std::string& body, const std::string& name) {
  std::size_t at = 9;  // version, operation, request id, the first group's tag
  while (at + 3 <= body.size()) {
    unsigned char tag = static_cast<unsigned char>(body[at]);
    if (tag < 0x10) {  // a group's tag, or the end
      if (tag == 0x03) break;
      ++at;
      continue;
    }
    auto length = [&](std::size_t p) {
      return static_cast<std::size_t>(static_cast<unsigned char>(body[p]) << 8 |
                                      static_cast<unsigned char>(body[p + 1]));
    };
    std::size_t name_length = length(at + 1);
    std::string n = body.substr(at + 3, name_length);
    std::size_t value_at = at + 3 + name_length;
    std::size_t value_length = length(value_at);
    if (n == name) return body.substr(value_at + 2, value_length);
    at = value_at + 2 + value_length;
  }
  return "";
}

std::string RequestLine(const Request& r) { return r.head.substr(0, r.head.find("\r\n")); }

std::string HeaderField(const Request& r, const std::string& name) {
  std::size_t at = r.head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "";
  at += name.size() + 4;
  return r.head.substr(at, r.head.find("\r\n", at) - at);
}

class IppClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ipp-client-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    pdf_ = dir_ + "/job.pdf";
    std::ofstream(pdf_) << "%PDF-1.4\n%%EOF\n";
  }
  void TearDown() override {
    unlink(pdf_.c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_, pdf_;
};

TEST_F(IppClientTest, TheAddressIsEncodedAndItsCredentialsStayOut) {
  FakePrinter printer(AF_INET, {0x0000});
  ASSERT_NE(printer.port(), 0);
  std::string port = std::to_string(printer.port());
  std::string error;
  ASSERT_TRUE(IppPrintPdf("ipp://alice:s3cret@127.0.0.1:" + port +
                              "/my%20queue%0D%0AX-Injected:%201",
                          pdf_, "Labels", &error))
      << error;
  std::vector<Request> requests = printer.requests();
  ASSERT_EQ(requests.size(), 1u);
  const Request& r = requests[0];
  EXPECT_EQ(RequestLine(r), "POST /my%20queue%0D%0AX-Injected:%201 HTTP/1.1");
  EXPECT_EQ(HeaderField(r, "X-Injected"), "") << r.head;
  // (libcups names a loopback host "localhost" in the Host field.)
  EXPECT_EQ(HeaderField(r, "Host"), "localhost:" + port);
  EXPECT_EQ(Attribute(r.body, "printer-uri"),
            "ipp://127.0.0.1:" + port + "/my%20queue%0D%0AX-Injected:%201");
  EXPECT_EQ(Attribute(r.body, "job-name"), "Labels");
  EXPECT_EQ(Attribute(r.body, "document-format"), "application/pdf");
  EXPECT_EQ((r.head + r.body).find("s3cret"), std::string::npos);
  EXPECT_EQ(r.body.find("alice"), std::string::npos);
  EXPECT_NE(r.body.find("%PDF-1.4"), std::string::npos) << "the document follows the request";
}

// A printer that wants a password gets the one the user types when asked, never one kept; with
// nobody to ask, the job is refused in words.
TEST_F(IppClientTest, APasswordIsAskedForWhenThePrinterWantsOne) {
  FakePrinter printer(AF_INET, {0x0000});
  ASSERT_NE(printer.port(), 0);
  printer.RequireBasic("YWxpY2U6dHlwZWQ=");  // alice:typed
  const std::string address = "ipp://alice@127.0.0.1:" + std::to_string(printer.port()) + "/ipp";
  std::string error;
  SetPasswordQuestion(nullptr);
  EXPECT_FALSE(IppPrintPdf(address, pdf_, "Labels", &error));
  EXPECT_NE(error.find("did not take the job"), std::string::npos) << error;

  std::vector<std::string> asked;
  SetPasswordQuestion([&](const std::string& user, const std::string& where, std::string* pw) {
    asked.push_back(user + " " + where);
    *pw = "typed";
    return true;
  });
  error.clear();
  EXPECT_TRUE(IppPrintPdf(address, pdf_, "Labels", &error)) << error;
  SetPasswordQuestion(nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "alice ipp://127.0.0.1:" + std::to_string(printer.port()) + "/ipp");
  std::vector<Request> requests = printer.requests();
  ASSERT_FALSE(requests.empty());
  for (const Request& r : requests) EXPECT_EQ(r.body.find("typed"), std::string::npos);
}

TEST_F(IppClientTest, AnIpv6HostKeepsItsBrackets) {
  std::string host = GlobalIpv6Address();
  if (host.empty()) GTEST_SKIP() << "this machine has no global IPv6 address";
  FakePrinter printer(AF_INET6, {0x0000}, host);
  ASSERT_NE(printer.port(), 0);
  std::string port = std::to_string(printer.port());
  std::string error;
  ASSERT_TRUE(IppPrintPdf("ipp://[" + host + "]:" + port + "/ipp/print", pdf_, "Labels", &error))
      << error;
  ASSERT_EQ(printer.requests().size(), 1u);
  EXPECT_EQ(HeaderField(printer.requests()[0], "Host"), "[" + host + "]:" + port);
  EXPECT_EQ(Attribute(printer.requests()[0].body, "printer-uri"),
            "ipp://[" + host + "]:" + port + "/ipp/print");
}

TEST_F(IppClientTest, ABusyPrinterIsAskedAgainABoundedNumberOfTimes) {
  struct Case {
    const char* name;
    std::vector<int> statuses;
    bool printed;
    std::size_t requests;
  } cases[] = {
      {"busy twice, then taken", {0x0507, 0x0507, 0x0000}, true, 3},
      {"busy for good", {0x0507}, false, 6},
  };
  for (const Case& c : cases) {
    FakePrinter printer(AF_INET, c.statuses);
    std::string error;
    bool printed = IppPrintPdf("ipp://127.0.0.1:" + std::to_string(printer.port()) + "/ipp/print",
                               pdf_, "Labels", &error);
    EXPECT_EQ(printed, c.printed) << c.name << ": " << error;
    EXPECT_EQ(printer.requests().size(), c.requests) << c.name;
    if (!c.printed) {
      EXPECT_NE(error.find("busy"), std::string::npos) << error;
      EXPECT_EQ(error.find("0x"), std::string::npos) << error;
    }
  }
}

TEST_F(IppClientTest, ARefusalIsToldInWordsWithoutTheCredentials) {
  FakePrinter printer(AF_INET, {0x0400});
  std::string port = std::to_string(printer.port());
  std::string error;
  EXPECT_FALSE(IppPrintPdf("ipp://alice:s3cret@127.0.0.1:" + port + "/ipp/print", pdf_, "Labels",
                           &error));
  EXPECT_EQ(printer.requests().size(), 1u) << "a refusal is not retried";
  EXPECT_NE(error.find("ipp://127.0.0.1:" + port + "/ipp/print"), std::string::npos) << error;
  EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
  EXPECT_EQ(error.find("alice"), std::string::npos) << error;
  EXPECT_EQ(error.find("0x"), std::string::npos) << error;

  std::string closed = "ipp://bob:pw@127.0.0.1:1/ipp/print";
  EXPECT_FALSE(IppPrintPdf(closed, pdf_, "Labels", &error));
  EXPECT_EQ(error.find("pw@"), std::string::npos) << error;
  EXPECT_NE(error.find("ipp://127.0.0.1:1/ipp/print"), std::string::npos) << error;
}

TEST_F(IppClientTest, AnAddressTooLongOrNotAPrinterIsRefusedBeforeSending) {
  std::string error;
  for (const std::string& uri : {"ipp://127.0.0.1:1/" + std::string(70000, 'q'),
                                 std::string("ftp://127.0.0.1/queue"), std::string("ipp://")}) {
    EXPECT_FALSE(IppPrintPdf(uri, pdf_, "Labels", &error)) << uri.substr(0, 40);
    EXPECT_EQ(error.rfind("The printer address is ", 0), 0u) << error.substr(0, 80);
  }
}

}  // namespace
}  // namespace rostelle::engine
