// The summary of a presorted mailing, as a mailer hands it in with the mail: each group with its
// level, prefix and pieces, then the totals. Written as a list report for the engine (a label
// data table of three lines and its definition), and as plain text.
#ifndef ROSTELLE_PRINT_PRESORT_SUMMARY_H_
#define ROSTELLE_PRINT_PRESORT_SUMMARY_H_

#include <string>
#include <vector>

#include "print/presort.h"

namespace rostelle {

// The summary's rows: group, pieces; then "TOTAL" with the pieces and the groups' count.
std::vector<std::vector<std::string>> PresortSummaryRows(const PresortResult& result);

// Where the summary of a run printed to the PDF file `pdf` goes: beside it, its name ending in
// ".summary.pdf" in place of ".pdf".
std::string PresortSummaryPath(const std::string& pdf);

// Writes the rows into a new label data table at `data_path` and a list definition that prints
// it at `definition_path`. A file that cannot be written is raised (error.h); false then.
bool WritePresortSummary(const PresortResult& result, const std::string& data_path,
                         const std::string& definition_path);

}  // namespace rostelle

#endif  // ROSTELLE_PRINT_PRESORT_SUMMARY_H_
