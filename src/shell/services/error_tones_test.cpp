// The error tones: the WAV image's header and its four falling tones, and how a player is found.
#include "shell/services/error_tones.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rostelle {
namespace {

std::uint32_t Le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

TEST(ErrorTones, WavHeaderDescribesTheSamples) {
  std::string wav = ErrorTonesWav();
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 20, 2), 1u) << "PCM";
  EXPECT_EQ(Le(wav, 22, 2), 1u) << "mono";
  std::uint32_t rate = Le(wav, 24, 4);
  EXPECT_EQ(Le(wav, 34, 2), 8u) << "8-bit";
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(Le(wav, 40, 4), wav.size() - 44);
  // Four tones of about 55 ms each.
  double seconds = static_cast<double>(wav.size() - 44) / rate;
  EXPECT_NEAR(seconds, 4 * 0.055, 0.004);
}

TEST(ErrorTones, FourFallingTones) {
  std::string wav = ErrorTonesWav();
  std::uint32_t rate = Le(wav, 24, 4);
  std::string samples = wav.substr(44);
  std::size_t per_tone = samples.size() / 4;
  const int expected[] = {880, 440, 220, 110};
  for (int t = 0; t < 4; ++t) {
    int rises = 0;
    for (std::size_t i = t * per_tone + 1; i < (t + 1) * per_tone; ++i) {
      rises += static_cast<unsigned char>(samples[i - 1]) < 128 &&
               static_cast<unsigned char>(samples[i]) >= 128;
    }
    double frequency = rises / (static_cast<double>(per_tone) / rate);
    EXPECT_NEAR(frequency, expected[t], expected[t] * 0.1 + 20) << "tone " << t + 1;
  }
}

class PlayerSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("rostelle_tones_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    const char* path = std::getenv("PATH");
    saved_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", saved_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  std::string Place(const std::string& name, bool executable) {
    std::filesystem::path file = dir_ / name;
    std::ofstream(file) << "#!/bin/sh\n";
    ::chmod(file.c_str(), executable ? 0755 : 0644);
    return file.string();
  }
  std::filesystem::path dir_;
  std::string saved_;
};

TEST_F(PlayerSearch, FindsAnExecutablePlayerOnPath) {
  std::string aplay = Place("aplay", true);
  setenv("PATH", (std::string("/nonexistent:") + dir_.string()).c_str(), 1);
  EXPECT_EQ(FindTonePlayer(), aplay);
}

TEST_F(PlayerSearch, SilentWithoutOne) {
  Place("aplay", false);
  setenv("PATH", dir_.c_str(), 1);
  EXPECT_EQ(FindTonePlayer(), "") << "a player that cannot be run does not count";
  setenv("PATH", "", 1);
  EXPECT_EQ(FindTonePlayer(), "");
}

}  // namespace
}  // namespace rostelle
