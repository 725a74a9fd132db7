// The presort summary's rows, its label data table and its list definition.
#include "print/presort_summary.h"

#include "base/ascii.h"
#include "print/label_data.h"
#include "print/report_definition.h"
#include "tables/table.h"

namespace rostelle {

std::vector<std::vector<std::string>> PresortSummaryRows(const PresortResult& result) {
  std::vector<std::vector<std::string>> rows;
  long total = 0;
  for (const PresortGroup& group : result.groups) {
    rows.push_back({group.Name(), std::to_string(group.count), ""});
    total += group.count;
  }
  size_t groups = result.groups.size();
  rows.push_back(
      {"TOTAL", std::to_string(total), std::to_string(groups) + (groups == 1 ? " group" : " groups")});
  return rows;
}

std::string PresortSummaryPath(const std::string& pdf) {
  bool named_pdf = pdf.size() > 4 && EqualsIgnoringCase(pdf.substr(pdf.size() - 4), ".pdf");
  return (named_pdf ? pdf.substr(0, pdf.size() - 4) : pdf) + ".summary.pdf";
}

bool WritePresortSummary(const PresortResult& result, const std::string& data_path,
                         const std::string& definition_path) {
  if (!Table::Create(data_path, LabelDataFields(3))) return false;
  Table table;
  if (!table.Open(data_path, OpenMode::kExclusive, Access::kReadWrite)) return false;
  std::string row;
  LabelLines lines;
  for (const std::vector<std::string>& values : PresortSummaryRows(result)) {
    for (size_t i = 0; i < lines.size(); ++i) lines[i] = i < values.size() ? values[i] : "";
    LabelRow(lines, 3, BlankLines::kKeep, &row);
    if (!table.AppendRecord(row)) return false;
  }
  if (!table.Commit()) return false;
  table.Close();
  std::string text = "ROSTELLE-REPORT 1\nname = \"Presort Summary\"\nkind = list\ndata = \"" +
                     DoubledBackslashes(data_path) +
                     "\"\nlines = 3\nfont = \"Helvetica\" 10\n"
                     "list.title = \"Presort Summary\"\nlist.row = 6mm\n"
                     "list.column = \"Group\" 80mm 1\nlist.column = \"Pieces\" 30mm 2\n"
                     "list.column = \"\" 40mm 3\nlist.rule = yes\n";
  return WriteReportDefinition(definition_path, text);
}

}  // namespace rostelle
