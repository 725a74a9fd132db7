// Encoding and decoding of the DDE transport's frames (the layout is in the header).
#include "platform/qt/ipc_wire.h"

#include <string_view>

namespace win::backend {
namespace {

class Writer {
 public:
  void U8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U32(std::uint32_t v) { Put(v, 4); }
  void U64(std::uint64_t v) { Put(v, 8); }
  void String(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    out_ += s;
  }
  std::string& out() { return out_; }

 private:
  void Put(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string out_;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool U8(std::uint8_t* v) {
    std::uint64_t x;
    if (!Get(&x, 1)) return false;
    *v = static_cast<std::uint8_t>(x);
    return true;
  }
  bool U32(std::uint32_t* v) {
    std::uint64_t x;
    if (!Get(&x, 4)) return false;
    *v = static_cast<std::uint32_t>(x);
    return true;
  }
  bool U64(std::uint64_t* v) { return Get(v, 8); }
  bool I64(std::int64_t* v) {
    std::uint64_t x;
    if (!Get(&x, 8)) return false;
    *v = static_cast<std::int64_t>(x);
    return true;
  }
  bool String(std::string* s) {
    std::uint32_t n;
    if (!U32(&n) || n > in_.size() - pos_) return false;
    s->assign(in_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == in_.size(); }

 private:
  bool Get(std::uint64_t* v, std::size_t bytes) {
    if (in_.size() - pos_ < bytes) return false;
    *v = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      *v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
    }
    pos_ += bytes;
    return true;
  }
  std::string_view in_;
  std::size_t pos_ = 0;
};

void WritePart(Writer& w, const WirePart& p) {
  w.U8(static_cast<std::uint8_t>(p.kind));
  if (p.kind == WordKind::kAtom || p.kind == WordKind::kBlock) w.String(p.data);
}

bool ReadPart(Reader& r, WirePart* p) {
  std::uint8_t kind;
  if (!r.U8(&kind) || kind > static_cast<std::uint8_t>(WordKind::kReceiverHandle)) return false;
  p->kind = static_cast<WordKind>(kind);
  if (p->kind == WordKind::kAtom || p->kind == WordKind::kBlock) return r.String(&p->data);
  return true;
}

void WriteMessage(Writer& w, const WireMessage& m) {
  w.U64(m.window);
  w.U32(m.message);
  w.U64(m.wparam);
  w.U64(static_cast<std::uint64_t>(m.lparam));
  w.U32(m.reply_to);
  WritePart(w, m.low);
  WritePart(w, m.high);
}

bool ReadMessage(Reader& r, WireMessage* m) {
  return r.U64(&m->window) && r.U32(&m->message) && r.U64(&m->wparam) && r.I64(&m->lparam) &&
         r.U32(&m->reply_to) && ReadPart(r, &m->low) && ReadPart(r, &m->high);
}

void WriteOptional(Writer& w, const std::optional<std::string>& s) {
  w.U8(s ? 1 : 0);
  w.String(s ? *s : std::string());
}

bool ReadOptional(Reader& r, std::optional<std::string>* s) {
  std::uint8_t has;
  std::string text;
  if (!r.U8(&has) || has > 1 || !r.String(&text)) return false;
  *s = has ? std::optional<std::string>(text) : std::nullopt;
  return true;
}

bool ReadBody(Reader& r, Frame* f) {
  switch (f->kind) {
    case FrameKind::kPost:
    case FrameKind::kInitiate:
      return ReadMessage(r, &f->message);
    case FrameKind::kDone:
      return true;
    case FrameKind::kFind:
      return ReadOptional(r, &f->class_name) && ReadOptional(r, &f->title);
    case FrameKind::kFound:
      return r.U64(&f->window);
    case FrameKind::kQuery: {
      std::uint8_t op;
      std::uint32_t argument;
      if (!r.U64(&f->window) || !r.U8(&op) || !r.U32(&argument)) return false;
      if (op < 1 || op > static_cast<std::uint8_t>(QueryOp::kGetTextLength)) return false;
      f->op = static_cast<QueryOp>(op);
      f->argument = static_cast<std::int32_t>(argument);
      return true;
    }
    case FrameKind::kAnswer:
      return r.I64(&f->result) && r.String(&f->text);
  }
  return false;
}

}  // namespace

std::string EncodeFrame(const Frame& f) {
  Writer w;
  w.U32(0);  // the length, filled in below
  w.U8(static_cast<std::uint8_t>(f.kind));
  w.U32(f.request);
  switch (f.kind) {
    case FrameKind::kPost:
    case FrameKind::kInitiate:
      WriteMessage(w, f.message);
      break;
    case FrameKind::kDone:
      break;
    case FrameKind::kFind:
      WriteOptional(w, f.class_name);
      WriteOptional(w, f.title);
      break;
    case FrameKind::kFound:
      w.U64(f.window);
      break;
    case FrameKind::kQuery:
      w.U64(f.window);
      w.U8(static_cast<std::uint8_t>(f.op));
      w.U32(static_cast<std::uint32_t>(f.argument));
      break;
    case FrameKind::kAnswer:
      w.U64(static_cast<std::uint64_t>(f.result));
      w.String(f.text);
      break;
  }
  std::string& out = w.out();
  std::uint32_t length = static_cast<std::uint32_t>(out.size() - 4);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  return out;
}

Taken TakeFrame(const std::string& buffer, std::size_t* offset, Frame* frame) {
  std::size_t at = *offset;
  if (buffer.size() < at || buffer.size() - at < 4) return Taken::kNeedMore;
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i) {
    length |= static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[at + i])) << (8 * i);
  }
  if (length < 5 || length > kMaxFrameBytes) return Taken::kMalformed;
  if (buffer.size() - at - 4 < length) return Taken::kNeedMore;
  *offset = at + 4 + length;
  Reader r(std::string_view(buffer).substr(at + 4, length));
  std::uint8_t kind;
  Frame f;
  if (!r.U8(&kind) || kind < 1 || kind > static_cast<std::uint8_t>(FrameKind::kAnswer) ||
      !r.U32(&f.request)) {
    return Taken::kMalformed;
  }
  f.kind = static_cast<FrameKind>(kind);
  if (!ReadBody(r, &f) || !r.AtEnd()) return Taken::kMalformed;
  *frame = std::move(f);
  return Taken::kFrame;
}

}  // namespace win::backend
