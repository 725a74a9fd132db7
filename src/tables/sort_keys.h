// The sort orders of the two table kinds: their index file extensions, key expression texts,
// disk-space estimates, and the key of a record in each order, built from the stored bytes.
#ifndef ROSTELLE_TABLES_SORT_KEYS_H_
#define ROSTELLE_TABLES_SORT_KEYS_H_

#include <string>
#include <string_view>
#include <vector>

#include "tables/field.h"

namespace rostelle {

enum class OrderKey {
  kTrimmedNames,  // substr(alltrim(upper(A+B+C))+space(n), 1, n)
  kUpper,         // upper(A+B...)
  kDate,          // the date field itself
};

struct OrderSpec {
  int number;              // 1-based order number within its kind
  const char* extension;   // ".x01" ... ".g01", lower case as written
  OrderKey key;
  std::vector<int> positions;  // 1-based field positions the key is made of
  int bytes_per_record;    // disk-space estimate per record
  int menu_command;        // the Sort menu command that makes it active
};

// The orders of a table kind (0 Address Book: six; 1 Generic: one), in order-number order.
const std::vector<OrderSpec>& OrdersOfKind(int kind);

// A table's order as applied to one record layout: key length and expression text use the
// table's own field names and widths.
class OrderKeyBuilder {
 public:
  OrderKeyBuilder(const OrderSpec& order_spec, const RecordFormat& format);

  int key_length() const { return key_length_; }
  // The expression text stored in the index file.
  const std::string& expression() const { return expression_; }
  // Writes the key of `record` (stored bytes, deleted flag first) into *key.
  void Build(std::string_view record, std::string* key) const;
  // The same into key_length() bytes at `key`, allocating nothing (safe on any thread).
  void BuildInto(std::string_view record, char* key) const;

 private:
  OrderKey kind_;
  std::vector<FieldSlot> fields_;
  int key_length_ = 0;
  std::string expression_;
};

// The index file path of an order: the table path with its extension replaced by the order's
// (CompanionName, file_io.h).
std::string IndexPath(std::string_view table_path, const OrderSpec& order_spec);

}  // namespace rostelle

#endif  // ROSTELLE_TABLES_SORT_KEYS_H_
