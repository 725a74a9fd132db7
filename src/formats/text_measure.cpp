// Measuring text files before an import.
#include "formats/text_measure.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>

#include "formats/text_format.h"
#include "formats/text_source.h"

namespace rostelle {

int CountPieces(std::string_view text, char separator) {
  return static_cast<int>(std::count(text.begin(), text.end(), separator)) + 1;
}

int LongestPiece(std::string_view text, char separator) {
  size_t longest = 0;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      longest = std::max(longest, text.size() - start);
      break;
    }
    longest = std::max(longest, end + 1 - start);
    start = end + 1;
  }
  return static_cast<int>(longest);
}

std::string_view DelimitedFirstLine(std::string_view head) {
  head = head.substr(0, kFirstLineSearchBytes);
  size_t lf = head.find('\n');
  if (lf == std::string_view::npos) return {};
  // A CR LF pair ends the line at its CR; a lone LF is the line's own ending byte.
  return head.substr(0, lf > 0 && head[lf - 1] == '\r' ? lf : lf + 1);
}

DelimitedGuess GuessDelimitedLayout(std::string_view head, char separator) {
  std::string_view line = DelimitedFirstLine(head);
  return DelimitedGuess{CountPieces(line, separator),
                        kGuessWidthMargin + LongestPiece(line, separator)};
}

char GuessSeparator(std::string_view head) {
  static constexpr char kCandidates[] = {',', ';', '\t'};
  constexpr size_t kCount = std::size(kCandidates);
  // Per line, how often each candidate stands outside quotes; a quoted line break continues
  // the line.
  std::vector<std::array<int, kCount>> lines(1);
  lines.back().fill(0);
  bool quoted = false;
  for (char c : head) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') {
      if (static_cast<int>(lines.size()) == kSeparatorSampleLines) break;
      lines.emplace_back().fill(0);
      continue;
    }
    for (size_t k = 0; k < kCount; ++k) lines.back()[k] += c == kCandidates[k];
  }
  // The last line may be cut by the end of the sample; it counts only when it is alone.
  if (lines.size() > 1) lines.pop_back();
  char best = ',';
  int best_lines = 0;
  int best_count = 0;
  for (size_t k = 0; k < kCount; ++k) {
    std::map<int, int> lines_with;  // count on a line -> lines having it
    for (const auto& line : lines) {
      if (line[k] > 0) ++lines_with[line[k]];
    }
    for (const auto& [count, n] : lines_with) {
      if (n > best_lines || (n == best_lines && count > best_count)) {
        best = kCandidates[k];
        best_lines = n;
        best_count = count;
      }
    }
  }
  return best;
}

FieldList TemporaryFields(int count, int width) {
  FieldList fields;
  for (int i = 1; i <= count; ++i) fields.push_back(TemporaryField(i, width));
  return fields;
}

FieldDescriptor TemporaryField(int number, int width) {
  return {"FIELD" + std::to_string(number), FieldType::kCharacter, width, 0};
}

void LineCounter::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  any_ = true;
  pairs_ += std::count(bytes.begin(), bytes.end(), '\n');
}

int64_t CountLines(std::string_view bytes) {
  LineCounter counter;
  counter.Feed(bytes);
  return counter.count();
}

bool CountLinesInFile(std::string_view path_text, int64_t* count) {
  *count = 0;
  const std::string path = TextFilePath(path_text);
  const int fd = OpenForReading(path);
  if (fd < 0) return false;
  ByteSource in(fd, path);
  LineCounter counter;
  for (std::string_view chunk = in.NextChunk(); !chunk.empty(); chunk = in.NextChunk()) {
    counter.Feed(chunk);
  }
  if (in.failed()) return false;
  *count = counter.count();
  return true;
}

bool ReadFileHead(std::string_view path_text, size_t limit, std::string* head) {
  head->clear();
  const std::string path = TextFilePath(path_text);
  const int fd = OpenForReading(path);
  if (fd < 0) return false;
  ByteSource in(fd, path);
  for (int c = 0; head->size() < limit && (c = in.Next()) != ByteSource::kEnd;) {
    head->push_back(static_cast<char>(c));
  }
  return !in.failed();
}

std::vector<std::string> FixedLengthSampleLines(std::string_view head) {
  head = head.substr(0, kSampleLineBytes);
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    size_t lf = head.find('\n', start);
    if (lf == std::string_view::npos) break;
    size_t end = lf > start && head[lf - 1] == '\r' ? lf - 1 : lf;
    lines.emplace_back(head.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

}  // namespace rostelle
