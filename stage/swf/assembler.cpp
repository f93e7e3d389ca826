#include "stage/swf/assembler.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace velmora::swf {
namespace {

// DefineFunction2's flags by their names in the notation, in stored bit order.
struct Function2Flag {
  std::string_view name;
  bool Function2Flags::*member;
};
constexpr std::array kFunction2Flags = {
    Function2Flag{"preload_parent", &Function2Flags::preload_parent},
    Function2Flag{"preload_root", &Function2Flags::preload_root},
    Function2Flag{"suppress_super", &Function2Flags::suppress_super},
    Function2Flag{"preload_super", &Function2Flags::preload_super},
    Function2Flag{"suppress_arguments", &Function2Flags::suppress_arguments},
    Function2Flag{"preload_arguments", &Function2Flags::preload_arguments},
    Function2Flag{"suppress_this", &Function2Flags::suppress_this},
    Function2Flag{"preload_this", &Function2Flags::preload_this},
    Function2Flag{"preload_global", &Function2Flags::preload_global},
};

// The code of each action name in the notation, as the actions' descriptions give them.
std::optional<ActionCode> CodeOf(std::string_view name) {
  static const std::map<std::string_view, ActionCode> kCodeOfName = [] {
    std::map<std::string_view, ActionCode> codes;
    for (int byte = 0; byte < 256; ++byte) {
      const auto code = static_cast<ActionCode>(byte);
      if (const ActionInfo info = Describe(code); info.Known()) codes.emplace(info.name, code);
    }
    return codes;
  }();
  const auto it = kCodeOfName.find(name);
  if (it == kCodeOfName.end()) return std::nullopt;
  return it->second;
}

// ---------------------------------------------------------------------------------------
// Tokens of one line.

struct Token {
  enum class Type { kWord, kString, kNumber, kPunct } type;
  std::string text;  // word (lower case), string value, number text, punctuation char
};

Result<std::vector<Token>> Tokenize(std::string_view line, std::size_t line_no) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  auto fail = [&](std::string what) { return Error{what, line_no}; };
  while (i < line.size()) {
    char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      ++i;
    } else if (c == ';') {
      break;
    } else if (c == '"') {
      std::string s;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          s += d;
          continue;
        }
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
          case 'n': s += '\n'; break;
          case 'r': s += '\r'; break;
          case 't': s += '\t'; break;
          case '"': s += '"'; break;
          case '\\': s += '\\'; break;
          case 'x': {
            if (i + 2 > line.size()) return fail("bad \\x escape");
            unsigned v = 0;
            auto r = std::from_chars(line.data() + i, line.data() + i + 2, v, 16);
            if (r.ptr != line.data() + i + 2) return fail("bad \\x escape");
            s += static_cast<char>(v);
            i += 2;
            break;
          }
          default: return fail(std::string("unknown escape \\") + e);
        }
      }
      if (!closed) return fail("unterminated string");
      if (s.find('\0') != std::string::npos) return fail("strings cannot hold a NUL character");
      tokens.push_back({Token::Type::kString, s});
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               ((c == '-' || c == '+') && i + 1 < line.size() &&
                (std::isdigit(static_cast<unsigned char>(line[i + 1])) || line[i + 1] == '.'))) {
      std::size_t start = i++;
      while (i < line.size() &&
             (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '.' ||
              ((line[i] == '-' || line[i] == '+') && (line[i - 1] == 'e' || line[i - 1] == 'E'))))
        ++i;
      tokens.push_back({Token::Type::kNumber, std::string(line.substr(start, i - start))});
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t start = i;
      while (i < line.size() &&
             (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
        ++i;
      std::string word(line.substr(start, i - start));
      tokens.push_back({Token::Type::kWord, word});
    } else if (std::string_view("(){}:").find(c) != std::string_view::npos) {
      tokens.push_back({Token::Type::kPunct, std::string(1, c)});
      ++i;
    } else {
      return fail(std::string("unexpected character '") + c + "'");
    }
  }
  return tokens;
}

