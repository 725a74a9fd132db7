// The frames processes of one user exchange over their DDE sockets, and their encoding.
// Every frame, integers little-endian, a "string" being a u32 length and that many bytes:
//   u32 length   bytes that follow (at most kMaxFrameBytes)
//   u8  kind     FrameKind
//   u32 request  the request's number; an answer repeats it (0 in a kPost)
//   body, by kind:
//     kPost      message    deliver as a posted message to its window
//     kInitiate  message    send to its window, or to every top-level window for HWND_BROADCAST;
//                           then answer kDone (WM_DDE_ACK sent back meanwhile come first)
//     kDone      -
//     kFind      u8 has_class, string class, u8 has_title, string title; answer kFound
//     kFound     u64 window (0: none)
//     kQuery     u64 window, u8 QueryOp, i32 argument; answer kAnswer
//     kAnswer    i64 result, string text
//   message: u64 window, u32 message, u64 wParam, i64 lParam, u32 reply_to (the kInitiate a
//            WM_DDE_ACK answers, else 0), then for the low and the high word of lParam: u8
//            WordKind, and a string for kAtom (the atom's name) and kBlock (the block's bytes).
#ifndef ROSTELLE_PLATFORM_QT_IPC_WIRE_H_
#define ROSTELLE_PLATFORM_QT_IPC_WIRE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace win::backend {

constexpr std::uint32_t kMaxFrameBytes = 64u << 20;

enum class FrameKind : std::uint8_t {
  kPost = 1,
  kInitiate = 2,
  kDone = 3,
  kFind = 4,
  kFound = 5,
  kQuery = 6,
  kAnswer = 7,
};

// What a word of lParam holds as it travels: the number as it is, an atom (by its name), a
// block (by its bytes), or a block handle of the receiving process (the ACK to an EXECUTE).
enum class WordKind : std::uint8_t { kRaw = 0, kAtom = 1, kBlock = 2, kReceiverHandle = 3 };

enum class QueryOp : std::uint8_t {
  kIsWindow = 1,
  kShowWindow = 2,
  kSetFocus = 3,
  kGetText = 4,
  kGetTextLength = 5,
};

struct WirePart {
  WordKind kind = WordKind::kRaw;
  std::string data;  // the name of a kAtom, the bytes of a kBlock
};

struct WireMessage {
  std::uint64_t window = 0;
  std::uint32_t message = 0;
  std::uint64_t wparam = 0;
  std::int64_t lparam = 0;
  std::uint32_t reply_to = 0;
  WirePart low, high;
};

struct Frame {
  FrameKind kind = FrameKind::kPost;
  std::uint32_t request = 0;
  WireMessage message;                    // kPost, kInitiate
  std::optional<std::string> class_name;  // kFind
  std::optional<std::string> title;       // kFind
  std::uint64_t window = 0;               // kFound, kQuery
  QueryOp op = QueryOp::kIsWindow;        // kQuery
  std::int32_t argument = 0;              // kQuery
  std::int64_t result = 0;                // kAnswer
  std::string text;                       // kAnswer
};

// The frame with its length in front.
std::string EncodeFrame(const Frame& frame);

enum class Taken { kFrame, kNeedMore, kMalformed };
// Takes the whole frame that starts at `*offset` in `buffer` and moves `*offset` past it (the
// buffer itself is left alone: its reader drops what it has taken once). kMalformed: the stream
// cannot be read on (a bad length, kind or body; a length beyond kMaxFrameBytes as soon as its
// four bytes are there); the connection must be dropped.
Taken TakeFrame(const std::string& buffer, std::size_t* offset, Frame* frame);

}  // namespace win::backend

#endif  // ROSTELLE_PLATFORM_QT_IPC_WIRE_H_
