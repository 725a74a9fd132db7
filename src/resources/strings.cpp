// The string table's texts.
#include "resources/strings.h"

#include <cctype>
#include <map>

namespace rostelle::res {
namespace {

const std::map<int, std::string>& Table() {
  static const std::map<int, std::string> table = {
      {9001, "Record"},
      {9002, "of"},
      {9003, "is marked for deletion"},
      {9004, "is a new record"},
      // Record layouts: name, then width. The town, county and postcode come first.
      {9083, "TOWN"}, {9084, "21"},
      {9085, "COUNTY"}, {9086, "15"},
      {9087, "POSTCODE"}, {9088, "10"},
      {9089, "MR_MS"}, {9090, "10"},
      {9091, "FIRST"}, {9092, "13"},
      {9093, "MI"}, {9094, "2"},
      {9095, "LAST"}, {9096, "18"},
      {9097, "HONORS"}, {9098, "12"},
      {9099, "MAIL_NAME"}, {9100, "36"},
      {9101, "TITLE"}, {9102, "36"},
      {9103, "COMPANY"}, {9104, "36"},
      {9105, "ADDRESS1"}, {9106, "36"},
      {9107, "ADDRESS2"}, {9108, "36"},
      {9109, "COUNTRY"}, {9110, "36"},
      {9111, "PHONE_HOME"}, {9112, "36"},
      {9113, "PHONE_WORK"}, {9114, "36"},
      {9115, "PHONE_FAX"}, {9116, "36"},
      {9117, "PHONE_CAR"}, {9118, "36"},
      {9119, "USER1"}, {9120, "36"},
      {9121, "USER2"}, {9122, "36"},
      {9123, "USER3"}, {9124, "36"},
      {9125, "LIST1"}, {9126, "1"},
      {9127, "LIST2"}, {9128, "1"},
      {9129, "LIST3"}, {9130, "1"},
      {9131, "MEMO"}, {9132, "10"},
      {9133, "DATE"}, {9134, "8"},
      {9135, "LINE1"}, {9136, "36"},
      {9137, "LINE2"}, {9138, "36"},
      {9139, "LINE3"}, {9140, "36"},
      {9141, "LINE4"}, {9142, "36"},
      {9143, "LINE5"}, {9144, "36"},
      {9145, "LINE6"}, {9146, "36"},
      {9188, "VELR.INI"},
  };
  return table;
}

}  // namespace

const std::string& String(int id) {
  static const std::string empty;
  auto it = Table().find(id);
  return it == Table().end() ? empty : it->second;
}

int StringNumber(int id) {
  const std::string& text = String(id);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace rostelle::res
