// The Find and Select Records state with its start values.
#include "select/select_state.h"

#include "select/select_memory.h"

namespace rostelle {

// Defines the values Find and Select Records keep between uses, together with the dialogs'
// memories, which are reached through two accessors and cleared with the rest in ResetSelectState.
std::string FindText;
std::string FindField;
char FindFieldType = 0;
bool FindMatchCase = false;
bool FindAtBeginning = false;
std::string FindCondition;
std::string FilterExpression;
int SelectDialogKind = 0;

namespace sel {
namespace {
SimpleMemory simple_memories[2];
AdvancedMemory advanced_memories[2];
}  // namespace

// Every kind but 0 shares the second entry: 1 and 5 both give index 1.
SimpleMemory& SimpleMemoryOf(int kind) { return simple_memories[kind == 0 ? 0 : 1]; }
AdvancedMemory& AdvancedMemoryOf(int kind) { return advanced_memories[kind == 0 ? 0 : 1]; }
}  // namespace sel

void ResetSelectState() {
  FindText.clear();
  FindField.clear();
  FindFieldType = 0;
  FindMatchCase = FindAtBeginning = false;
  FindCondition.clear();
  FilterExpression.clear();
  SelectDialogKind = 0;
  // Kinds 0 and 1 reach both entries of each array. Assigning {} also empties `fields`, so the
  // next ShowInputs makes the list anew.
  for (int kind : {0, 1}) {
    sel::SimpleMemoryOf(kind) = {};
    sel::AdvancedMemoryOf(kind) = {};
  }
}

}  // namespace rostelle
