// CopyToText and AppendFromText: the table side of the text formats.
#include "orders/table_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "formats/text_reader.h"
#include "formats/text_writer.h"
#include "orders/export_file.h"
#include "orders/table_bulk.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/temp_file.h"

namespace rostelle {

bool CopyToText(Table& source, const std::string& path, TextKind kind,
                TextExportOptions options) {
  if (!source.is_open()) {
    RaiseError(TableErrorRecord(kEgNoTable, "No table in use", "", 0, "COPY"));
    return false;
  }
  const std::string final_path = TextFilePath(path);
  return ExportThroughTemporary(source, final_path, [&](int fd) {
    TextWriter writer(source.format(), kind);
    if (options.for_others) writer.SetForOtherPrograms(options.headings);
    bool ok = writer.Attach(fd, final_path);
    if (ok) {
      ReadingWalk walk(source);
      EarlyWriteback writeback(fd);
      uint32_t since_poll = 0;
      ForEachVisible(source, [&](Table& t) {
        if (++since_poll == EarlyWriteback::kRecordsPerPoll) {
          since_poll = 0;
          writeback.Poll();
        }
        return ok = writer.Write(t.Record());
      });
      ok = ok && writer.Finish();
    }
    return ok;
  });
}

bool AppendFromText(Table& target, const std::string& path, TextKind kind, uint64_t* appended) {
  if (appended != nullptr) *appended = 0;
  if (!target.is_open()) {
    RaiseError(TableErrorRecord(kEgNoTable, "No table in use", "", 0, "APPEND FROM"));
    return false;
  }
  bool ok = true;
  uint64_t count = 0;
  Table::AppendRun run(target);
  bool read = ReadTextFile(path, kind, target.format(), [&](std::string_view record) {
    ok = target.AppendRecord(record);
    if (ok) ++count;
    run.Appended();
    return ok;
  });
  run.Finish();
  if (appended != nullptr) *appended = count;
  const bool committed = count == 0 || target.Commit();
  return read && ok && committed;
}

}  // namespace rostelle
