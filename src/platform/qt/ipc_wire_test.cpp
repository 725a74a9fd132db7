// The transport's frames: each kind survives encoding and decoding; a stream cut anywhere waits
// for more; a bad length, kind or body is reported, never read past.
#include "platform/qt/ipc_wire.h"

#include <gtest/gtest.h>

namespace win::backend {
namespace {

std::vector<Frame> Samples() {
  std::vector<Frame> out;
  Frame post;
  post.kind = FrameKind::kPost;
  post.message.window = 0x0000123400010002ull;
  post.message.message = 997;
  post.message.wparam = 0x0000567800010001ull;
  post.message.lparam = -5;
  post.message.low = {WordKind::kBlock, std::string("\x00\xA0\x01\x00Report.Opened\0", 18)};
  post.message.high = {WordKind::kAtom, "CARETEVENTS"};
  out.push_back(post);
  Frame initiate;
  initiate.kind = FrameKind::kInitiate;
  initiate.request = 7;
  initiate.message.window = 0xFFFF;
  initiate.message.reply_to = 9;
  initiate.message.high = {WordKind::kReceiverHandle, ""};
  out.push_back(initiate);
  Frame done;
  done.kind = FrameKind::kDone;
  done.request = 0xFFFFFFFFu;
  out.push_back(done);
  Frame find;
  find.kind = FrameKind::kFind;
  find.request = 3;
  find.class_name = "VRWRunFrame";
  out.push_back(find);
  Frame found;
  found.kind = FrameKind::kFound;
  found.window = 42;
  out.push_back(found);
  Frame query;
  query.kind = FrameKind::kQuery;
  query.window = 1;
  query.op = QueryOp::kShowWindow;
  query.argument = -1;
  out.push_back(query);
  Frame answer;
  answer.kind = FrameKind::kAnswer;
  answer.result = -2;
  answer.text = "Rostelle";
  out.push_back(answer);
  return out;
}

TEST(IpcWireTest, EveryKindRoundTripsAndAStreamCutAnywhereWaits) {
  for (const Frame& f : Samples()) {
    std::string bytes = EncodeFrame(f);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      std::string part = bytes.substr(0, cut);
      Frame g;
      std::size_t at = 0;
      EXPECT_EQ(TakeFrame(part, &at, &g), Taken::kNeedMore) << int(f.kind) << " cut at " << cut;
      EXPECT_EQ(at, 0u);
    }
    std::string stream = bytes + bytes;
    Frame g;
    std::size_t at = 0;
    ASSERT_EQ(TakeFrame(stream, &at, &g), Taken::kFrame) << int(f.kind);
    EXPECT_EQ(at, bytes.size()) << "exactly one frame taken";
    EXPECT_EQ(EncodeFrame(g), bytes) << int(f.kind);
    EXPECT_EQ(g.class_name.has_value(), f.class_name.has_value());
    EXPECT_FALSE(g.title.has_value());
  }
}

TEST(IpcWireTest, BadFramesAreReported) {
  std::string good = EncodeFrame(Samples()[0]);
  auto with = [&](std::size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  std::string longer = good;
  longer[0] = static_cast<char>(longer[0] + 1);  // one byte more than the body holds
  longer += 'x';
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"length too small", std::string("\x02\x00\x00\x00\x01\x00", 6)},
      {"length too large", std::string("\xFF\xFF\xFF\xFF", 4)},
      {"kind 0", with(4, 0)},
      {"kind 99", with(4, 99)},
      {"word kind 9", with(4 + 1 + 4 + 8 + 4 + 8 + 8 + 4, 9)},  // the low word's kind
      {"bytes left over", longer},
  };
  for (const Case& c : cases) {
    Frame f;
    std::size_t at = 0;
    EXPECT_EQ(TakeFrame(c.bytes, &at, &f), Taken::kMalformed) << c.name;
    // The same after frames already taken: a bad length is seen as soon as its bytes are there.
    std::string after = good + c.bytes;
    at = 0;
    ASSERT_EQ(TakeFrame(after, &at, &f), Taken::kFrame) << c.name;
    EXPECT_EQ(TakeFrame(after, &at, &f), Taken::kMalformed) << c.name;
  }
}

// A reader takes every frame of what it read by the offset, from one buffer left as it is.
TEST(IpcWireTest, FramesAreTakenOneAfterAnotherByTheOffset) {
  std::string stream;
  for (const Frame& f : Samples()) stream += EncodeFrame(f);
  const std::string read = stream + EncodeFrame(Samples()[0]).substr(0, 6);  // and a part
  std::size_t at = 0;
  for (const Frame& f : Samples()) {
    Frame g;
    ASSERT_EQ(TakeFrame(read, &at, &g), Taken::kFrame) << int(f.kind);
    EXPECT_EQ(EncodeFrame(g), EncodeFrame(f));
  }
  EXPECT_EQ(at, stream.size());
  Frame g;
  EXPECT_EQ(TakeFrame(read, &at, &g), Taken::kNeedMore) << "the part waits for the rest";
  EXPECT_EQ(at, stream.size());
}

}  // namespace
}  // namespace win::backend
