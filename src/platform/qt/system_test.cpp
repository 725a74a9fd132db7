// The settings-file calls, system queries, WinExec and the module mapping.
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/qt/printer_setup.h"
#include "platform/qt/test_support.h"

namespace win::testing {
namespace {

// Checks the Windows-shaped system calls inside a fresh temporary directory, which the base
// fixture also makes the Windows directory, so a settings file with a bare name starts out absent
// in each test. Values are written with the profile calls and read back through one helper that
// also checks the returned length. The other tests cover character conversion, system queries,
// starting programs and loading modules. Steps within a test build on each other: a value has to
// be written before its cutting or deletion can be checked.
class SystemTest : public PlatformTest {
 protected:
  std::string Read(const char* section, const char* key, const char* def,
                   const char* file = "VELR.INI", int size = 160) {
    std::vector<char> buffer(static_cast<std::size_t>(size));
    // The count has to equal the length of the copied text without its terminator, also when the
    // value was cut to fit, so reads through this helper test the return value as well.
    int n = GetPrivateProfileString(section, key, def, buffer.data(), size, file);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer.data()))) << key;
    return buffer.data();
  }
};

TEST_F(SystemTest, ProfileCallsKeepTheSettingsRules) {
  // Has to come before the first write, which creates the file.
  EXPECT_EQ(Read("ZUD", "Date Format", "1"), "1") << "missing file gives the default";
  ASSERT_TRUE(WritePrivateProfileString("ZUD", "Date Format", "3", "VELR.INI"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "VELR.INI")) << "a bare name lives in the Windows directory";
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {{"ZUD", "Date Format", "3"}, {"zud", "DATE FORMAT", "3"}, {"GEN", "Date Format", "d"}};
  // Names are compared without case, so the second row finds the stored 3; the third asks for a
  // section that was not written and gets the default d.
  for (const Case& c : cases) EXPECT_EQ(Read(c.section, c.key, "d"), c.expected) << c.section;
  std::string long_value(200, 'x');
  WritePrivateProfileString("ZUD", "LastDbfName", long_value.c_str(), "VELR.INI");
  // The helper offers 160 bytes unless told otherwise: 159 of the 200 characters fit beside the
  // terminator.
  EXPECT_EQ(Read("ZUD", "LastDbfName", ""), std::string(159, 'x'));
  EXPECT_EQ(Read("ZUD", "LastDbfName", "", "VELR.INI", 8), "xxxxxxx") << "cut to the buffer";
  WritePrivateProfileString("ZUD", "LastDbfName", nullptr, "VELR.INI");
  EXPECT_EQ(Read("ZUD", "LastDbfName", "gone"), "gone") << "a null value deletes the key";
  // Date Format still holds 3 at this point, so reading the default 1 afterwards shows that the
  // section itself went and not just LastDbfName.
  WritePrivateProfileString("ZUD", nullptr, nullptr, "VELR.INI");
  EXPECT_EQ(Read("ZUD", "Date Format", "1"), "1") << "a null key deletes the section";
  std::string full = (dir_ / "other.ini").string();
  WritePrivateProfileString("S", "K", "V", full.c_str());
  EXPECT_EQ(Read("S", "K", "", full.c_str()), "V") << "a path with a directory is used as it is";
}

TEST_F(SystemTest, WinIniAndTheWindowsDirectory) {
  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before GetProfileString reads it.
  std::ofstream(dir_ / "WIN.INI") << "[windows]\ndevice=PDF Printer,pdf,FILE:\n";
  char device[160];
  GetProfileString("windows", "device", "", device, sizeof device);
  EXPECT_STREQ(device, "PDF Printer,pdf,FILE:");
  char dir[512];
  UINT n = GetWindowsDirectory(dir, sizeof dir);
  EXPECT_EQ(std::string(dir), dir_.string());
  EXPECT_EQ(n, dir_.string().size());
  EXPECT_GT(GetWindowsDirectory(dir, 2), 2u) << "too small a buffer reports the size needed";
}

TEST_F(SystemTest, CharacterSetsConvertAtTheBoundary) {
  // The byte 0x81 is ü in the OEM set. The escape ends at the l because that is no hex digit; a
  // following letter from a to f would be taken into it.
  EXPECT_EQ(OemToAnsi("M\x81ller"), "Müller");
  EXPECT_EQ(AnsiToOem("Müller"), "M\x81ller");
  EXPECT_EQ(AnsiToOem("€"), "?") << "a character the OEM set lacks";
}

