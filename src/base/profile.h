// Settings files in the Windows profile format, the Windows directory they live in, and the
// number forms the program writes and reads. Pure C++ (no Qt); safe to call from several
// processes at once: writers serialise on a lock file beside the settings file and replace the
// file atomically.
//
// File format (text, one entry per line, LF or CR LF line ends):
//   [Section Name]        a section header; the name is the text between the brackets
//   Key Name=value        a key of the section above; blanks around key and value are not part
//                         of them; the first '=' separates the key from the value
//   ; comment, blank lines and anything else are kept as they are and otherwise ignored
// Section and key names compare without regard to ASCII case. Lines before the first header
// belong to no section. A section may occur more than once: a key is looked up through every
// copy in file order and its first occurrence counts; new keys go into the first copy.
#ifndef ROSTELLE_BASE_PROFILE_H_
#define ROSTELLE_BASE_PROFILE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rostelle {

// A value is read into a buffer of this many bytes, so at most kProfileValueBuffer - 1
// characters of it are returned.
inline constexpr std::size_t kProfileValueBuffer = 160;

// Width of the right-aligned number form.
inline constexpr int kPaddedNumberWidth = 10;

// The value of `key` in `section` of the settings file `path`, cut to 159 characters. A missing
// file, section or key gives `default_value` (with its trailing blanks removed, also cut).
std::string GetProfileText(const std::string& path, std::string_view section,
                           std::string_view key, std::string_view default_value);

// Sets `key` in `section` to `*value`, or deletes the key when `value` is null. Every other line
// keeps its bytes and place: an existing key's value is replaced in place, a new key goes after
// the last key of its section, a new section at the end of the file, which is created when
// missing. A value is cut at its first line break, so it can never add lines of its own.
// Returns false (with the file unchanged) when the names are unusable (empty, or containing a
// line break, or '=' in a key, ']' in a section) or the file cannot be written.
bool WriteProfileText(const std::string& path, std::string_view section, std::string_view key,
                      const std::string* value);

// Removes `section`: its header and every line up to the next header. Returns false when the
// file cannot be written; a missing file or section is success.
bool DeleteProfileSection(const std::string& path, std::string_view section);

// The rules above on a file's content held in memory, for tools and tests. FindProfileValue gives
// the value (cut to 159 characters) or nullopt when the key is missing; EditProfileContent gives
// the content after WriteProfileText's edit, or nullopt when the names are unusable.
std::optional<std::string> FindProfileValue(std::string_view content, std::string_view section,
                                            std::string_view key);
std::optional<std::string> EditProfileContent(std::string_view content, std::string_view section,
                                              std::string_view key, const std::string* value);

// The whole value of `key` in `section` of the settings file `path`, not cut to a buffer's
// length; `default_value` when the file, section or key is missing.
std::string GetWholeProfileText(const std::string& path, std::string_view section,
                                std::string_view key, std::string_view default_value);

// WIN.INI [windows] device = "device,driver,port": the device and driver without the blanks
// around them, the port as it is (everything after the second comma). Missing parts are empty.
void SplitDeviceSetting(std::string_view setting, std::string* device, std::string* driver,
                        std::string* port);

// The numeric value of the leading digits of `text` after leading blanks; 0 when there are none.
int ProfileNumber(std::string_view text);

// The decimal number `text` holds ("1.5", "-0.8", "+2", "1e-3"), read with a decimal point
// whatever the locale; blanks and tabs around it are allowed, anything else makes it unreadable
// (nullopt), as does empty text.
std::optional<double> ProfileDecimal(std::string_view text);

// 3 -> "3".
std::string PlainNumber(int value);

// 3 -> "         3": right-aligned in kPaddedNumberWidth characters.
std::string PaddedNumber(int value);

// The directory that holds VELR.INI, WIN.INI and recovery tables, without a trailing "/":
// $ROSTELLE_WINDIR, else $XDG_CONFIG_HOME/rostelle, else $HOME/.config/rostelle. Created (mode
// 0700, parents as needed) when missing. Read from the environment on every call.
std::string WindowsDirectory();

// The file a profile name refers to: a name without a directory lives in the Windows directory;
// a name with one is used as it is.
std::string ResolveProfilePath(std::string_view name);

}  // namespace rostelle

#endif  // ROSTELLE_BASE_PROFILE_H_
