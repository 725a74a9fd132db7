// The comma-delimited and fixed-length readers: one record per line, handed to the sink.
#include "transfer/formats/text_reader.h"

#include <algorithm>
#include <cstring>

#include "transfer/formats/text_source.h"
#include "transfer/formats/text_value.h"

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
  explicit RecordBuilder(const RecordFormat& format) {
    for (const FieldSlot& slot : format.fields()) {
      if (slot.desc.type == FieldType::kMemo) continue;
      values_.push_back(&slot);
      for (int k = 0; k < slot.desc.width; ++k) positions_.push_back(slot.offset + k);
    }
    record_.assign(static_cast<size_t>(format.record_length()), ' ');
    filled_.assign(values_.size(), 0);
  }

  int value_count() const { return static_cast<int>(values_.size()); }

  void Reset() {
    std::memset(record_.data(), ' ', record_.size());
    std::fill(filled_.begin(), filled_.end(), 0);
    stored_any_ = false;
    position_ = 0;
  }

  // Stores `c` as the next byte of value `value`; bytes beyond the field's width are dropped.
  void Put(int value, int c) {
    const FieldSlot& slot = *values_[value];
    int& filled = filled_[value];
    if (filled >= slot.desc.width) return;
    record_[slot.offset + filled++] = static_cast<char>(c);
    stored_any_ = true;
  }

  // Stores `c` at the next position of the line; bytes beyond the total width are dropped.
  void PutNext(int c) {
    if (position_ >= positions_.size()) return;
    record_[positions_[position_++]] = static_cast<char>(c);
    stored_any_ = true;
  }

  bool stored_any() const { return stored_any_; }
  bool IsCharacter(int value) const { return values_[value]->desc.type == FieldType::kCharacter; }

  std::string_view Finish() {
    for (const FieldSlot* slot : values_) ConvertReadField(slot->desc, &record_[slot->offset]);
    return record_;
  }

 private:
  std::vector<const FieldSlot*> values_;
  std::vector<int> positions_;  // record offset of each position of a fixed-length line
  std::vector<int> filled_;
  std::string record_;
  bool stored_any_ = false;
  size_t position_ = 0;
};

bool EndsLine(int c) { return c == kCr || c == kLf || c == kEof || c == ByteSource::kEnd; }

// Called with the byte that ended a line; after a CR the rest up to the LF is skipped.
LineEnd FinishLine(ByteSource& in, int c) {
  if (c == kLf) return LineEnd::kNewline;
  if (c == kCr) {
    do {
      c = in.Next();
    } while (c != kLf && c != ByteSource::kEnd);
    return LineEnd::kNewline;
  }
  return LineEnd::kEndOfFile;
}

LineEnd ReadDelimitedLine(ByteSource& in, DelimitedSyntax syntax, RecordBuilder* record) {
  const int quote = static_cast<unsigned char>(syntax.quote);
  const int separator = static_cast<unsigned char>(syntax.separator);
  int c = in.Next();
  for (int value = 0;; ++value) {
    while (c == ' ' || c == 0) c = in.Next();
    if (value >= record->value_count()) {
      while (!EndsLine(c)) c = in.Next();
      return FinishLine(in, c);
    }
    if (c == quote) {
      c = in.Next();
      while (c != quote && !EndsLine(c)) {
        record->Put(value, c);
        c = in.Next();
      }
      if (c != quote) return FinishLine(in, c);
      c = in.Next();
      // Only a character field reads on to the separator; for the others the next value
      // starts right after the closing quote.
      if (!record->IsCharacter(value)) continue;
      while (c != separator && !EndsLine(c)) c = in.Next();
    } else {
      while (c != separator && !EndsLine(c)) {
        record->Put(value, c);
        c = in.Next();
      }
    }
    if (c != separator) return FinishLine(in, c);
    c = in.Next();
  }
}

LineEnd ReadFixedLengthLine(ByteSource& in, RecordBuilder* record) {
  for (int c = in.Next();; c = in.Next()) {
    if (c == 0) continue;
    if (EndsLine(c)) return FinishLine(in, c);
    record->PutNext(c);
  }
}

template <typename ReadLine>
int64_t ReadLines(ByteSource& in, const RecordFormat& format, const RecordSink& sink,
                  ReadLine read_line) {
  RecordBuilder record(format);
  int64_t count = 0;
  for (;;) {
    record.Reset();
    LineEnd end = read_line(in, &record);
    if (in.failed()) break;  // a line cut short by a read error is not a record
    if (end == LineEnd::kEndOfFile && !record.stored_any()) break;
    ++count;
    if (!sink(record.Finish())) break;
    if (end == LineEnd::kEndOfFile) break;
  }
  return count;
}

int64_t ReadSource(ByteSource& in, TextKind kind, const RecordFormat& format,
                   const RecordSink& sink, DelimitedSyntax syntax) {
  if (kind == TextKind::kFixedLength) {
    return ReadLines(in, format, sink, [](ByteSource& src, RecordBuilder* record) {
      return ReadFixedLengthLine(src, record);
    });
  }
  return ReadLines(in, format, sink, [syntax](ByteSource& src, RecordBuilder* record) {
    return ReadDelimitedLine(src, syntax, record);
  });
}

}  // namespace

int64_t ReadDelimitedText(std::string_view text, const RecordFormat& format, const RecordSink& sink,
                          DelimitedSyntax syntax) {
  ByteSource in(text);
  return ReadSource(in, TextKind::kDelimited, format, sink, syntax);
}

int64_t ReadFixedLengthText(std::string_view text, const RecordFormat& format,
                            const RecordSink& sink) {
  ByteSource in(text);
  return ReadSource(in, TextKind::kFixedLength, format, sink, {});
}

bool ReadTextFile(std::string_view path, TextKind kind, const RecordFormat& format,
                  const RecordSink& sink, DelimitedSyntax syntax, int64_t* records) {
  if (records != nullptr) *records = 0;
  const std::string name = TextFilePath(path);
  const int fd = OpenForReading(name);
  if (fd < 0) return false;
  ByteSource in(fd, name);
  int64_t count = ReadSource(in, kind, format, sink, syntax);
  if (records != nullptr) *records = count;
  return !in.failed();
}

}  // namespace rostelle
