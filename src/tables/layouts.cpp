// Record layouts, structure check, XMKABX and XGETCUR.
#include "tables/layouts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "resources/strings.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

// Builds the two record layouts from tables of string numbers, compares field lists with them, and
// creates an empty Address Book table. Build reads a field's name at the number in its row and the
// width at the next number, so other strings give other fields with no change here. Nothing is
// cached: each call builds its list again. XMKABX completes the path, proves with a probe file
// that the directory takes new files, and only then hands the Address Book layout to
// Table::Create.
struct LayoutEntry {
  int name_id;  // the width is the next string
  FieldType type;
};

// Row order is field order, not number order: the eleventh row is 9083, after 9107 in the tenth.
// StructureKind compares in this order, so moving a row changes which tables are recognised.
constexpr LayoutEntry kAddressBookLayout[kAddressBookFieldCount] = {
    {9089, FieldType::kCharacter}, {9091, FieldType::kCharacter}, {9093, FieldType::kCharacter},
    {9095, FieldType::kCharacter}, {9097, FieldType::kCharacter}, {9099, FieldType::kCharacter},
    {9101, FieldType::kCharacter}, {9103, FieldType::kCharacter}, {9105, FieldType::kCharacter},
    {9107, FieldType::kCharacter}, {9083, FieldType::kCharacter}, {9085, FieldType::kCharacter},
    {9087, FieldType::kCharacter}, {9109, FieldType::kCharacter}, {9111, FieldType::kCharacter},
    {9113, FieldType::kCharacter}, {9115, FieldType::kCharacter}, {9117, FieldType::kCharacter},
    {9119, FieldType::kCharacter}, {9121, FieldType::kCharacter}, {9123, FieldType::kCharacter},
    {9125, FieldType::kLogical},   {9127, FieldType::kLogical},   {9129, FieldType::kLogical},
    {9131, FieldType::kMemo},      {9133, FieldType::kDate},
};

// 9131 and 9133 also stand in the Address Book rows, so the memo and date fields have the same
// name and width in both layouts.
constexpr LayoutEntry kGenericLayout[kGenericFieldCount] = {
    {9135, FieldType::kCharacter}, {9137, FieldType::kCharacter}, {9139, FieldType::kCharacter},
    {9141, FieldType::kCharacter}, {9143, FieldType::kCharacter}, {9145, FieldType::kCharacter},
    {9131, FieldType::kMemo},      {9133, FieldType::kDate},
};

template <size_t N>
FieldList Build(const LayoutEntry (&entries)[N]) {
  FieldList fields;
  fields.reserve(N);
  for (const LayoutEntry& e : entries) {
    // For the row 9089 the name is string 9089 and the width is the number in string 9090.
    fields.push_back(FieldDescriptor{res::String(e.name_id), e.type,
                                     res::StringNumber(e.name_id + 1), 0});
  }
  return fields;
}

// "C$hhmmss.tmp" for the time of day `seconds` (0 to 86399).
std::string ProbeName(int seconds) {
  char name[32];
  std::snprintf(name, sizeof name, "C$%02d%02d%02d.tmp", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  return name;
}

// "/x.dbf" has an empty directory part too, hence the test of the first character: it stays as it
// is, while "x.dbf" goes under the home directory.
std::string WithDirectory(const std::string& path) {
  return XGETCUR(path).empty() && (path.empty() || path[0] != '/')
             ? DefaultDirectory() + "/" + path
             : path;
}

}  // namespace

FieldList AddressBookLayout() { return Build(kAddressBookLayout); }
FieldList GenericLayout() { return Build(kGenericLayout); }
FieldList LayoutOfKind(int kind) { return kind == kGeneric ? GenericLayout() : AddressBookLayout(); }

int StructureKind(const FieldList& fields) {
  if (fields == AddressBookLayout()) return kAddressBook;
  if (fields == GenericLayout()) return kGeneric;
  return kOtherTable;
}

int XCHKSTRU() {
  Table& table = Tables().table();
  if (!table.is_open()) return kOtherTable;
  return StructureKind(table.Structure());
}

// A slash at position 0 gives an empty result, the same as no slash at all.
std::string XGETCUR(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string DefaultDirectory() {
  const char* home = std::getenv("HOME");
  return home != nullptr && *home != '\0' ? home : "/";
}

void XMKABX(const std::string& path) {
  std::string table_path = WithDirectory(path);
  std::string dir = XGETCUR(table_path);
  std::time_t now = std::time(nullptr);
  std::tm parts;
  localtime_r(&now, &parts);
  int seconds = parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
  // A name already taken moves on to the next free second; never touch another's file.
  for (int tries = 0; tries < 24 * 3600; ++tries) {
    // The modulo wraps past midnight: 86399 + 1 becomes 0, which gives "C$000000.tmp".
    std::string probe = dir + "/" + ProbeName((seconds + tries) % (24 * 3600));
    // O_EXCL makes the open fail on an existing name, so the unlink below removes only a file
    // created here.
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a taken name is worth another try; any other error, such as a missing directory, ends
      // the call with no table made.
      if (errno == EEXIST) continue;
      return;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    Table::Create(table_path, AddressBookLayout());
    return;
  }
}

}  // namespace rostelle
