// The record views' control tables. Limits come from the layouts, which come from the string
// table, so a changed field width changes the form's limit with it.
#include "form/view_controls.h"

#include "resources/command_ids.h"
#include "tables/layouts.h"

namespace rostelle {
namespace {

// Tells which kind of record view a dialog is and what that view holds. ViewOf classifies a dialog
// by probing for telltale controls; the resulting kind selects a table in TextControls, and
// EditLimits joins that table with the widths of the matching layout. SubclassedControls works
// from its own lists and looks at the table kind before the view.
const std::vector<FieldControl> kFullText = {
    {ids::kMrMs, 1},       {ids::kFirst, 2},      {ids::kMi, 3},         {ids::kLast, 4},
    {ids::kHonors, 5},     {ids::kMailName, 6},   {ids::kTitle, 7},      {ids::kCompany, 8},
    {ids::kAddress1, 9},   {ids::kAddress2, 10},  {ids::kTown, 11},      {ids::kCounty, 12},
    {ids::kPostCode, 13},  {ids::kCountry, 14},   {ids::kPhoneHome, 15}, {ids::kPhoneWork, 16},
    {ids::kPhoneFax, 17},  {ids::kPhoneCar, 18},  {ids::kUser1, 19},     {ids::kUser2, 20},
    {ids::kUser3, 21}};

// The rows follow the controls, not the fields: field 6 is skipped and fax 17 comes before work
// 16, so a field number cannot be worked out from a row's index.
const std::vector<FieldControl> kShortText = {
    {ids::kMrMs, 1},  {ids::kFirst, 2},     {ids::kMi, 3},         {ids::kLast, 4},
    {ids::kHonors, 5}, {ids::kTitle, 7},    {ids::kCompany, 8},    {ids::kPhoneHome, 15},
    {ids::kPhoneFax, 17}, {ids::kPhoneWork, 16}, {ids::kPhoneCar, 18}};

const std::vector<FieldControl> kGenericText = {
    {ids::kLine1, 1},     {ids::kLine1 + 1, 2}, {ids::kLine1 + 2, 3},
    {ids::kLine1 + 3, 4}, {ids::kLine1 + 4, 5}, {ids::kLine1 + 5, 6}};

// A named object, so that TextControls can return a reference to it for kNone.
const std::vector<FieldControl> kNoText;

}  // namespace

ViewKind ViewOf(win::HWND dialog) {
  if (dialog == nullptr) return ViewKind::kNone;
  if (win::GetDlgItem(dialog, ids::kLine1) != nullptr) return ViewKind::kGeneric;
  // Must come before the kMrMs test: the full view has both controls, so the other order would
  // report it as short.
  if (win::GetDlgItem(dialog, ids::kMailName) != nullptr) return ViewKind::kFull;
  if (win::GetDlgItem(dialog, ids::kMrMs) != nullptr) return ViewKind::kShort;
  return ViewKind::kNone;
}

const std::vector<FieldControl>& TextControls(ViewKind view) {
  switch (view) {
    case ViewKind::kFull: return kFullText;
    case ViewKind::kShort: return kShortText;
    case ViewKind::kGeneric: return kGenericText;
    case ViewKind::kNone: break;
  }
  return kNoText;
}

std::vector<EditLimit> EditLimits(ViewKind view) {
  FieldList layout = view == ViewKind::kGeneric ? GenericLayout() : AddressBookLayout();
  // Field positions count from 1, so field 17 reads layout[16]; a position outside the layout
  // gives 0 instead of reading past its end.
  auto width = [&](int field) {
    return field >= 1 && field <= static_cast<int>(layout.size()) ? layout[field - 1].width : 0;
  };
  std::vector<EditLimit> limits;
  for (const FieldControl& c : TextControls(view)) limits.push_back({c.id, width(c.field)});
  // The short view gets nothing further, and kNone, whose table is empty, ends with no limits.
  if (view == ViewKind::kFull) {
    limits.push_back({ids::kMemo, kMemoLimit});
    limits.push_back({ids::kDate, width(kAddressDateField)});
  } else if (view == ViewKind::kGeneric) {
    limits.push_back({ids::kMemo, kMemoLimit});
    limits.push_back({ids::kDate, width(kGenericDateField)});
  }
  return limits;
}

std::vector<int> SubclassedControls(int table_kind, ViewKind view) {
  if (table_kind != kAddressBook) {
    return {ids::kLine1,       ids::kLine1 + 1,     ids::kLine1 + 2,  ids::kLine1 + 3,
            ids::kLine1 + 4,   ids::kLine1 + 5,     ids::kMemo,       ids::kDate,
            ids::kFirstRecord, ids::kPreviousRecord, ids::kNextRecord, ids::kLastRecord,
            ids::kNewButton,   ids::kDeleteButton,  ids::kFindButton, ids::kFindNextButton};
  }
  std::vector<int> controls = {
      ids::kMrMs,          ids::kFirst,          ids::kMi,           ids::kLast,
      ids::kHonors,        ids::kTitle,          ids::kCompany,      ids::kPhoneWork,
      ids::kPhoneHome,     ids::kPhoneFax,       ids::kPhoneCar,     ids::kFirstRecord,
      ids::kPreviousRecord, ids::kNextRecord,    ids::kLastRecord,   ids::kNewButton,
      ids::kDeleteButton,  ids::kFindButton,     ids::kFindNextButton, ids::kZoomButton};
  // Kinds other than kFull, kNone included, keep the 20 controls above; the full view appends 15
  // more.
  if (view == ViewKind::kFull) {
    controls.insert(controls.end(),
                    {ids::kMailName, ids::kAddress1, ids::kAddress2, ids::kTown, ids::kCounty,
                     ids::kPostCode, ids::kCountry, ids::kUser1, ids::kUser2, ids::kUser3,
                     ids::kList1, ids::kList2, ids::kList3, ids::kMemo, ids::kDate});
  }
  return controls;
}

std::string TrimRight(std::string text) {
  size_t end = text.find_last_not_of(' ');
  // Text that is empty or all blanks is erased from 0; "ab  " finds its last character at 1 and is
  // erased from 2. Tabs are kept.
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace rostelle
