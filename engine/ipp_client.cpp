// The IPP Print-Job request through libcups: one connection to the address, the request with
// the file, the sign-in with the address's password, and the retries of a busy printer.
#include "engine/ipp_client.h"

#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>

#include "base/printer_address.h"

namespace rostelle::engine {
namespace {

constexpr int kConnectMs = 10000;
constexpr double kWaitSeconds = 60;  // for each read or write of the request and its answer
// Pauses before asking a busy printer again: five more tries within about eight seconds.
constexpr int kBusyPausesMs[] = {250, 500, 1000, 2000, 4000};

PasswordQuestion& Question() {
  static PasswordQuestion question;
  return question;
}

// Answers libcups' sign-in question: first with the password the address carries, if any, else
// with the one the user types when asked; once more after a refusal, then no more.
struct SignIn {
  const PrinterAddress* address;
  std::string typed;
  int asked = 0;
};

const char* AnswerPassword(const char*, http_t*, const char*, const char*, void* data) {
  auto* sign_in = static_cast<SignIn*>(data);
  const int asked = sign_in->asked++;
  if (!sign_in->address->password.empty()) {
    return asked == 0 ? sign_in->address->password.c_str() : nullptr;
  }
  if (asked >= 2 || !Question()) return nullptr;
  sign_in->typed.clear();
  if (!Question()(sign_in->address->user, sign_in->address->shown, &sign_in->typed)) {
    return nullptr;
  }
  return sign_in->typed.c_str();
}

ipp_t* PrintJobRequest(const PrinterAddress& a, const std::string& job_name, const std::string& user) {
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, a.shown.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               user.c_str());
  // A name is at most 255 bytes; a longer title is cut there.
  std::string job = job_name.empty() ? "Report" : job_name.substr(0, 255);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, job.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  return request;
}

bool IsBusy(ipp_status_t status) {
  return status == IPP_STATUS_ERROR_BUSY || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

}  // namespace

void SetPasswordQuestion(PasswordQuestion question) { Question() = std::move(question); }

bool IppPrintPdf(const std::string& uri, const std::string& pdf_path, const std::string& job_name,
                 std::string* error) {
  PrinterAddress a;
  if (!ParsePrinterAddress(uri, &a)) {
    *error = uri.size() > kMaxPrinterAddress
                 ? "The printer address is too long."
                 : "The printer address is not an ipp://, ipps://, http:// or https:// address.";
    return false;
  }
  if (access(pdf_path.c_str(), R_OK) != 0) {
    *error = "Cannot read the print file " + pdf_path;
    return false;
  }
  const std::string requesting_user = cupsUser();
  http_t* http = httpConnect2(a.host.c_str(), a.port, nullptr, AF_UNSPEC,
                              a.scheme == "ipps" ? HTTP_ENCRYPTION_ALWAYS
                                                 : HTTP_ENCRYPTION_IF_REQUESTED,
                              1, kConnectMs, nullptr);
  if (!http) {
    *error = "Cannot reach the printer at " + a.shown + ": " + cupsLastErrorString();
    return false;
  }
  httpSetTimeout(http, kWaitSeconds, nullptr, nullptr);
  SignIn sign_in{&a, {}, 0};
  if (!a.user.empty()) cupsSetUser(a.user.c_str());
  cupsSetPasswordCB2(AnswerPassword, &sign_in);
  ipp_status_t status = IPP_STATUS_OK;
  std::string said;
  for (std::size_t attempt = 0;; ++attempt) {
    sign_in.asked = 0;
    ipp_t* answer = cupsDoFileRequest(http, PrintJobRequest(a, job_name, requesting_user),
                                      a.resource.c_str(), pdf_path.c_str());
    ippDelete(answer);
    status = cupsLastError();
    said = cupsLastErrorString() ? cupsLastErrorString() : "";
    if (!IsBusy(status) || attempt == std::size(kBusyPausesMs)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyPausesMs[attempt]));
  }
  cupsSetPasswordCB2(nullptr, nullptr);
  cupsSetUser(nullptr);
  std::fill(sign_in.typed.begin(), sign_in.typed.end(), '\0');
  httpClose(http);
  if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) return true;
  if (said.empty()) said = ippErrorString(status);
  if (IsBusy(status)) {
    *error = "The printer at " + a.shown + " stayed busy and did not take the job (" + said + ").";
  } else {
    *error = "The printer at " + a.shown + " did not take the job: " + said;
  }
  return false;
}

}  // namespace rostelle::engine
