// Helpers for the engine's tests: a temporary directory, label data tables, definition files,
// running a program, and reading a PDF's text back with pdftotext (layout and word boxes).
#ifndef ROSTELLE_ENGINE_ENGINE_TEST_SUPPORT_H_
#define ROSTELLE_ENGINE_ENGINE_TEST_SUPPORT_H_

#include <string>
#include <vector>

namespace rostelle::engine::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Creates a label data table with fields LINE1..LINE`lines` (C 36) and the rows given (each
// row's lines as code page 437 bytes; missing lines blank).
bool MakeLabelTable(const std::string& path, int lines,
                    const std::vector<std::vector<std::string>>& rows);
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);

struct RunResult {
  int status = -1;  // exit status, -1 when it did not run or was killed
  std::string output;  // stdout and stderr together
};
RunResult RunProgram(const std::vector<std::string>& argv);

bool HavePdfToText();
// pdftotext -layout of the whole file; pages are separated by form feeds.
std::string PdfLayoutText(const std::string& pdf);

struct PdfWord {
  int page = 0;  // 1-based
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // points from the page's top-left
  std::string text;
};
std::vector<PdfWord> PdfWords(const std::string& pdf);
int PdfPageCount(const std::string& pdf);

}  // namespace rostelle::engine::testing

#endif  // ROSTELLE_ENGINE_ENGINE_TEST_SUPPORT_H_
