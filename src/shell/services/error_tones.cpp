// The error tones played when record navigation runs past either end. There is no speaker
// tone here: the tones are written once as a small WAV file and handed to a desktop sound player
// started without a shell, so the program never waits for the sound. Without a player the tones
// are silent.
#include "shell/services/error_tones.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <sstream>

#include "shell/services/shell_services.h"
#include "shell/services/stand_ins.h"

namespace rostelle {
namespace {

constexpr int kSampleRate = 8000;
constexpr int kToneMilliseconds = 55;
constexpr int kTones[] = {880, 440, 220, 110};

void PutLittleEndian(std::string* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Written once per process; the content never changes, so a copy left by an earlier run is
// simply replaced. The file is made under a fresh name (never following a planted link) and
// renamed into place.
std::string TonesFile() {
  static std::string path;
  if (!path.empty()) return path;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = runtime && *runtime ? runtime : "/tmp";
  std::string target = dir + "/rostelle-tones-" + std::to_string(::getuid()) + ".wav";
  std::string temporary = target + "." + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return "";
  std::string wav = ErrorTonesWav();
  bool written = ::write(fd, wav.data(), wav.size()) == static_cast<ssize_t>(wav.size());
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return "";
  }
  path = target;
  return path;
}

}  // namespace

std::string ErrorTonesWav() {
  int per_tone = kSampleRate * kToneMilliseconds / 1000;
  std::string samples;
  for (int frequency : kTones) {
    for (int i = 0; i < per_tone; ++i) {
      double phase = 2 * std::numbers::pi * frequency * i / kSampleRate;
      // A square wave at half amplitude, like a speaker tone, around the 8-bit midpoint.
      samples.push_back(static_cast<char>(std::sin(phase) >= 0 ? 128 + 48 : 128 - 48));
    }
  }
  std::string wav = "RIFF";
  PutLittleEndian(&wav, static_cast<std::uint32_t>(36 + samples.size()), 4);
  wav += "WAVEfmt ";
  PutLittleEndian(&wav, 16, 4);
  PutLittleEndian(&wav, 1, 2);  // PCM
  PutLittleEndian(&wav, 1, 2);  // mono
  PutLittleEndian(&wav, kSampleRate, 4);
  PutLittleEndian(&wav, kSampleRate, 4);  // bytes per second
  PutLittleEndian(&wav, 1, 2);            // block align
  PutLittleEndian(&wav, 8, 2);            // bits per sample
  wav += "data";
  PutLittleEndian(&wav, static_cast<std::uint32_t>(samples.size()), 4);
  return wav + samples;
}

std::string FindTonePlayer() {
  const char* path = std::getenv("PATH");
  if (!path) return "";
  for (const char* player : {"paplay", "pw-play", "aplay"}) {
    std::istringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
      if (dir.empty()) continue;
      std::string candidate = dir + "/" + player;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return "";
}

void EBEEP() {
  if (stand_ins::ebeep) return stand_ins::ebeep();
  win::AutomationNote("beep");
  static const std::string player = FindTonePlayer();
  if (player.empty() || player.find(' ') != std::string::npos) return;
  std::string file = TonesFile();
  if (file.empty() || file.find(' ') != std::string::npos) return;
  std::string command = player + (player.ends_with("aplay") ? " -q " : " ") + file;
  win::WinExec(command.c_str(), win::SW_HIDE);
}

}  // namespace rostelle
