// The comma-delimited and fixed-length readers: one record per line, handed to the sink.
#include "formats/text_reader.h"

#include <algorithm>
#include <cstring>

#include "formats/text_source.h"
#include "formats/text_value.h"
#include "tables/error.h"

namespace rostelle {
namespace {

constexpr int kCr = '\r';
constexpr int kLf = '\n';
constexpr int kEof = static_cast<unsigned char>(kTextEndOfFile);

// How a line ended: by CR or LF (more lines may follow), or by 0x1A or the end of the data.
enum class LineEnd { kNewline, kEndOfFile };

// One record being filled from a line: the fields that text values go to (all but memo
// fields), how much of each is filled, and whether anything of the line was stored.
class RecordBuilder {
 public:
  RecordBuilder(const RecordFormat& format, const TextReadOptions& options)
      : convert_(options.convert ? &options.convert : nullptr) {
    for (const FieldSlot& slot : format.fields()) {
      if (slot.desc.type == FieldType::kMemo) continue;
      values_.push_back(&slot);
      for (int k = 0; k < slot.desc.width; ++k) positions_.push_back(slot.offset + k);
    }
    record_.assign(static_cast<size_t>(format.record_length()), ' ');
    filled_.assign(values_.size(), 0);
    if (convert_ != nullptr) raw_.resize(values_.size());
  }

  int value_count() const { return static_cast<int>(values_.size()); }

  void Reset() {
    std::memset(record_.data(), ' ', record_.size());
    std::fill(filled_.begin(), filled_.end(), 0);
    for (std::string& raw : raw_) raw.clear();
    line_.clear();
    stored_any_ = false;
    position_ = 0;
  }

  // Stores `c` as the next byte of value `value`; bytes beyond the field's width are dropped.
  // Bytes to be converted are kept until the record is finished, enough of them for the width.
  void Put(int value, int c) {
    if (convert_ != nullptr) {
      std::string& raw = raw_[value];
      if (raw.size() < RawLimit(values_[value]->desc.width)) raw.push_back(static_cast<char>(c));
      stored_any_ = true;
      return;
    }
    const FieldSlot& slot = *values_[value];
    int& filled = filled_[value];
    if (filled >= slot.desc.width) return;
    record_[slot.offset + filled++] = static_cast<char>(c);
    stored_any_ = true;
  }

  // Stores `c` at the next position of the line; bytes beyond the total width are dropped.
  // Bytes to be converted are kept, and the line is converted and laid out when finished.
  void PutNext(int c) {
    if (convert_ != nullptr) {
      if (line_.size() < RawLimit(static_cast<int>(positions_.size()))) {
        line_.push_back(static_cast<char>(c));
      }
      stored_any_ = true;
      return;
    }
    if (position_ >= positions_.size()) return;
    record_[positions_[position_++]] = static_cast<char>(c);
    stored_any_ = true;
  }

  bool stored_any() const { return stored_any_; }
  bool IsCharacter(int value) const { return values_[value]->desc.type == FieldType::kCharacter; }
  const std::string& Name(int value) const { return values_[value]->desc.name; }

  std::string_view Finish() {
    if (convert_ != nullptr) StoreConverted();
    for (const FieldSlot* slot : values_) ConvertReadField(slot->desc, &record_[slot->offset]);
    return record_;
  }

 private:
  // A character of any set takes at most four bytes.
  static size_t RawLimit(int width) { return static_cast<size_t>(width) * 4 + 4; }

  void StoreConverted() {
    if (!line_.empty()) {
      (*convert_)(-1, line_, &converted_);
      const size_t n = std::min(converted_.size(), positions_.size());
      for (size_t k = 0; k < n; ++k) record_[positions_[k]] = converted_[k];
      return;
    }
    for (size_t v = 0; v < values_.size(); ++v) {
      if (raw_[v].empty()) continue;
      (*convert_)(static_cast<int>(v), raw_[v], &converted_);
      const FieldSlot& slot = *values_[v];
      const size_t n = std::min(converted_.size(), static_cast<size_t>(slot.desc.width));
      std::memcpy(&record_[slot.offset], converted_.data(), n);
    }
  }

