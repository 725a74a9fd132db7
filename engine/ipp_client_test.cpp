// The IPP client against a printer played by a thread of the test: it reads the whole request,
// then gives the answer the case sets, so a good answer, a refusal and a header too long to
// read are each seen as the client takes them.
#include "engine/ipp_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace rostelle::engine {
namespace {

// Listens on a port of 127.0.0.1 and answers one request with `answer`.
class FakePrinter {
 public:
  explicit FakePrinter(std::string answer) : answer_(std::move(answer)) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakePrinter() {
    shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  int port() const { return port_; }

 private:
  void Serve() {
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    // The request's header, then as many bytes as its Content-Length says.
    std::string in;
    char chunk[4096];
    std::size_t wanted = std::string::npos;
    while (wanted == std::string::npos || in.size() < wanted) {
      ssize_t got = read(c, chunk, sizeof chunk);
      if (got <= 0) break;
      in.append(chunk, static_cast<std::size_t>(got));
      std::size_t end = in.find("\r\n\r\n");
      std::size_t length = in.find("Content-Length: ");
      if (wanted == std::string::npos && end != std::string::npos && length < end) {
        wanted = end + 4 + std::stoul(in.substr(length + 16));
      }
    }
    std::size_t done = 0;
    while (done < answer_.size()) {
      ssize_t put = send(c, answer_.data() + done, answer_.size() - done, MSG_NOSIGNAL);
      if (put <= 0) break;  // the client stopped reading
      done += static_cast<std::size_t>(put);
    }
    close(c);
  }

  std::string answer_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// An IPP answer body: version 2.0, `status`, request id 1, end of attributes.
std::string IppBody(int status) {
  std::string b("\x02\x00", 2);
  b += static_cast<char>(status >> 8);
  b += static_cast<char>(status & 0xFF);
  b += std::string("\x00\x00\x00\x01\x03", 5);
  return b;
}

TEST(IppClientTest, TakesTheAnswerItCanReadAndRefusesAHeaderTooLong) {
  int argc = 1;
  char name[] = "ipp_client_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::string pdf = dir.filePath("job.pdf").toStdString();
  std::ofstream(pdf) << "%PDF-1.4\n%%EOF\n";
  std::string padding = "X-Padding: " + std::string(100 << 10, 'a') + "\r\n";
  struct Case {
    const char* name;
    std::string answer;
    bool printed;
    const char* error_has;
  } cases[] = {
      {"accepted", "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n\r\n" + IppBody(0), true,
       ""},
      {"accepted in chunks",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n" + IppBody(0) + "\r\n0\r\n\r\n",
       true, ""},
      {"refused by IPP", "HTTP/1.1 200 OK\r\n\r\n" + IppBody(0x0400), false, "IPP status 0x0400"},
      {"refused by HTTP", "HTTP/1.1 404 Not Found\r\n\r\n", false, "404"},
      {"a header too long", "HTTP/1.1 200 OK\r\n" + padding + "\r\n" + IppBody(0), false,
       "too long"},
  };
  for (const Case& c : cases) {
    FakePrinter printer(c.answer);
    ASSERT_NE(printer.port(), 0);
    std::string error;
    bool printed = IppPrintPdf("ipp://127.0.0.1:" + std::to_string(printer.port()) + "/ipp/print",
                               pdf, "Labels", &error);
    EXPECT_EQ(printed, c.printed) << c.name << ": " << error;
    EXPECT_NE(error.find(c.error_has), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace rostelle::engine
