// Type checking and lowering of the parse tree.
#include "expr/expr_compile.h"

#include <string>

#include "base/ascii.h"
#include "expr/expr_text.h"

namespace rostelle::expr {
namespace {

enum class Type { kText, kDate, kLogical, kNumber };

const char* TypeName(Type type) {
  switch (type) {
    case Type::kText: return "text";
    case Type::kDate: return "date";
    case Type::kLogical: return "logical";
    case Type::kNumber: return "number";
  }
  return "?";
}

// A literal's contents with each doubled quote read as one.
std::string Unquote(std::string_view contents) {
  std::string text;
  text.reserve(contents.size());
  for (size_t i = 0; i < contents.size(); ++i) {
    text.push_back(contents[i]);
    if (contents[i] == '"') ++i;  // the lexer only lets quotes through in pairs
  }
  return text;
}

// The value of one compiled subtree.
struct Value {
  int index = -1;  // instruction; -1 for a number
  Type type = Type::kLogical;
  bool constant = false;  // a kConstText, kConstDate or number known at compile time
  long number = 0;
};

class Compiler {
 public:
  Compiler(const RecordFormat& format, DateFormat date_format, int this_year, Program* program)
      : format_(format), date_format_(date_format), this_year_(this_year), program_(program) {}

  ExprError Run(const Node& root) {
    Value value;
    if (!Lower(root, &value)) return error_;
    if (value.type != Type::kLogical) {
      return ExprError{ExprErrorKind::kTypeMismatch, root.offset,
                       std::string("the condition is a ") + TypeName(value.type) +
                           ", not a logical value"};
    }
    program_->root = value.index;
    program_->record_length = format_.record_length();
    return {};
  }

 private:
  bool Fail(ExprErrorKind kind, int offset, std::string message) {
    error_ = ExprError{kind, offset, std::move(message)};
    return false;
  }

  int Emit(const Instr& instr) {
    program_->code.push_back(instr);
    return static_cast<int>(program_->code.size()) - 1;
  }

  Value ConstText(std::string_view bytes) {
    Instr instr;
    instr.op = Op::kConstText;
    instr.text_begin = static_cast<int>(program_->pool.size());
    instr.text_size = static_cast<int>(bytes.size());
    program_->pool.append(bytes);
    return Value{Emit(instr), Type::kText, true, 0};
  }

  std::string_view ConstBytes(const Value& value) const {
    const Instr& instr = program_->code[value.index];
    return std::string_view(program_->pool).substr(instr.text_begin, instr.text_size);
  }

  bool Lower(const Node& node, Value* out) {
    switch (node.kind) {
      case NodeKind::kString:
        *out = ConstText(Unquote(node.text));
        return true;
      case NodeKind::kNumber:
        *out = Value{-1, Type::kNumber, true, node.number};
        return true;
      case NodeKind::kLogical: {
        Instr instr;
        instr.op = Op::kConstLogical;
        instr.logical = node.logical;
        *out = Value{Emit(instr), Type::kLogical, false, 0};
        return true;
      }
      case NodeKind::kField: return LowerField(node, out);
      case NodeKind::kCall: return LowerCall(node, out);
      case NodeKind::kCompare: return LowerCompare(node, out);
      case NodeKind::kNot: {
        Value operand;
        if (!LowerLogical(*node.children[0], &operand, "!")) return false;
        Instr instr;
        instr.op = Op::kNot;
        instr.first = operand.index;
        *out = Value{Emit(instr), Type::kLogical, false, 0};
        return true;
      }
      case NodeKind::kAnd:
      case NodeKind::kOr: {
        const char* name = node.kind == NodeKind::kAnd ? ".AND." : ".OR.";
        std::vector<int> indices;
        for (const auto& child : node.children) {
          Value operand;
          if (!LowerLogical(*child, &operand, name)) return false;
          indices.push_back(operand.index);
        }
        Instr instr;
        instr.op = node.kind == NodeKind::kAnd ? Op::kAnd : Op::kOr;
        instr.first = static_cast<int>(program_->operands.size());
        instr.count = static_cast<int>(indices.size());
        program_->operands.insert(program_->operands.end(), indices.begin(), indices.end());
        *out = Value{Emit(instr), Type::kLogical, false, 0};
        return true;
      }
    }
    return Fail(ExprErrorKind::kSyntax, node.offset, "unknown construct");
  }

  bool LowerLogical(const Node& node, Value* out, const char* what) {
    if (!Lower(node, out)) return false;
    if (out->type == Type::kLogical) return true;
    return Fail(ExprErrorKind::kTypeMismatch, node.offset,
                std::string(what) + " needs a logical value, not a " + TypeName(out->type));
  }

  bool LowerField(const Node& node, Value* out) {
    const int position = format_.Position(node.text);
    if (position == 0) {
      return Fail(ExprErrorKind::kUnknownField, node.offset,
                  "unknown field " + std::string(node.text));
    }
    const FieldSlot& slot = format_.field(position);
    Instr instr;
    instr.position = position;
    instr.offset = slot.offset;
    instr.width = slot.desc.width;
    Type type;
    switch (slot.desc.type) {
      case FieldType::kCharacter: instr.op = Op::kCharField; type = Type::kText; break;
      case FieldType::kMemo:
        instr.op = Op::kMemoField;
        type = Type::kText;
        program_->uses_memo = true;
        break;
      case FieldType::kDate: instr.op = Op::kDateField; type = Type::kDate; break;
      case FieldType::kLogical: instr.op = Op::kLogicalField; type = Type::kLogical; break;
      default:
        return Fail(ExprErrorKind::kTypeMismatch, node.offset,
                    "field " + std::string(node.text) + " is numeric, which conditions do not take");
    }
    *out = Value{Emit(instr), type, false, 0};
    return true;
  }

