// A minimal IPP client: sends one PDF file to an IPP printer URI as a Print-Job request over
// HTTP/1.1, so the engine can print straight to a network printer that no print server lists.
// Every wait (connect, send, answer) is bounded.
//
// The request (RFC 8010): version 2.0, operation Print-Job (0x0002), request id 1, then the
// operation attributes group (tag 0x01): attributes-charset "utf-8" (0x47),
// attributes-natural-language "en" (0x48), printer-uri (0x45), requesting-user-name (0x42),
// job-name (0x42), document-format "application/pdf" (0x49); end of attributes (0x03); then the
// document bytes. Each attribute is: value tag (1 byte), name length (2 bytes, big-endian), name,
// value length (2 bytes), value. The answer's status code (bytes 2-3 of the IPP body) below
// 0x0100 is success.
#ifndef ROSTELLE_ENGINE_IPP_CLIENT_H_
#define ROSTELLE_ENGINE_IPP_CLIENT_H_

#include <string>

namespace rostelle::engine {

// Sends the PDF at `pdf_path` to the printer at `uri` (ipp://host[:port]/path or http://...).
bool IppPrintPdf(const std::string& uri, const std::string& pdf_path, const std::string& job_name,
                 std::string* error);

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_IPP_CLIENT_H_