  const std::function<void(int, std::string_view, std::string*)>* convert_;
  std::vector<std::string> raw_;  // each value's bytes before conversion
  std::string line_;              // a fixed-length line's bytes before conversion
  std::string converted_;
  std::vector<const FieldSlot*> values_;
  std::vector<int> positions_;  // record offset of each position of a fixed-length line
  std::vector<int> filled_;
  std::string record_;
  bool stored_any_ = false;
  size_t position_ = 0;
};

bool EndsLine(int c) { return c == kCr || c == kLf || c == kEof || c == ByteSource::kEnd; }

// What a line's reading shares with the whole read: the options and the count of line feeds
// passed so far (the line the next record starts on is one more).
struct ReadState {
  const TextReadOptions& options;
  int64_t line_feeds = 0;
};

// Called with the byte that ended a line; after a CR the rest up to the LF is skipped.
LineEnd FinishLine(ByteSource& in, int c, ReadState& state) {
  if (c == kLf) {
    ++state.line_feeds;
    return LineEnd::kNewline;
  }
  if (c == kCr) {
    do {
      c = in.Next();
    } while (c != kLf && c != ByteSource::kEnd);
    if (c == kLf) ++state.line_feeds;
    return LineEnd::kNewline;
  }
  return LineEnd::kEndOfFile;
}

bool EndsValue(int c, int separator) { return c == separator || EndsLine(c); }

// Reads a quoted value after its opening quote into value `value` (-1: dropped) and returns the
// byte that ended it: the separator, a line end, 0x1A or the end. A doubled quote is one quote; a
// quote closes only when blanks and then the separator or a line or file end follow it, any other
// quote is text. A line end inside the quotes belongs to the value; one that a character field
// would have to hold sets *line_break.
int ReadQuoted(ByteSource& in, int quote, int separator, int value, RecordBuilder* record,
               ReadState& state, bool* line_break) {
  auto put = [&](int c) {
    if (c == kCr || c == kLf) {
      if (c == kLf) ++state.line_feeds;
      if (value < 0) return;
      if (state.options.keep_line_breaks) {
        record->Put(value, c);
      } else if (record->IsCharacter(value)) {
        *line_break = true;
      }
      return;
    }
    if (value >= 0) record->Put(value, c);
  };
  int c = in.Next();
  for (;;) {
    if (c == kEof || c == ByteSource::kEnd) return c;
    if (c != quote) {
      put(c);
      c = in.Next();
      continue;
    }
    int next = in.Next();
    if (next == quote) {
      put(quote);
      c = in.Next();
      continue;
    }
    int blanks = 0;
    while (next == ' ') {
      ++blanks;
      next = in.Next();
    }
    if (EndsValue(next, separator)) return next;
    put(quote);
    for (; blanks > 0; --blanks) put(' ');
    c = next;
  }
}

LineEnd ReadDelimitedLine(ByteSource& in, DelimitedSyntax syntax, RecordBuilder* record,
                          ReadState& state, int* line_break_value) {
  const int quote = static_cast<unsigned char>(syntax.quote);
  const int separator = static_cast<unsigned char>(syntax.separator);
  int c = in.Next();
  for (int value = 0;; ++value) {
    while (c == ' ' || c == 0) c = in.Next();
    const int target = value < record->value_count() ? value : -1;
    if (c == quote) {
      bool line_break = false;
      c = ReadQuoted(in, quote, separator, target, record, state, &line_break);
      if (line_break && *line_break_value < 0) *line_break_value = target;
    } else {
      while (!EndsValue(c, separator)) {
        if (target >= 0) record->Put(target, c);
        c = in.Next();
      }
    }
    if (c != separator) return FinishLine(in, c, state);
    c = in.Next();
  }
}

LineEnd ReadFixedLengthLine(ByteSource& in, RecordBuilder* record, ReadState& state) {
  for (int c = in.Next();; c = in.Next()) {
    if (c == 0) continue;
    if (EndsLine(c)) return FinishLine(in, c, state);
    record->PutNext(c);
  }
}

// Reads lines into records until the end, a read failure, the sink's stop or a problem (which
// stops before its record is handed on).
template <typename ReadLine>
int64_t ReadLines(ByteSource& in, const RecordFormat& format, const RecordSink& sink,
                  const TextReadOptions& options, ReadLine read_line, TextReadProblem* problem) {
  for (size_t k = 0; k < options.skip_bytes && in.Next() != ByteSource::kEnd; ++k) {
  }
  RecordBuilder record(format, options);
  ReadState state{options};
  int64_t count = 0;
  int64_t skipped = 0;
  for (;;) {
    record.Reset();
    const int64_t line = state.line_feeds + 1;
    int line_break_value = -1;
    LineEnd end = read_line(in, &record, state, &line_break_value);
    if (in.failed()) break;  // a line cut short by a read error is not a record
    if (line_break_value >= 0) {
      if (problem != nullptr) {
        problem->record = count + 1;
        problem->field = record.Name(line_break_value);
      }
      break;
    }
    if (end == LineEnd::kEndOfFile && !record.stored_any()) break;
    if (skipped < options.skip_records) {
      ++skipped;
      if (end == LineEnd::kEndOfFile) break;
      continue;
    }
    ++count;
    if (options.record_lines != nullptr) options.record_lines->push_back(line);
    if (!sink(record.Finish())) break;
    if (end == LineEnd::kEndOfFile) break;
  }
  return count;
}

int64_t ReadSource(ByteSource& in, TextKind kind, const RecordFormat& format,
                   const RecordSink& sink, const TextReadOptions& options,
                   TextReadProblem* problem) {
  if (problem != nullptr) *problem = TextReadProblem();
  if (kind == TextKind::kFixedLength) {
    return ReadLines(
        in, format, sink, options,
        [](ByteSource& src, RecordBuilder* record, ReadState& state, int*) {
          return ReadFixedLengthLine(src, record, state);
        },
        problem);
  }
  return ReadLines(
      in, format, sink, options,
      [syntax = options.syntax](ByteSource& src, RecordBuilder* record, ReadState& state,
                                int* line_break_value) {
        return ReadDelimitedLine(src, syntax, record, state, line_break_value);
      },
      problem);
}

}  // namespace

std::string TextReadProblem::Describe() const {
  return "line break in field " + field + " of record " + std::to_string(record);
}

int64_t ReadDelimitedText(std::string_view text, const RecordFormat& format, const RecordSink& sink,
                          DelimitedSyntax syntax, TextReadProblem* problem) {
  TextReadOptions options;
  options.syntax = syntax;
  return ReadText(text, TextKind::kDelimited, format, sink, options, problem);
}

int64_t ReadFixedLengthText(std::string_view text, const RecordFormat& format,
                            const RecordSink& sink) {
  return ReadText(text, TextKind::kFixedLength, format, sink, TextReadOptions(), nullptr);
}

int64_t ReadText(std::string_view text, TextKind kind, const RecordFormat& format,
                 const RecordSink& sink, const TextReadOptions& options,
                 TextReadProblem* problem) {
  ByteSource in(text);
  return ReadSource(in, kind, format, sink, options, problem);
}

bool ReadTextFile(std::string_view path, TextKind kind, const RecordFormat& format,
                  const RecordSink& sink, DelimitedSyntax syntax, int64_t* records) {
  TextReadOptions options;
  options.syntax = syntax;
  return ReadTextFileWith(path, kind, format, sink, options, records);
}

bool ReadTextFileWith(std::string_view path, TextKind kind, const RecordFormat& format,
                  const RecordSink& sink, const TextReadOptions& options, int64_t* records) {
  if (records != nullptr) *records = 0;
  const std::string name = TextFilePath(path);
  const int fd = OpenForReading(name);
  if (fd < 0) return false;
  ByteSource in(fd, name);
  TextReadProblem problem;
  int64_t count = ReadSource(in, kind, format, sink, options, &problem);
  if (records != nullptr) *records = count;
  if (in.failed()) return false;
  if (problem) {
    ErrorRecord error;
    error.description = problem.Describe();
    error.filename = name;
    error.gen_code = kEgDataType;
    error.os_code = kOsInvalidData;
    error.sub_system = "BASE";
    error.operation = "APPEND FROM";
    error.can_default = true;
    RaiseError(error);
    return false;
  }
  return true;
}

}  // namespace rostelle
