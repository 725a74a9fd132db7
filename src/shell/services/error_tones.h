// The error tones as sound data: four falling tones as a WAV file image, and the player
// programs tried in turn to play it. EBEEP (shell/services/shell_services.h) plays them.
#ifndef ROSTELLE_SHELL_SERVICES_ERROR_TONES_H_
#define ROSTELLE_SHELL_SERVICES_ERROR_TONES_H_

#include <string>

namespace rostelle {

// 880, 440, 220 and 110 Hz, each 55 ms, as a mono 8 kHz 8-bit PCM WAV file (44-byte header:
// "RIFF", size, "WAVE", "fmt " chunk of 16 bytes, "data" chunk with the samples).
std::string ErrorTonesWav();

// The first of the known players found on PATH (full path), or empty when there is none.
std::string FindTonePlayer();

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_SERVICES_ERROR_TONES_H_
