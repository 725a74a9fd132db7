// Sends one PDF file to an IPP printer address as a Print-Job request through libcups, so the
// engine can print straight to a network printer that no print server lists. libcups encodes
// the address and the request; a user and password in the address are used to sign in only,
// never put into the request or a message. A printer that answers "busy" is asked again after
// a growing pause, a bounded number of times. Every wait is bounded.
#ifndef ROSTELLE_ENGINE_IPP_CLIENT_H_
#define ROSTELLE_ENGINE_IPP_CLIENT_H_

#include <functional>
#include <string>

namespace rostelle::engine {

// Asks the user for the password a printer wants before it takes a job, for `user` (may be
// empty) at `printer` (the address as shown); false when the user gave none. Passwords are
// never stored: the engine's window asks each time a printer wants one. Unset (the batch
// modes), such a printer refuses the job.
using PasswordQuestion =
    std::function<bool(const std::string& user, const std::string& printer, std::string* password)>;
void SetPasswordQuestion(PasswordQuestion question);

// Sends the PDF at `pdf_path` to the printer at `uri` (ipp://, ipps://, http:// or https://
// host[:port]/path). False with the reason in words in *error.
bool IppPrintPdf(const std::string& uri, const std::string& pdf_path, const std::string& job_name,
                 std::string* error);

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_IPP_CLIENT_H_