TEST_F(SystemTest, SystemQueries) {
  char exe[1024];
  int n = GetModuleFileName(nullptr, exe, sizeof exe);
  ASSERT_GT(n, 0);
  // The kernel's link to the running program gives the expected path independently of the call,
  // which ties this test to Linux.
  EXPECT_EQ(std::filesystem::path(exe), std::filesystem::read_symlink("/proc/self/exe"));
  DWORD t1 = GetTickCount();
  DWORD t2 = GetTickCount();
  // Both calls may fall within the same tick, so equal values pass.
  EXPECT_LE(t1, t2);
  EXPECT_GT(GetDoubleClickTime(), 0u);
  struct Case {
    std::string path;
    bool known;
  } cases[] = {{dir_.string(), true},
               {(dir_ / "not_yet.dbf").string(), true},
               {"/nonexistent_dir_for_rostelle/a/b.dbf", false}};
  // A negative result means the path could not be resolved. The second row names a file that does
  // not exist yet in a directory that does, and still needs an answer.
  for (const Case& c : cases) EXPECT_EQ(GetDiskFreeSpace(c.path.c_str()) >= 0, c.known) << c.path;
  EXPECT_EQ(SetHandleCount(60), 60u);
  // Cleared first in case the environment of the test run sets it, and again at the end so that
  // later tests in this process start without it.
  unsetenv("ROSTELLE_START_MINIMIZED");
  EXPECT_EQ(StartupShowCommand(), SW_SHOWNORMAL);
  setenv("ROSTELLE_START_MINIMIZED", "1", 1);
  EXPECT_EQ(StartupShowCommand(), SW_SHOWMINNOACTIVE);
  unsetenv("ROSTELLE_START_MINIMIZED");
}

TEST_F(SystemTest, WinExecStartsWithoutAShell) {
  std::string marker = (dir_ / "ran").string();
  // The double quotes hold the whole echo command together as the one argument after -c. Split at
  // its inner spaces, the shell would not get the redirection and the marker would not appear.
  std::string quoted = "/bin/sh -c \"echo started > '" + marker + "'\"";
  struct Case {
    std::string command;
    bool starts;
    // Compared only when the command is expected to fail; the rows that start carry 0 as a filler.
    UINT failure;
  } cases[] = {{"/bin/true", true, 0},
               {quoted, true, 0},
               {"/nonexistent/RAZEZUZU", false, 2},
               {"", false, 2},
               {(dir_).string(), false, 5}};
  for (const Case& c : cases) {
    UINT result = WinExec(c.command.c_str(), SW_SHOWNORMAL);
    // Results from 32 up mean the program started and smaller ones are error codes: 2 for a
    // missing program or an empty command, 5 for a directory.
    if (c.starts) {
      EXPECT_GE(result, 32u) << c.command;
    } else {
      EXPECT_EQ(result, c.failure) << c.command;
    }
  }
  // The marker is written by another process, so it is polled for: 200 rounds of 10 ms allow about
  // two seconds, and the loop ends as soon as the file is there.
  for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(marker)) << "quotes keep an argument together";
  // A shell's metacharacters are plain arguments.
  std::string no_shell = (dir_ / "no_shell").string();
  WinExec(("/bin/echo hi ; touch " + no_shell).c_str(), SW_SHOWNORMAL);
  // Absence cannot be polled for, so a fixed wait gives a touch that was wrongly started the time
  // to create its file.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(no_shell));
}

TEST_F(SystemTest, ModulesMapToBuiltInsAndTheProgramDirectory) {
  HINSTANCE kernel = LoadLibrary("KRNL386.EXE");
  ASSERT_FALSE(LoadFailed(kernel));
  auto compact = reinterpret_cast<DWORD (*)(DWORD)>(GetProcAddress(kernel, "GlobalCompact"));
  ASSERT_NE(compact, nullptr);
  compact(0xFFFFFFFFu);
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchEntry"), nullptr);
  EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_FALSE(LoadFailed(LoadLibrary("krnl386.exe"))) << "names compare without case";
  HINSTANCE driver = LoadLibrary("PSCRIPT.DRV");
  ASSERT_FALSE(LoadFailed(driver));
  auto device_mode = reinterpret_cast<void (*)(HWND, HINSTANCE, const char*, const char*)>(
      GetProcAddress(driver, "DeviceMode"));
  ASSERT_NE(device_mode, nullptr);
  std::string asked;
  // The callback answers in place of a user and holds a reference to the local string, so it has
  // to be taken out again before the test returns; passing nullptr after DeviceMode does that.
  backend::SetPrinterSetupAnswer([&](const backend::PrinterSetupChoice& shown,
                                     backend::PrinterSetupChoice*) {
    asked = shown.printer;
    return false;  // Cancel: nothing stored
  });
  device_mode(nullptr, driver, "PDF Printer", "FILE:");
  backend::SetPrinterSetupAnswer(nullptr);
  EXPECT_EQ(asked, "PDF Printer") << "DeviceMode shows the printer setup for the device";
  FreeLibrary(driver);
  HINSTANCE probe = LoadLibrary("ROSTELLE_PROBE.DLL");
  ASSERT_FALSE(LoadFailed(probe)) << "a .dll name is a shared object in the program directory";
  auto value = reinterpret_cast<int (*)()>(GetProcAddress(probe, "ProbeValue"));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value(), 42);
  EXPECT_EQ(GetProcAddress(probe, "NotThere"), nullptr);
  EXPECT_TRUE(FreeLibrary(probe));
  // The handle of a failed load is still a value that can be passed on, and the lookup and the
  // release both have to report failure for it.
  HINSTANCE missing = LoadLibrary("nothere_rostelle.dll");
  EXPECT_TRUE(LoadFailed(missing));
  EXPECT_EQ(GetProcAddress(missing, "x"), nullptr);
  EXPECT_FALSE(FreeLibrary(missing));
}

}  // namespace
}  // namespace win::testing