  bool CheckArity(const Node& node, size_t count) {
    if (node.children.size() == count) return true;
    return Fail(ExprErrorKind::kBadArgument, node.offset,
                std::string(node.text) + "() takes " + std::to_string(count) +
                    (count == 1 ? " argument" : " arguments"));
  }

  bool LowerCall(const Node& node, Value* out) {
    const std::string_view name = node.text;
    if (EqualsIgnoringCase(name, "deleted")) {
      if (!CheckArity(node, 0)) return false;
      Instr instr;
      instr.op = Op::kDeleted;
      *out = Value{Emit(instr), Type::kLogical, false, 0};
      return true;
    }
    const bool known = EqualsIgnoringCase(name, "upper") || EqualsIgnoringCase(name, "empty") ||
                       EqualsIgnoringCase(name, "ctod") || EqualsIgnoringCase(name, "chr");
    if (!known) {
      return Fail(ExprErrorKind::kUnknownFunction, node.offset,
                  "unknown function " + std::string(name));
    }
    if (!CheckArity(node, 1)) return false;
    const Node& arg_node = *node.children[0];
    Value arg;
    if (!Lower(arg_node, &arg)) return false;
    auto wrong_type = [&](const char* wanted) {
      return Fail(ExprErrorKind::kTypeMismatch, arg_node.offset,
                  std::string(name) + "() needs a " + wanted + ", not a " + TypeName(arg.type));
    };
    if (EqualsIgnoringCase(name, "upper")) {
      if (arg.type != Type::kText) return wrong_type("text");
      if (arg.constant) {
        *out = ConstText(UpperText(ConstBytes(arg)));
        return true;
      }
      Instr instr;
      instr.op = Op::kUpper;
      instr.first = arg.index;
      *out = Value{Emit(instr), Type::kText, false, 0};
      return true;
    }
    if (EqualsIgnoringCase(name, "empty")) {
      Instr instr;
      instr.first = arg.index;
      switch (arg.type) {
        case Type::kText: instr.op = Op::kEmptyText; break;
        case Type::kDate: instr.op = Op::kEmptyDate; break;
        case Type::kLogical: instr.op = Op::kEmptyLogical; break;
        case Type::kNumber: return wrong_type("text, date or logical value");
      }
      *out = Value{Emit(instr), Type::kLogical, false, 0};
      return true;
    }
    if (EqualsIgnoringCase(name, "ctod")) {
      if (arg.type != Type::kText) return wrong_type("text");
      if (!arg.constant) {
        return Fail(ExprErrorKind::kBadArgument, arg_node.offset,
                    "ctod() needs a text literal");
      }
      Instr instr;
      instr.op = Op::kConstDate;
      instr.date = ParseDate(ConstBytes(arg), date_format_, this_year_);
      *out = Value{Emit(instr), Type::kDate, true, 0};
      return true;
    }
    // chr
    if (arg.type != Type::kNumber) return wrong_type("number");
    if (arg.number < 0 || arg.number > 255) {
      return Fail(ExprErrorKind::kBadArgument, arg_node.offset, "chr() takes 0 to 255");
    }
    const char c = static_cast<char>(static_cast<unsigned char>(arg.number));
    *out = ConstText(std::string_view(&c, 1));
    return true;
  }

  bool LowerCompare(const Node& node, Value* out) {
    Value left, right;
    if (!Lower(*node.children[0], &left) || !Lower(*node.children[1], &right)) return false;
    if (left.type != right.type) {
      return Fail(ExprErrorKind::kTypeMismatch, node.offset,
                  std::string("cannot compare a ") + TypeName(left.type) + " with a " +
                      TypeName(right.type));
    }
    const bool equality = node.op == CompareOp::kEqual || node.op == CompareOp::kNotEqual;
    Instr instr;
    instr.compare = node.op;
    instr.first = left.index;
    instr.second = right.index;
    switch (left.type) {
      case Type::kText:
        instr.op = node.op == CompareOp::kContains ? Op::kContains : Op::kCompareText;
        break;
      case Type::kDate:
        if (node.op == CompareOp::kContains) {
          return Fail(ExprErrorKind::kTypeMismatch, node.offset, "$ needs texts, not dates");
        }
        instr.op = Op::kCompareDate;
        break;
      case Type::kLogical:
        if (!equality) {
          return Fail(ExprErrorKind::kTypeMismatch, node.offset,
                      "logical values can only be compared with = or <>");
        }
        instr.op = Op::kCompareLogical;
        break;
      case Type::kNumber:
        return Fail(ExprErrorKind::kTypeMismatch, node.offset, "numbers cannot be compared");
    }
    *out = Value{Emit(instr), Type::kLogical, false, 0};
    return true;
  }

  const RecordFormat& format_;
  DateFormat date_format_;
  int this_year_;
  Program* program_;
  ExprError error_;
};

}  // namespace

ExprError CompileTree(const Node& root, const RecordFormat& format, DateFormat date_format,
                      int this_year, Program* program) {
  *program = Program{};
  Compiler compiler(format, date_format, this_year, program);
  return compiler.Run(root);
}

}  // namespace rostelle::expr
