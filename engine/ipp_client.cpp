// The IPP Print-Job request over a blocking QTcpSocket.
#include "engine/ipp_client.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <cstdlib>

namespace rostelle::engine {
namespace {

constexpr int kConnectMs = 10000;
constexpr int kWriteMs = 30000;
constexpr int kAnswerMs = 120000;                // for the whole answer, however it trickles in
constexpr qsizetype kMaxHeaderBytes = 64 << 10;  // an answer's status line and header fields
constexpr qsizetype kMaxStartBytes = 1024;       // a chunk's size line and the IPP status after it

void Put16(QByteArray* out, int value) {
  out->append(static_cast<char>((value >> 8) & 0xFF));
  out->append(static_cast<char>(value & 0xFF));
}

void PutAttribute(QByteArray* out, char tag, const QByteArray& name, const QByteArray& value) {
  out->append(tag);
  Put16(out, static_cast<int>(name.size()));
  out->append(name);
  Put16(out, static_cast<int>(value.size()));
  out->append(value);
}

// Reads from `socket` until `done` says the buffer holds enough; false when it does not by the
// deadline or once the buffer holds `limit` bytes.
template <typename Done>
bool ReadUntil(QTcpSocket* socket, QByteArray* buffer, const QDeadlineTimer& deadline,
               qsizetype limit, Done done) {
  while (!done(*buffer)) {
    if (buffer->size() >= limit) return false;
    if (socket->bytesAvailable() == 0) {
      qint64 left = deadline.remainingTime();
      if (left <= 0 || !socket->waitForReadyRead(static_cast<int>(left))) {
        buffer->append(socket->read(limit - buffer->size()));
        return done(*buffer);
      }
    }
    buffer->append(socket->read(limit - buffer->size()));
  }
  return true;
}

}  // namespace

bool IppPrintPdf(const std::string& uri, const std::string& pdf_path, const std::string& job_name,
                 std::string* error) {
  QUrl url(QString::fromStdString(uri));
  QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "ipp" && scheme != "http")) {
    *error = "The printer address " + uri + " is not an ipp:// or http:// URI.";
    return false;
  }
  QFile pdf(QString::fromStdString(pdf_path));
  if (!pdf.open(QIODevice::ReadOnly)) {
    *error = "Cannot read the print file " + pdf_path;
    return false;
  }
  int port = url.port(scheme == "ipp" ? 631 : 80);
  QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
  QByteArray ipp;
  ipp.append('\x02').append('\x00');
  Put16(&ipp, 0x0002);  // Print-Job
  ipp.append(QByteArray("\x00\x00\x00\x01", 4));
  ipp.append('\x01');
  PutAttribute(&ipp, '\x47', "attributes-charset", "utf-8");
  PutAttribute(&ipp, '\x48', "attributes-natural-language", "en");
  QUrl printer_uri = url;
  printer_uri.setScheme("ipp");
  if (scheme == "http") printer_uri.setPort(port);
  PutAttribute(&ipp, '\x45', "printer-uri", printer_uri.toEncoded());
  const char* user = std::getenv("USER");
  PutAttribute(&ipp, '\x42', "requesting-user-name", user && *user ? user : "rostelle");
  PutAttribute(&ipp, '\x42', "job-name", QByteArray::fromStdString(job_name.empty() ? "Report" : job_name));
  PutAttribute(&ipp, '\x49', "document-format", "application/pdf");
  ipp.append('\x03');

  QTcpSocket socket;
  socket.connectToHost(url.host(), static_cast<quint16>(port));
  if (!socket.waitForConnected(kConnectMs)) {
    *error = "Cannot reach the printer at " + uri + ": " + socket.errorString().toStdString();
    return false;
  }
  QByteArray head = "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: " + url.host().toUtf8() + ":" +
                    QByteArray::number(port) +
                    "\r\nContent-Type: application/ipp\r\nContent-Length: " +
                    QByteArray::number(ipp.size() + pdf.size()) + "\r\nConnection: close\r\n\r\n";
  bool sent = socket.write(head + ipp) >= 0;
  while (sent && !pdf.atEnd()) {
    QByteArray chunk = pdf.read(1 << 16);
    if (chunk.isEmpty() || socket.write(chunk) < 0) sent = false;
    while (sent && socket.bytesToWrite() > (1 << 20)) {
      if (!socket.waitForBytesWritten(kWriteMs)) sent = false;
    }
  }
  while (sent && socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(kWriteMs)) sent = false;
  }
  // A printer may answer (and refuse) before it has read everything: read its answer anyway.
  QByteArray answer;
  QDeadlineTimer deadline(kAnswerMs);
  auto header_end = [](const QByteArray& b) { return b.indexOf("\r\n\r\n"); };
  if (!ReadUntil(&socket, &answer, deadline, kMaxHeaderBytes,
                 [&](const QByteArray& b) { return header_end(b) >= 0; })) {
    if (answer.size() >= kMaxHeaderBytes) {
      *error = "The printer at " + uri + " gave an answer with a header too long to read.";
      return false;
    }
    *error = "The printer at " + uri + " did not answer" +
             (sent ? std::string() : " (" + socket.errorString().toStdString() + ")");
    return false;
  }
  int body_at = header_end(answer) + 4;
  QByteArray status_line = answer.left(answer.indexOf("\r\n"));
  QList<QByteArray> parts = status_line.split(' ');
  if (parts.size() < 2 || parts[1] != "200") {
    *error = "The printer at " + uri + " refused the job: " + status_line.toStdString();
    return false;
  }
  bool chunked = answer.left(body_at).toLower().contains("transfer-encoding: chunked");
  qsizetype limit = std::max(answer.size(), body_at + kMaxStartBytes);
  if (chunked) {
    // Skip the first chunk's size line.
    ReadUntil(&socket, &answer, deadline, limit,
              [&](const QByteArray& b) { return b.indexOf("\r\n", body_at) >= 0; });
    int line_end = answer.indexOf("\r\n", body_at);
    if (line_end >= 0) body_at = line_end + 2;
  }
  ReadUntil(&socket, &answer, deadline, std::max(limit, body_at + qsizetype{4}),
            [&](const QByteArray& b) { return b.size() >= body_at + 4; });
  if (answer.size() < body_at + 4) {
    *error = "The printer at " + uri + " gave a short answer.";
    return false;
  }
  int status = (static_cast<unsigned char>(answer[body_at + 2]) << 8) |
               static_cast<unsigned char>(answer[body_at + 3]);
  if (status >= 0x0100) {
    *error = "The printer at " + uri + " refused the job (IPP status 0x" +
             QByteArray::number(status, 16).rightJustified(4, '0').toStdString() + ").";
    return false;
  }
  return true;
}

}  // namespace rostelle::engine