std::string Lower(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// ---------------------------------------------------------------------------------------

struct Line {
  std::vector<Token> tokens;
  std::size_t number = 0;
};

class Assembler {
 public:
  explicit Assembler(std::vector<Line> lines) : lines_(std::move(lines)) {}

  Result<std::vector<Action>> Run() {
    auto actions = Block(0);
    if (!actions) return actions;
    if (pos_ < lines_.size()) return Error{"'}' without an open block", lines_[pos_].number};
    return actions;
  }

 private:
  struct Fixup {
    std::size_t action;
    std::string label;
    std::size_t line;
  };

  // Parses lines up to a closing '}' (left for the caller) or the end.
  Result<std::vector<Action>> Block(int depth) {
    if (depth > kMaxActionNesting) return Error{"blocks nested too deeply", line_no()};
    std::vector<Action> actions;
    std::map<std::string, std::size_t> labels;
    std::vector<Fixup> fixups;
    while (pos_ < lines_.size()) {
      const Line& line = lines_[pos_];
      const auto& t = line.tokens;
      if (t.empty()) {
        ++pos_;
        continue;
      }
      if (t[0].type == Token::Type::kPunct && t[0].text == "}") break;
      // Labels: "name:" or "label name:".
      std::size_t skip = (t[0].type == Token::Type::kWord && Lower(t[0].text) == "label") ? 1 : 0;
      if (t.size() == skip + 2 && t[skip].type == Token::Type::kWord &&
          t[skip + 1].type == Token::Type::kPunct && t[skip + 1].text == ":") {
        if (!labels.emplace(t[skip].text, actions.size()).second)
          return Error{"label '" + t[skip].text + "' defined twice", line.number};
        ++pos_;
        continue;
      }
      cur_ = 0;
      auto action = Instruction(depth, fixups, actions.size());
      if (!action) return action.error();
      actions.push_back(std::move(action.value()));
    }
    // Offsets of each record, to turn labels into branch offsets.
    std::vector<std::size_t> offsets = {0};
    for (auto& a : actions) {
      auto size = EncodedSize(a);
      if (!size) return Error{size.error().what, line_no()};
      offsets.push_back(offsets.back() + *size);
    }
    for (const auto& f : fixups) {
      auto it = labels.find(f.label);
      if (it == labels.end()) return Error{"unknown label '" + f.label + "'", f.line};
      auto delta =
          static_cast<long>(offsets[it->second]) - static_cast<long>(offsets[f.action + 1]);
      if (delta < -32768 || delta > 32767) return Error{"branch too far", f.line};
      std::get<BranchOp>(actions[f.action].operands).offset = static_cast<int16_t>(delta);
    }
    for (std::size_t i = 0; i < actions.size(); ++i)
      actions[i].offset = static_cast<uint32_t>(offsets[i]);
    return actions;
  }

  std::size_t line_no() const {
    return pos_ < lines_.size() ? lines_[pos_].number : (lines_.empty() ? 1 : lines_.back().number);
  }
  const std::vector<Token>& toks() const { return lines_[pos_].tokens; }
  bool more() const { return cur_ < toks().size(); }
  bool PeekPunct(const char* p) const {
    return more() && toks()[cur_].type == Token::Type::kPunct && toks()[cur_].text == p;
  }
  Error error(std::string what) const { return Error{std::move(what), line_no()}; }

  Result<std::string> Word() {
    if (!more() || toks()[cur_].type != Token::Type::kWord) return error("expected a name");
    return toks()[cur_++].text;
  }
  Result<std::string> String() {
    if (!more() || toks()[cur_].type != Token::Type::kString) return error("expected a string");
    return toks()[cur_++].text;
  }
  Status Punct(const char* p) {
    if (!PeekPunct(p)) return error(std::string("expected '") + p + "'");
    ++cur_;
    return Ok{};
  }
  template <typename T>
  Result<T> Integer(long low, long high) {
    if (!more() || toks()[cur_].type != Token::Type::kNumber) return error("expected a number");
    const std::string& text = toks()[cur_].text;
    long v = 0;
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    auto r = std::from_chars(begin, text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size())
      return error("expected a whole number, not '" + text + "'");
    if (v < low || v > high) return error("number " + text + " out of range");
    ++cur_;
    return static_cast<T>(v);
  }
  Status EndOfLine() {
    if (more()) return error("unexpected '" + toks()[cur_].text + "'");
    ++pos_;
    return Ok{};
  }

  Result<PushValue> push_value() {
    if (!more()) return error("expected a value");
    const Token& t = toks()[cur_];
    if (t.type == Token::Type::kString) {
      ++cur_;
      return PushValue{t.text};
    }
    if (t.type == Token::Type::kNumber) {
      bool is_float = t.text.back() == 'f' || t.text.back() == 'F';
      bool is_real = is_float || t.text.find_first_of(".eE") != std::string::npos;
      if (!is_real) {
        auto v = Integer<int32_t>(INT32_MIN, INT32_MAX);
        if (!v) return v.error();
        return PushValue{*v};
      }
      std::string text = is_float ? t.text.substr(0, t.text.size() - 1) : t.text;
      char* end = nullptr;
      double d = std::strtod(text.c_str(), &end);
      if (end != text.c_str() + text.size()) return error("bad number '" + t.text + "'");
      ++cur_;
      if (!is_float) return PushValue{d};
      if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX))
        return error("'" + t.text + "' is beyond the range of a float");
      return PushValue{static_cast<float>(d)};
    }
    if (t.type == Token::Type::kWord) {
      std::string w = Lower(t.text);
      ++cur_;
      if (w == "true") return PushValue{true};
      if (w == "false") return PushValue{false};
      if (w == "null") return PushValue{PushNull{}};
      if (w == "undefined") return PushValue{PushUndefined{}};
      if (w == "nan") return PushValue{std::nan("")};
      if (w == "inf") return PushValue{HUGE_VAL};
      if (w == "ninf") return PushValue{-HUGE_VAL};
      if (w == "nanf") return PushValue{std::nanf("")};
      if (w == "inff") return PushValue{HUGE_VALF};
      if (w == "ninff") return PushValue{-HUGE_VALF};
      if (w == "r" || w == "c") {
        if (auto st = Punct(":"); !st) return st.error();
        if (w == "r") {
          auto v = Integer<uint8_t>(0, 255);
          if (!v) return v.error();
          return PushValue{PushRegister{*v}};
        }
        auto v = Integer<uint16_t>(0, 65535);
        if (!v) return v.error();
        return PushValue{PushConstant{*v}};
      }
      return error("unknown value '" + t.text + "'");
    }
    return error("unexpected '" + t.text + "'");
  }

  // Parses a "{ ... }" block whose "{" ends the current line.
  Result<std::vector<Action>> Body(int depth) {
    if (auto st = Punct("{"); !st) return st.error();
    if (auto st = EndOfLine(); !st) return st.error();
    auto inner = Block(depth + 1);
    if (!inner) return inner;
    if (pos_ >= lines_.size()) return error("block not closed with '}'");
    cur_ = 1;  // past the "}"
    return inner;
  }

  Result<Action> Instruction(int depth, std::vector<Fixup>& fixups, std::size_t index) {
    auto name_or = Word();
    if (!name_or) return name_or.error();
    auto code = CodeOf(Lower(*name_or));
    if (!code) return error("unknown instruction '" + *name_or + "'");
    auto operands = OperandsOf(*code, depth, fixups, index);
    if (!operands) return operands.error();
    if (auto st = EndOfLine(); !st) return st.error();
    Action a;
    a.code = *code;
    a.operands = std::move(operands.value());
    return a;
  }

  // What follows the instruction's name, by the kind of its operands.
  Result<ActionOperands> OperandsOf(ActionCode code, int depth, std::vector<Fixup>& fixups,
                                    std::size_t index) {
    switch (Describe(code).form) {
      case OperandForm::kNone:
      case OperandForm::kUnknown: return ActionOperands{};
      case OperandForm::kPush: return push_op();
      case OperandForm::kConstantPool: return constant_pool_op();
      case OperandForm::kBranch: return branch_op(fixups, index);
      case OperandForm::kGotoFrame: return number_op<GotoFrameOp, uint16_t>(0, 65535);
      case OperandForm::kStoreRegister: return number_op<StoreRegisterOp, uint8_t>(0, 255);
      case OperandForm::kWaitForFrame2: return number_op<WaitForFrame2Op, uint8_t>(0, 255);
      case OperandForm::kWaitForFrame: return wait_for_frame_op();
      case OperandForm::kGetUrl: return get_url_op();
      case OperandForm::kString: {
        auto s = String();
        if (!s) return s.error();
        return ActionOperands{StringOp{*s}};
      }
      case OperandForm::kGetUrl2: return get_url2_op();
      case OperandForm::kGotoFrame2: return goto_frame2_op();
      case OperandForm::kDefineFunction: return function_op(depth);
      case OperandForm::kDefineFunction2: return function2_op(depth);
      case OperandForm::kWith: {
        auto b = Body(depth);
        if (!b) return b.error();
        return ActionOperands{WithOp{std::move(b.value())}};
      }
      case OperandForm::kTry: return try_op(depth);
    }
    return ActionOperands{};
  }

  // One whole number in [low, high] as the whole operand.
  template <typename Op, typename T>
  Result<ActionOperands> number_op(long low, long high) {
    auto v = Integer<T>(low, high);
    if (!v) return v.error();
    return ActionOperands{Op{*v}};
  }

  Result<ActionOperands> push_op() {
    PushOp op;
    while (more()) {
      auto v = push_value();
      if (!v) return v.error();
      op.values.push_back(std::move(v.value()));
    }
    if (op.values.empty()) return error("push needs at least one value");
    return ActionOperands{std::move(op)};
  }

  Result<ActionOperands> constant_pool_op() {
    ConstantPoolOp op;
    while (more()) {
      auto s = String();
      if (!s) return s.error();
      op.constants.push_back(*s);
    }
    return ActionOperands{std::move(op)};
  }

  // A raw byte offset, or a label resolved when its block is complete.
  Result<ActionOperands> branch_op(std::vector<Fixup>& fixups, std::size_t index) {
    if (more() && toks()[cur_].type == Token::Type::kNumber) {
      auto v = Integer<int16_t>(-32768, 32767);
      if (!v) return v.error();
      return ActionOperands{BranchOp{*v}};
    }
    auto target = Word();
    if (!target) return target.error();
    fixups.push_back({index, *target, line_no()});
    return ActionOperands{BranchOp{}};
  }

  Result<ActionOperands> wait_for_frame_op() {
    auto frame = Integer<uint16_t>(0, 65535);
    if (!frame) return frame.error();
    auto skip = Integer<uint8_t>(0, 255);
    if (!skip) return skip.error();
    return ActionOperands{WaitForFrameOp{*frame, *skip}};
  }

  Result<ActionOperands> get_url_op() {
    auto url = String();
    if (!url) return url.error();
    auto target = String();
    if (!target) return target.error();
    return ActionOperands{GetUrlOp{*url, *target}};
  }

  Result<ActionOperands> get_url2_op() {
    auto method = Integer<uint8_t>(0, 3);
    if (!method) return method.error();
    GetUrl2Op op;
    op.send_vars_method = *method;
    while (more()) {
      auto w = Word();
      if (!w) return w.error();
      if (Lower(*w) == "target") {
        op.load_target = true;
      } else if (Lower(*w) == "variables") {
        op.load_variables = true;
      } else {
        return error("unknown get_url2 flag '" + *w + "'");
      }
    }
    return ActionOperands{op};
  }

  Result<ActionOperands> goto_frame2_op() {
    auto w = Word();
    if (!w || (Lower(*w) != "play" && Lower(*w) != "stop"))
      return error("goto_frame2 needs 'play' or 'stop'");
    GotoFrame2Op op;
    op.play = Lower(*w) == "play";
    if (more()) {
      auto bias = Integer<uint16_t>(0, 65535);
      if (!bias) return bias.error();
      op.scene_bias = *bias;
    }
    return ActionOperands{op};
  }

  // The optional name of a function, before its parameter list.
  std::string FunctionName() {
    if (more() && toks()[cur_].type == Token::Type::kWord) return toks()[cur_++].text;
    return {};
  }

  Result<ActionOperands> function_op(int depth) {
    DefineFunctionOp op;
    op.name = FunctionName();
    if (auto st = Punct("("); !st) return st.error();
    while (!PeekPunct(")")) {
      auto p = Word();
      if (!p) return p.error();
      op.params.push_back(*p);
    }
    ++cur_;
    auto b = Body(depth);
    if (!b) return b.error();
    op.body = std::move(b.value());
    return ActionOperands{std::move(op)};
  }

  // "name", or "r3:name" for a parameter in register 3.
  Result<RegisterParam> register_param() {
    auto p = Word();
    if (!p) return p.error();
    RegisterParam param;
    if (!(PeekPunct(":") && p->size() > 1 && (*p)[0] == 'r')) {
      param.name = *p;
      return param;
    }
    ++cur_;
    int reg = 0;
    auto r = std::from_chars(p->data() + 1, p->data() + p->size(), reg);
    if (r.ec != std::errc{} || r.ptr != p->data() + p->size() || reg < 1 || reg > 255)
      return error("bad register '" + *p + "'");
    param.reg = static_cast<uint8_t>(reg);
    auto n = Word();
    if (!n) return n.error();
    param.name = *n;
    return param;
  }

  Result<ActionOperands> function2_op(int depth) {
    DefineFunction2Op op;
    op.name = FunctionName();
    if (auto st = Punct("("); !st) return st.error();
    while (!PeekPunct(")")) {
      auto param = register_param();
      if (!param) return param.error();
      op.params.push_back(std::move(param.value()));
    }
    ++cur_;
    while (!PeekPunct("{")) {
      auto w = Word();
      if (!w) return w.error();
      const std::string flag = Lower(*w);
      if (flag == "regs") {
        auto n = Integer<uint8_t>(0, 255);
        if (!n) return n.error();
        op.register_count = *n;
        continue;
      }
      auto known = std::find_if(kFunction2Flags.begin(), kFunction2Flags.end(),
                                [&](const Function2Flag& f) { return f.name == flag; });
      if (known == kFunction2Flags.end()) return error("unknown function2 flag '" + *w + "'");
      op.flags.*known->member = true;
    }
    auto b = Body(depth);
    if (!b) return b.error();
    op.body = std::move(b.value());
    return ActionOperands{std::move(op)};
  }

  // try "e" { ... } or try r:N { ... }, then an optional catch and finally block.
  Result<ActionOperands> try_op(int depth) {
    TryOp op;
    if (more() && toks()[cur_].type == Token::Type::kString) {
      op.catch_target = toks()[cur_++].text;
    } else {
      auto w = Word();
      if (!w || Lower(*w) != "r") return error("try needs a catch variable or r:N");
      if (auto st = Punct(":"); !st) return st.error();
      auto reg = Integer<uint8_t>(0, 255);
      if (!reg) return reg.error();
      op.catch_target = *reg;
    }
    auto b = Body(depth);
    if (!b) return b.error();
    op.try_body = std::move(b.value());
    for (const char* part : {"catch", "finally"}) {
      if (!more() || toks()[cur_].type != Token::Type::kWord || Lower(toks()[cur_].text) != part)
        continue;
      ++cur_;
      auto block_body = Body(depth);
      if (!block_body) return block_body.error();
      if (std::string_view(part) == "catch") {
        op.catch_body = std::move(block_body.value());
      } else {
        op.finally_body = std::move(block_body.value());
      }
    }
    return ActionOperands{std::move(op)};
  }

  std::vector<Line> lines_;
  std::size_t pos_ = 0;  // current line
  std::size_t cur_ = 0;  // current token in the line
};

