// CopyToText and AppendFromText: the table side of the text formats.
#include "tables/table_text.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/table_bulk.h"
#include "transfer/formats/text_reader.h"
#include "transfer/formats/text_writer.h"

namespace rostelle {

bool CopyToText(Table& source, const std::string& path, TextKind kind) {
  if (!source.is_open()) {
    RaiseError(TableErrorRecord(kEgNoTable, "No table in use", "", 0, "COPY"));
    return false;
  }
  const std::string final_path = TextFilePath(path);
  const std::string temp = final_path + ".part" + std::to_string(::getpid());
  bool ok = true;
  {
    TextWriter writer(source.format(), kind);
    ok = writer.Open(temp);
    if (ok) {
      ReadingWalk walk(source);
      ForEachVisible(source, [&](Table& t) { return ok = writer.Write(t.Record()); });
      ok = ok && writer.Finish();
    }
  }
  if (ok && ::rename(temp.c_str(), final_path.c_str()) != 0) {
    RaiseError(
        TableErrorRecord(kEgCreate, "Rename error", final_path, OsCodeFromErrno(errno), "COPY"));
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool AppendFromText(Table& target, const std::string& path, TextKind kind, uint64_t* appended) {
  if (appended != nullptr) *appended = 0;
  if (!target.is_open()) {
    RaiseError(TableErrorRecord(kEgNoTable, "No table in use", "", 0, "APPEND FROM"));
    return false;
  }
  bool ok = true;
  uint64_t count = 0;
  bool read = ReadTextFile(path, kind, target.format(), [&](std::string_view record) {
    ok = target.AppendRecord(record);
    if (ok) ++count;
    return ok;
  });
  if (appended != nullptr) *appended = count;
  return read && ok;
}

}  // namespace rostelle
