// What the Select Records dialogs remember per table kind until the program ends. Internal to
// the select library; ResetSelectState (select_state.h) clears it.
#ifndef ROSTELLE_SELECT_SELECT_MEMORY_H_
#define ROSTELLE_SELECT_SELECT_MEMORY_H_

#include <string>
#include <vector>

#include "select/select_inputs.h"

namespace rostelle::sel {

struct SimpleMemory : SelectInputs {
  std::string text;  // the last "Containing" text
  int sublist = 0;   // 0 none, 1 to 3
};

struct AdvancedMemory : SelectInputs {
  std::string value;  // the value of the last term added
  FieldType operator_type = FieldType::kCharacter;  // whose operators the list offers
  std::vector<std::string> lines;                   // of the last expression executed
};

// Kind 0 Address Book, anything else Generic.
SimpleMemory& SimpleMemoryOf(int kind);
AdvancedMemory& AdvancedMemoryOf(int kind);

}  // namespace rostelle::sel

#endif  // ROSTELLE_SELECT_SELECT_MEMORY_H_