// ---------------------------------------------------------------------------------------

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Number(double d, bool is_float) {
  std::string suffix = is_float ? "f" : "";
  if (std::isnan(d)) return "nan" + suffix;
  if (std::isinf(d)) return (d > 0 ? "inf" : "ninf") + suffix;
  char buf[40];
  std::snprintf(buf, sizeof buf, is_float ? "%.9g" : "%.17g", d);
  std::string s = buf;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return is_float ? s + "f" : s;
}

std::string PushText(const PushValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return Quote(*s);
  if (auto* f = std::get_if<float>(&v)) return Number(static_cast<double>(*f), true);
  if (std::holds_alternative<PushNull>(v)) return "null";
  if (std::holds_alternative<PushUndefined>(v)) return "undefined";
  if (auto* r = std::get_if<PushRegister>(&v)) return "r:" + std::to_string(r->index);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* d = std::get_if<double>(&v)) return Number(*d, false);
  if (auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  return "c:" + std::to_string(std::get<PushConstant>(v).index);
}

void DisassembleBlock(const std::vector<Action>& actions, int indent, std::string& out) {
  std::vector<std::size_t> offsets = {0};
  for (const auto& a : actions) {
    auto size = EncodedSize(a);
    offsets.push_back(offsets.back() + (size ? *size : 0));
  }
  std::set<std::size_t> boundaries(offsets.begin(), offsets.end());
  std::set<std::size_t> targets;
  auto target_of = [&](std::size_t i) -> std::optional<std::size_t> {
    auto* b = std::get_if<BranchOp>(&actions[i].operands);
    if (b == nullptr) return std::nullopt;
    long t = static_cast<long>(offsets[i + 1]) + b->offset;
    if (t < 0 || !boundaries.count(static_cast<std::size_t>(t))) return std::nullopt;
    return static_cast<std::size_t>(t);
  };
  for (std::size_t i = 0; i < actions.size(); ++i)
    if (auto t = target_of(i)) targets.insert(*t);
  std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
  for (std::size_t i = 0; i <= actions.size(); ++i) {
    if (targets.count(offsets[i])) out += pad + "L" + std::to_string(offsets[i]) + ":\n";
    if (i == actions.size()) break;
    const Action& a = actions[i];
    std::string name(ActionName(a.code));
    if (name.empty()) {
      out += pad + "; action 0x" + std::to_string(static_cast<int>(a.code)) + " has no notation\n";
      continue;
    }
    std::string line = pad + name;
    const auto& ops = a.operands;
    std::vector<const std::vector<Action>*> bodies;
    if (auto* p = std::get_if<PushOp>(&ops)) {
      for (std::size_t k = 0; k < p->values.size(); ++k)
        line += (k == 0 ? " " : ", ") + PushText(p->values[k]);
    } else if (auto* pool = std::get_if<ConstantPoolOp>(&ops)) {
      for (std::size_t k = 0; k < pool->constants.size(); ++k)
        line += (k == 0 ? " " : ", ") + Quote(pool->constants[k]);
    } else if (auto* b = std::get_if<BranchOp>(&ops)) {
      auto t = target_of(i);
      line += t ? " L" + std::to_string(*t) : " " + std::to_string(b->offset);
    } else if (auto* g = std::get_if<GotoFrameOp>(&ops)) {
      line += " " + std::to_string(g->frame);
    } else if (auto* u = std::get_if<GetUrlOp>(&ops)) {
      line += " " + Quote(u->url) + ", " + Quote(u->target);
    } else if (auto* r = std::get_if<StoreRegisterOp>(&ops)) {
      line += " " + std::to_string(r->index);
    } else if (auto* w = std::get_if<WaitForFrameOp>(&ops)) {
      line += " " + std::to_string(w->frame) + " " + std::to_string(w->skip_count);
    } else if (auto* w2 = std::get_if<WaitForFrame2Op>(&ops)) {
      line += " " + std::to_string(w2->skip_count);
    } else if (auto* s = std::get_if<StringOp>(&ops)) {
      line += " " + Quote(s->value);
    } else if (auto* u2 = std::get_if<GetUrl2Op>(&ops)) {
      line += " " + std::to_string(u2->send_vars_method);
      if (u2->load_target) line += " target";
      if (u2->load_variables) line += " variables";
    } else if (auto* g2 = std::get_if<GotoFrame2Op>(&ops)) {
      line += g2->play ? " play" : " stop";
      if (g2->scene_bias) line += " " + std::to_string(*g2->scene_bias);
    } else if (auto* fn = std::get_if<DefineFunctionOp>(&ops)) {
      line += (fn->name.empty() ? "" : " " + fn->name) + "(";
      for (std::size_t k = 0; k < fn->params.size(); ++k)
        line += (k == 0 ? "" : ", ") + fn->params[k];
      line += ") {";
      bodies.push_back(&fn->body);
    } else if (auto* fn2 = std::get_if<DefineFunction2Op>(&ops)) {
      line += (fn2->name.empty() ? "" : " " + fn2->name) + "(";
      for (std::size_t k = 0; k < fn2->params.size(); ++k) {
        const auto& p2 = fn2->params[k];
        line += (k == 0 ? "" : ", ") +
                (p2.reg != 0 ? "r" + std::to_string(p2.reg) + ":" : std::string()) + p2.name;
      }
      line += ") regs " + std::to_string(fn2->register_count);
      for (const Function2Flag& flag : kFunction2Flags)
        if (fn2->flags.*flag.member) line += " " + std::string(flag.name);
      line += " {";
      bodies.push_back(&fn2->body);
    } else if (auto* with = std::get_if<WithOp>(&ops)) {
      line += " {";
      bodies.push_back(&with->body);
    } else if (auto* t = std::get_if<TryOp>(&ops)) {
      if (auto* reg = std::get_if<uint8_t>(&t->catch_target)) {
        line += " r:" + std::to_string(*reg) + " {";
      } else {
        line += " " + Quote(std::get<std::string>(t->catch_target)) + " {";
      }
      out += line + "\n";
      DisassembleBlock(t->try_body, indent + 1, out);
      if (t->catch_body) {
        out += pad + "} catch {\n";
        DisassembleBlock(*t->catch_body, indent + 1, out);
      }
      if (t->finally_body) {
        out += pad + "} finally {\n";
        DisassembleBlock(*t->finally_body, indent + 1, out);
      }
      out += pad + "}\n";
      continue;
    } else if (std::holds_alternative<UnknownActionOp>(ops)) {
      line = pad + "; " + name + " with operands the notation cannot show";
    }
    out += line + "\n";
    for (const auto* b : bodies) {
      DisassembleBlock(*b, indent + 1, out);
      out += pad + "}\n";
    }
  }
}

}  // namespace

std::string_view ActionName(ActionCode code) { return Describe(code).name; }

Result<std::vector<Action>> Assemble(std::string_view source) {
  std::vector<Line> lines;
  std::size_t number = 0;
  while (!source.empty() || number == 0) {
    ++number;
    auto nl = source.find('\n');
    std::string_view text = source.substr(0, nl);
    source = nl == std::string_view::npos ? std::string_view{} : source.substr(nl + 1);
    auto tokens = Tokenize(text, number);
    if (!tokens) return tokens.error();
    Line line{std::move(tokens.value()), number};
    lines.push_back(std::move(line));
    if (source.empty()) break;
  }
  return Assembler(std::move(lines)).Run();
}

std::string Disassemble(const std::vector<Action>& actions) {
  std::string out;
  DisassembleBlock(actions, 0, out);
  return out;
}

}  // namespace velmora::swf
