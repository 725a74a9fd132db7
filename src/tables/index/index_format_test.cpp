// The byte-level format: CRC-32C against published check values (the same on every machine,
// with or without the processor's instruction) and the header's coverage stamp.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tables/index/index_format.h"

namespace rostelle {
namespace {

// Compares both checksum functions with fixed values and with each other, then passes headers
// through EncodeHeader and DecodeHeader. Where the processor lacks the CRC instruction both
// functions run the same table-driven code, so there only the fixed values can show an error. The
// header tests start from a default IndexHeader, which describes an empty index, and set a key
// length because DecodeHeader rejects 0.
TEST(IndexFormatTest, Crc32cMatchesKnownValues) {
  std::string ascending, descending;
  for (int i = 0; i < 32; ++i) {
    ascending += char(i);
    descending += char(31 - i);
  }
  struct Case {
    const char* name;
    std::string data;
    uint32_t crc;
  } cases[] = {
      {"empty", "", 0x00000000},
      {"check string", "123456789", 0xE3069283},
      {"32 zero bytes", std::string(32, '\0'), 0x8A9136AA},
      {"32 bytes 0xFF", std::string(32, '\xff'), 0x62A8AB43},
      {"32 ascending bytes", ascending, 0x46DD794E},
      {"32 descending bytes", descending, 0x113FDB5C},
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const uint8_t*>(c.data.data());
    EXPECT_EQ(Crc32c(data, c.data.size()), c.crc) << c.name;
    EXPECT_EQ(Crc32cPortable(data, c.data.size()), c.crc) << c.name;
  }
}

// Every length and alignment through both paths, so the word loop and the tail agree.
TEST(IndexFormatTest, Crc32cPathsAgreeAtEveryLengthAndOffset) {
  std::mt19937 random(5);
  // 12288 bytes leave room for the longest case, 12000 bytes from offset 7.
  std::vector<uint8_t> bytes(3 * kPageSize);
  for (uint8_t& b : bytes) b = uint8_t(random());
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 80; ++length) lengths.push_back(length);
  // 508 and 4092 are the checked lengths of a header slot and a page. 4080 is exactly one round of
  // three lanes, with a byte less and a byte more beside it; 8167 is two rounds and a seven-byte
  // tail.
  for (size_t length : {508, 4079, 4080, 4081, 4092, 4095, 8160, 8167, 12000}) {
    lengths.push_back(length);
  }
  for (size_t offset = 0; offset < 8; ++offset) {
    for (size_t length : lengths) {
      ASSERT_EQ(Crc32c(&bytes[offset], length), Crc32cPortable(&bytes[offset], length))
          << offset << " " << length;
    }
  }
  EXPECT_EQ(Crc32c(bytes.data(), kPageChecksumOffset),
            Crc32cPortable(bytes.data(), kPageChecksumOffset));
}

TEST(IndexFormatTest, HeaderKeepsTheCoverageStamp) {
  IndexHeader header;
  header.key_length = 12;
  header.counter = 7;
  header.key_text = "upper(LAST)";
  // The large values need the top bit of the 32-bit count and the upper halves of the 64-bit
  // fields.
  const TableStamp stamps[] = {
      {},
      {1, 1, 1},
      {4000000000u, 0x123456789ABCull, -1},  // a time before 1970
      {12345, 1ull << 40, 1766584297123456789ll},
  };
  for (const TableStamp& stamp : stamps) {
    header.covered = stamp;
    uint8_t slot[kHeaderSlotSize];
    EncodeHeader(header, slot);
    IndexHeader decoded;
    ASSERT_TRUE(DecodeHeader(slot, &decoded)) << stamp.records;
    EXPECT_EQ(decoded.covered, stamp) << stamp.records;
    EXPECT_EQ(decoded.key_text, header.key_text);
    // The stamp is covered by the checksum.
    slot[310] ^= 1;
    // Byte 310 belongs to the stamp's size, which has no range check, so only the checksum can
    // reject the change.
    EXPECT_FALSE(DecodeHeader(slot, &decoded)) << stamp.records;
  }
}

TEST(IndexFormatTest, OtherFormatVersionsAreNotHeaders) {
  IndexHeader header;
  header.key_length = 4;
  for (uint16_t version : {uint16_t(1), uint16_t(kFormatVersion + 1)}) {
    uint8_t slot[kHeaderSlotSize];
    EncodeHeader(header, slot);
    Put16(slot + 8, version);
    // Without a fresh checksum DecodeHeader would fail before it reached the version check.
    Put32(slot + kHeaderChecksumOffset, Checksum(slot, kHeaderChecksumOffset));
    IndexHeader decoded;
    EXPECT_FALSE(DecodeHeader(slot, &decoded)) << version;
  }
}

}  // namespace
}  // namespace rostelle
