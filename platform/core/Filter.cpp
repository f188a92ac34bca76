#include "platform/core/Filter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/core/Bindings.h"
#include "platform/core/Errors.h"
#include "platform/core/Layout.h"
#include "platform/core/Text.h"

// How a filter runs. Compile turns the text into a short program for a stack machine, in the
// order of evaluation (operands before their operator), with forward jumps where AND and OR can
// stop early. The parser keeps its pending operators on a list of its own and the program runs
// in a plain loop, so neither uses the machine's stack however deep the text nests; the nesting
// is still limited, so a hostile text costs little. Evaluating reads fields straight from the
// record bytes; texts are views into the record, the program's constants or working space
// that each instruction owns and reuses, so a filter over records allocates nothing per record
// unless a bound variable's getter does.
//
// A text field of the record comes with the count of its bytes in use when the reader knows it
// (a store reads it off the record as it unpacks it): the text is then those bytes and a count of
// blanks after them, which comparisons and UPPER( never need to look at. SUB( and INSTRING( still
// see every blank where position counts.

namespace rt {

namespace {

// The deepest nesting of parentheses, function calls and NOTs that a filter may have.
constexpr int MaxNesting = 100;

enum class Rel : std::uint8_t { Eq, Ne, Gt, Lt, Le, Ge };
enum class Fn : std::uint8_t { Upper, Sub, InString, Abs };

struct FunctionInfo {
  const char* name;
  Fn fn;
  int arity;
};
constexpr FunctionInfo Functions[] = {
    {"UPPER", Fn::Upper, 1}, {"SUB", Fn::Sub, 3}, {"INSTRING", Fn::InString, 4}, {"ABS", Fn::Abs, 1}};

int Arity(Fn fn) {
  for (const auto& f : Functions)
    if (f.fn == fn) return f.arity;
  return 0;
}

enum class Op : std::uint8_t {
  Number,       // push num
  Text,         // push texts[index]
  OwnField,     // push the field at offset of the evaluated record
  Field,        // push the field at `at`
  Variable,     // push getters[index]() (working space: scratch[slot])
  Compare,      // pop b, a; push a rel b as 1 or 0
  Not,          // replace the top by 1 when it is false, else 0
  JumpIfFalse,  // pop; when false push 0 and go to index
  JumpIfTrue,   // pop; when true push 1 and go to index
  Truth,        // replace the top by 1 when it is true, else 0
  Call,         // pop the arguments of fn, push its result (working space from scratch[slot])
};

struct Instr {
  Op op;
  Rel rel = Rel::Eq;
  Fn fn = Fn::Upper;
  FieldType type = FieldType::Byte;
  std::uint32_t offset = 0;  // OwnField: the field's offset in the record
  std::uint32_t size = 0;    // fields: the field's size in bytes
  std::uint32_t field = 0;   // OwnField: the field's number less one
  std::size_t index = 0;     // Text, Variable: the entry; jumps: the target instruction
  std::size_t slot = 0;      // Variable, Call: first working-space string
  double num = 0;            // Number
  const unsigned char* at = nullptr;  // Field
};

// A value on the machine's stack. A text is its bytes and then `pad` blanks.
struct Val {
  bool isText = false;
  double num = 0;
  std::string_view text;
  std::size_t pad = 0;
};

Val Number(double n) { return Val{false, n, {}, 0}; }
Val Text(std::string_view t, std::size_t pad = 0) { return Val{true, 0, t, pad}; }

bool IsTrue(const Val& v) { return v.isText ? !IsBlank(v.text) : v.num != 0; }

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Whole numbers in the range of exact integers print without a point, like Value::ToText.
std::string_view FormatNumber(double r, char (&buf)[40]) {
  int n;
  if (std::isfinite(r) && r == std::floor(r) && std::fabs(r) < 1e15)
    n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(r));
  else
    n = std::snprintf(buf, sizeof buf, "%.15g", r);
  return {buf, n > 0 ? static_cast<std::size_t>(n) : 0};
}

// The number that the characters [b, e) spell: digits with at most one point, after an optional
// minus. Far beyond the range of numbers they are infinite; far below, 0.
double ParseDigits(const char* b, const char* e) {
  double r = 0;
  auto res = std::from_chars(b, e, r);
  if (res.ec == std::errc::result_out_of_range) return std::strtod(std::string(b, e).c_str(), nullptr);
  return r;
}

// The number that a text's leading characters spell after blanks: sign, digits, one point
// ("12ab" 12, " -3.5" -3.5, "abc" 0), as Value::ToReal reads texts.
double LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && s[i] == '+') ++i;
  std::size_t start = i;
  if (i < s.size() && s[i] == '-') ++i;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') digits = true;
    else if (s[i] == '.' && !point) point = true;
    else break;
  }
  if (!digits) return 0;
  return ParseDigits(s.data() + start, s.data() + i);
}

// Converting to an integer drops the fraction; far-out values are held at a bound that keeps
// every position arithmetic below in range.
std::int64_t ToInteger(double r) {
  if (std::isnan(r)) return 0;
  constexpr double bound = 1e15;
  if (r > bound) return static_cast<std::int64_t>(bound);
  if (r < -bound) return -static_cast<std::int64_t>(bound);
  return static_cast<std::int64_t>(r);
}

double NumberOf(const Val& v) { return v.isText ? LeadingNumber(v.text) : v.num; }

// v as a text with all of its blanks; a number, or a text with blanks to add, is written into buf.
std::string_view TextOf(const Val& v, std::string& buf) {
  if (v.isText && v.pad == 0) return v.text;
  if (v.isText) {
    buf.assign(v.text);
    buf.append(v.pad, ' ');
    return buf;
  }
  char tmp[40];
  buf.assign(FormatNumber(v.num, tmp));
  return buf;
}

int Order(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

int Compare(const Val& a, const Val& b) {
  if (!a.isText && !b.isText) return Order(a.num, b.num);
  if (a.isText && b.isText) return CompareText(a.text, b.text);
  const Val& text = a.isText ? a : b;
  const Val& number = a.isText ? b : a;
  int r;  // text against number
  if (Value::LooksNumeric(text.text)) {
    r = Order(LeadingNumber(text.text), number.num);
  } else {
    char buf[40];
    r = CompareText(text.text, FormatNumber(number.num, buf));
  }
  return a.isText ? r : -r;
}

bool Holds(Rel rel, int order) {
  switch (rel) {
    case Rel::Eq: return order == 0;
    case Rel::Ne: return order != 0;
    case Rel::Gt: return order > 0;
    case Rel::Lt: return order < 0;
    case Rel::Le: return order <= 0;
    case Rel::Ge: return order >= 0;
  }
  return false;
}

// used: the field's bytes in use (before its trailing blanks) when known, else its size.
Val ReadField(FieldType type, const unsigned char* p, std::uint32_t size, std::uint32_t used) {
  auto load = [p](auto v) {
    std::memcpy(&v, p, sizeof v);
    return static_cast<double>(v);
  };
  switch (type) {
    case FieldType::Byte: return Number(p[0]);
    case FieldType::Short: return Number(load(std::int16_t{}));
    case FieldType::UShort: return Number(load(std::uint16_t{}));
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: return Number(load(std::int32_t{}));
    case FieldType::ULong: return Number(load(std::uint32_t{}));
    case FieldType::Real: return Number(load(double{}));
    case FieldType::String:
    case FieldType::Group: return Text({reinterpret_cast<const char*>(p), used}, size - used);
    case FieldType::CString: {
      const char* s = reinterpret_cast<const char*>(p);
      return Text({s, strnlen(s, size)});
    }
  }
  return Number(0);
}

// UPPER( into out. ASCII texts, the usual case, are mapped eight bytes at a time into the reused
// buffer; others go through the runtime's own upper-casing so that both always agree.
std::string_view UpperInto(std::string_view s, std::string& out) {
  constexpr std::uint64_t High = 0x8080808080808080ull;
  const std::size_t n = s.size();
  if (out.size() < n) out.resize(n);
  char* o = out.data();
  const char* p = s.data();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, p + i, 8);
    if (x & High) break;
    // Each byte below 80h: adding 1Fh sets its high bit from 'a' up, adding 05h from past 'z' up.
    std::uint64_t lower = (x + 0x1F1F1F1F1F1F1F1Full) & ~(x + 0x0505050505050505ull) & High;
    x ^= lower >> 2;  // 20h: the case bit
    std::memcpy(o + i, &x, 8);
  }
  for (; i < n; ++i) {
    auto c = static_cast<unsigned char>(p[i]);
    if (c >= 0x80) {
      out = Upper(s);
      return out;
    }
    o[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return {o, n};
}

// SUB(text, start, length): the bytes at positions start to start + length - 1 (from 1) that
// the text has. A piece never splits a character: a start inside a character moves on to the
// next one, an end inside one leaves that character out.
// A text of `pad` blanks after s gives a piece of s and a count of those blanks.
Val Sub(std::string_view s, std::size_t pad, double start, double length) {
  std::int64_t first = ToInteger(start), count = ToInteger(length);
  std::int64_t last = first + count - 1;
  const auto whole = static_cast<std::int64_t>(s.size() + pad);
  if (first < 1) first = 1;
  if (last > whole) last = whole;
  if (last < first) return Text({});
  auto b = static_cast<std::size_t>(first - 1), e = static_cast<std::size_t>(last);
  std::size_t blanks = 0;
  if (e > s.size()) {  // blanks are whole characters
    blanks = e - std::max(b, s.size());
    e = s.size();
    b = std::min(b, e);
  }
  while (b < e && IsContinuation(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && e < s.size() && blanks == 0 && IsContinuation(static_cast<unsigned char>(s[e]))) --e;
  return Text(s.substr(b, e - b), blanks);
}

// INSTRING(substring, text, step, start): the first position (from 1) at or after start, in
// steps of step, where text holds substring; 0 when there is none. A step or start below 1
// counts as 1.
double InString(std::string_view sub, std::string_view text, double step, double start) {
  std::int64_t by = ToInteger(step), at = ToInteger(start);
  if (by < 1) by = 1;
  if (at < 1) at = 1;
  const auto size = static_cast<std::int64_t>(text.size());
  const auto need = static_cast<std::int64_t>(sub.size());
  if (by == 1) {
    if (at - 1 > size) return 0;
    auto pos = text.find(sub, static_cast<std::size_t>(at - 1));
    return pos == std::string_view::npos ? 0 : static_cast<double>(pos + 1);
  }
  for (; at - 1 + need <= size; at += by) {
    if (text.substr(static_cast<std::size_t>(at - 1), sub.size()) == sub) return static_cast<double>(at);
  }
  return 0;
}

// ---- reading the text -------------------------------------------------------------------------

enum class Tok : std::uint8_t { End, Bad, Number, Text, Name, Function, Minus, Open, Close, Comma, Rel, And, Or, Not };

struct Token {
  Tok kind = Tok::End;
  std::string_view spelling;  // Name: the name
  double num = 0;             // Number
  std::string text;           // Text: the constant, quotes undone
  Rel rel = Rel::Eq;
  Fn fn = Fn::Upper;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == ':'; }

bool IsBlankFilter(std::string_view s) {
  for (char c : s)
    if (!IsSpace(c)) return false;
  return true;
}

bool SameWord(std::string_view a, const char* word) {
  if (a.size() != std::strlen(word)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i]) return false;
  }
  return true;
}

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  void Next(Token& t) {
    while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
    t.kind = Tok::Bad;
    if (i_ >= s_.size()) {
      t.kind = Tok::End;
      return;
    }
    const char c = s_[i_];
    if (IsLetter(c)) return Word(t);
    if (IsDigit(c) || (c == '.' && i_ + 1 < s_.size() && IsDigit(s_[i_ + 1]))) return Digits(t);
    if (c == '\'') return Quoted(t);
    ++i_;
    switch (c) {
      case '(': t.kind = Tok::Open; break;
      case ')': t.kind = Tok::Close; break;
      case ',': t.kind = Tok::Comma; break;
      case '-': t.kind = Tok::Minus; break;
      case '=': Relation(t, Take('>') ? Rel::Ge : Rel::Eq); break;
      case '<': Relation(t, Take('>') ? Rel::Ne : Take('=') ? Rel::Le : Rel::Lt); break;
      case '>': Relation(t, Take('=') ? Rel::Ge : Rel::Gt); break;
      default: break;  // Bad
    }
  }

 private:
  bool Take(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

  static void Relation(Token& t, Rel rel) {
    t.kind = Tok::Rel;
    t.rel = rel;
  }

  // A word: AND, OR, NOT, a function (a name followed by "("), or a bound name.
  void Word(Token& t) {
    std::size_t start = i_;
    while (i_ < s_.size() && IsNameChar(s_[i_])) ++i_;
    std::string_view word = s_.substr(start, i_ - start);
    if (SameWord(word, "AND")) { t.kind = Tok::And; return; }
    if (SameWord(word, "OR")) { t.kind = Tok::Or; return; }
    if (SameWord(word, "NOT")) { t.kind = Tok::Not; return; }
    std::size_t j = i_;
    while (j < s_.size() && IsSpace(s_[j])) ++j;
    if (j < s_.size() && s_[j] == '(') {
      i_ = j + 1;
      for (const auto& f : Functions) {
        if (SameWord(word, f.name)) {
          t.kind = Tok::Function;
          t.fn = f.fn;
          return;
        }
      }
      t.kind = Tok::Bad;  // no other function can be called
      return;
    }
    t.kind = Tok::Name;
    t.spelling = word;
  }

  // Digits with at most one point: 12, 3.5, 5., .5
  void Digits(Token& t) {
    std::size_t start = i_;
    while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    }
    t.num = ParseDigits(s_.data() + start, s_.data() + i_);
    t.kind = Tok::Number;
  }

  // 'text', a doubled quote standing for one quote. Any other byte stands for itself.
  void Quoted(Token& t) {
    ++i_;
    t.text.clear();
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c != '\'') {
        t.text += c;
      } else if (i_ < s_.size() && s_[i_] == '\'') {
        t.text += '\'';
        ++i_;
      } else {
        t.kind = Tok::Text;
        return;
      }
    }
    t.kind = Tok::Bad;  // no closing quote
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

// ---- the compiled program -------------------------------------------------------------------

struct FilterProgram {
  bool valid = true;
  bool empty = true;
  bool readsOwn = false;  // reads fields of the record handed to Evaluate
  std::vector<Instr> code;
  std::vector<std::string> texts;                 // constants
  std::vector<std::function<Value()>> getters;    // bound variables
  std::vector<std::weak_ptr<const void>> lives;   // the scopes of the names it reads
  std::vector<std::string> scratch;               // working space of Variable and Call
  std::vector<Val> stack;                         // as deep as the program needs

  void Reset() {
    valid = true;
    empty = true;
    readsOwn = false;
    code.clear();
    texts.clear();
    getters.clear();
    lives.clear();
    scratch.clear();
    stack.clear();
  }

  // Runs the program; false on a failure (error code set). used: the bytes in use of each
  // field of the record, when known.
  bool Run(const void* record, const std::uint32_t* used, Val& result);
};

namespace {

// Turns the text into a program: a precedence parser that keeps its pending operators in a
// list (no recursion), emitting each operator once its operands are complete.
class Compiler {
 public:
  Compiler(std::string_view text, const RecordLayout* own, FilterProgram& p) : lex_(text), own_(own), p_(p) {}

  bool Run() {
    Token t;
    bool wantOperand = true;
    bool afterRelation = false;
    for (;;) {
      lex_.Next(t);
      if (t.kind == Tok::Bad) return false;
      if (wantOperand) {
        bool complete = true;  // the token is a whole operand
        switch (t.kind) {
          case Tok::Number: Emit(Instr{.op = Op::Number, .num = t.num}, 1); break;
          case Tok::Minus:
            lex_.Next(t);
            if (t.kind != Tok::Number) return false;
            Emit(Instr{.op = Op::Number, .num = -t.num}, 1);
            break;
          case Tok::Text:
            p_.texts.push_back(std::move(t.text));
            Emit(Instr{.op = Op::Text, .index = p_.texts.size() - 1}, 1);
            break;
          case Tok::Name:
            if (!Name(t.spelling)) return false;
            break;
          case Tok::Function:
            if (!Open(Pending{.kind = Kind::Function, .fn = t.fn, .args = 1})) return false;
            complete = false;
            break;
          case Tok::Open:
            if (!Open(Pending{.kind = Kind::Paren})) return false;
            complete = false;
            break;
          case Tok::Not:
            if (afterRelation) return false;  // NOT binds looser than a comparison: a = NOT b
            if (!Open(Pending{.kind = Kind::Not})) return false;
            complete = false;
            break;
          default: return false;  // an operator, ")" or "," or the end where an operand belongs
        }
        afterRelation = false;
        if (complete) wantOperand = false;
      } else {
        switch (t.kind) {
          case Tok::Rel:
            if (!ops_.empty() && ops_.back().kind == Kind::Rel) return false;  // a = b = c
            ops_.push_back(Pending{.kind = Kind::Rel, .rel = t.rel});
            wantOperand = true;
            afterRelation = true;
            break;
          case Tok::And: Join(Kind::And); wantOperand = true; break;
          case Tok::Or: Join(Kind::Or); wantOperand = true; break;
          case Tok::Comma:
            CloseOperators();
            if (ops_.empty() || ops_.back().kind != Kind::Function) return false;
            if (++ops_.back().args > Arity(ops_.back().fn)) return false;
            wantOperand = true;
            break;
          case Tok::Close:
            CloseOperators();
            if (ops_.empty()) return false;  // no "(" to close
            if (ops_.back().kind == Kind::Function) {
              Fn fn = ops_.back().fn;
              if (ops_.back().args != Arity(fn)) return false;
              Emit(Instr{.op = Op::Call, .fn = fn, .slot = Scratch(2)}, 1 - Arity(fn));
            }
            ops_.pop_back();
            --nesting_;
            break;
          case Tok::End:
            CloseOperators();
            if (!ops_.empty()) return false;  // a "(" left open
            p_.stack.resize(static_cast<std::size_t>(deepest_));
            p_.empty = false;
            return true;
          default: return false;  // an operand right after an operand
        }
      }
    }
  }

 private:
  enum class Kind : std::uint8_t { Paren, Function, Not, Rel, And, Or };
  struct Pending {
    Kind kind;
    Rel rel = Rel::Eq;
    Fn fn = Fn::Upper;
    int args = 0;
    std::vector<std::size_t> jumps;  // And, Or: the jumps that leave the chain early
  };

  void Emit(const Instr& in, int stackEffect) {
    p_.code.push_back(in);
    height_ += stackEffect;
    if (height_ > deepest_) deepest_ = height_;
  }

  std::size_t Scratch(std::size_t n) {
    p_.scratch.resize(p_.scratch.size() + n);
    return p_.scratch.size() - n;
  }

  bool Open(Pending what) {
    if (++nesting_ > MaxNesting) return false;
    ops_.push_back(std::move(what));
    return true;
  }

  // Emits the operator on top of the pending list.
  void Pop() {
    Pending& top = ops_.back();
    switch (top.kind) {
      case Kind::Rel: Emit(Instr{.op = Op::Compare, .rel = top.rel}, -1); break;
      case Kind::Not: Emit(Instr{.op = Op::Not}, 0); --nesting_; break;
      case Kind::And:
      case Kind::Or:
        Emit(Instr{.op = Op::Truth}, 0);
        for (std::size_t j : top.jumps) p_.code[j].index = p_.code.size();
        break;
      default: break;
    }
    ops_.pop_back();
  }

  // Emits the pending operators of the innermost parenthesis or argument.
  void CloseOperators() {
    while (!ops_.empty() && ops_.back().kind != Kind::Paren && ops_.back().kind != Kind::Function) Pop();
  }

  // AND or OR with its left operand complete: the operators that bind tighter are emitted, then
  // the jump that skips the rest of the chain once its outcome is known.
  void Join(Kind kind) {
    while (!ops_.empty() && (ops_.back().kind == Kind::Rel || ops_.back().kind == Kind::Not ||
                             (kind == Kind::Or && ops_.back().kind == Kind::And)))
      Pop();
    if (ops_.empty() || ops_.back().kind != kind) ops_.push_back(Pending{.kind = kind});
    ops_.back().jumps.push_back(p_.code.size());
    // Falling through pops the left operand; jumping leaves 0 or 1 at the same height.
    Emit(Instr{.op = kind == Kind::And ? Op::JumpIfFalse : Op::JumpIfTrue}, -1);
  }

  bool Name(std::string_view name) {
    if (own_ != nullptr) {
      const std::string& prefix = own_->Prefix();
      if (name.size() > prefix.size() && name[prefix.size()] == ':' &&
          SameNoCase(name.substr(0, prefix.size()), prefix)) {
        if (int f = own_->Find(name); f != 0) {
          const FieldDecl& d = own_->Field(f);
          Emit(Instr{.op = Op::OwnField, .type = d.type, .offset = d.offset, .size = d.size,
                     .field = static_cast<std::uint32_t>(f - 1)},
               1);
          p_.readsOwn = true;
          return true;
        }
      }
    }
    Binding b;
    if (!FindBinding(name, b)) return false;  // not bound
    p_.lives.push_back(b.life);
    if (b.get) {
      p_.getters.push_back(std::move(b.get));
      Emit(Instr{.op = Op::Variable, .index = p_.getters.size() - 1, .slot = Scratch(1)}, 1);
      return true;
    }
    const FieldDecl& d = b.layout->Field(b.field);
    Emit(Instr{.op = Op::Field, .type = d.type, .size = d.size,
               .at = static_cast<const unsigned char*>(b.record) + d.offset},
         1);
    return true;
  }

  Lexer lex_;
  const RecordLayout* own_;
  FilterProgram& p_;
  std::vector<Pending> ops_;
  int nesting_ = 0;  // the parentheses, calls and NOTs now open
  int height_ = 0;   // of the machine's stack at this point of the program
  int deepest_ = 0;
};

}  // namespace

bool FilterProgram::Run(const void* record, const std::uint32_t* used, Val& result) {
  if (!valid) {
    SetError(BadFilter);
    return false;
  }
  if (empty) {
    result = Text({});
    ClearError();
    return true;
  }
  for (const auto& life : lives) {
    if (life.expired()) {  // the window that bound the name has closed
      SetError(BadFilter);
      return false;
    }
  }
  if (readsOwn && record == nullptr) {
    SetError(BadFilter);
    return false;
  }
  const auto* rec = static_cast<const unsigned char*>(record);
  Val* sp = stack.data();  // the next free entry
  const std::size_t end = code.size();
  for (std::size_t pc = 0; pc < end;) {
    const Instr& in = code[pc++];
    switch (in.op) {
      case Op::Number: *sp++ = Number(in.num); break;
      case Op::Text: *sp++ = Text(texts[in.index]); break;
      case Op::OwnField: {
        std::uint32_t size = in.size;
        if (used && (in.type == FieldType::String || in.type == FieldType::Group)) size = std::min(size, used[in.field]);
        *sp++ = ReadField(in.type, rec + in.offset, in.size, size);
        break;
      }
      case Op::Field: *sp++ = ReadField(in.type, in.at, in.size, in.size); break;
      case Op::Variable: {
        Value v;
        try {
          v = getters[in.index]();
          if (v.IsText()) scratch[in.slot] = v.ToText();
        } catch (...) {  // the program's getter failed; nothing may escape the runtime
          SetError(BadFilter);
          return false;
        }
        *sp++ = v.IsText() ? Text(scratch[in.slot]) : Number(v.ToReal());
        break;
      }
      case Op::Compare: {
        --sp;
        sp[-1] = Number(Holds(in.rel, Compare(sp[-1], sp[0])) ? 1 : 0);
        break;
      }
      case Op::Not: sp[-1] = Number(IsTrue(sp[-1]) ? 0 : 1); break;
      case Op::Truth: sp[-1] = Number(IsTrue(sp[-1]) ? 1 : 0); break;
      case Op::JumpIfFalse:
        if (!IsTrue(*--sp)) {
          *sp++ = Number(0);
          pc = in.index;
        }
        break;
      case Op::JumpIfTrue:
        if (IsTrue(*--sp)) {
          *sp++ = Number(1);
          pc = in.index;
        }
        break;
      case Op::Call: {
        std::string& work = scratch[in.slot];
        switch (in.fn) {
          case Fn::Upper:
            sp[-1] = sp[-1].isText ? Text(UpperInto(sp[-1].text, work), sp[-1].pad) : Text(TextOf(sp[-1], work));
            break;
          case Fn::Abs: sp[-1] = Number(std::fabs(NumberOf(sp[-1]))); break;
          case Fn::Sub: {
            sp -= 2;
            const Val& text = sp[-1];
            sp[-1] = text.isText ? Sub(text.text, text.pad, NumberOf(sp[0]), NumberOf(sp[1]))
                                 : Sub(TextOf(text, work), 0, NumberOf(sp[0]), NumberOf(sp[1]));
            break;
          }
          case Fn::InString: {
            sp -= 3;
            const Val& sub = sp[-1];
            const Val& text = sp[0];
            // A substring that ends in a byte that is not a blank lies within the text's own
            // bytes wherever it is found: the blanks after them need not be spelled out.
            std::string_view needle = TextOf(sub, work);
            std::string_view hay = text.isText && !needle.empty() && needle.back() != ' ' ? text.text
                                                                                          : TextOf(text, scratch[in.slot + 1]);
            sp[-1] = Number(InString(needle, hay, NumberOf(sp[1]), NumberOf(sp[2])));
            break;
          }
        }
        break;
      }
    }
  }
  result = sp[-1];
  ClearError();
  return true;
}

Filter::Filter() : program_(std::make_unique<FilterProgram>()) {}

Filter::Filter(std::string_view text, const RecordLayout* own) : Filter() { Compile(text, own); }

Filter::~Filter() = default;
Filter::Filter(Filter&&) noexcept = default;
Filter& Filter::operator=(Filter&&) noexcept = default;

bool Filter::Compile(std::string_view text, const RecordLayout* own) {
  try {
    if (!program_) program_ = std::make_unique<FilterProgram>();
    FilterProgram& p = *program_;
    p.Reset();
    if (IsBlankFilter(text)) {
      ClearError();
      return true;
    }
    if (Compiler(text, own, p).Run()) {
      ClearError();
      return true;
    }
    p.Reset();
    p.valid = false;
  } catch (...) {  // out of memory
    if (program_) {
      program_->Reset();
      program_->valid = false;
    }
  }
  SetError(BadFilter);
  return false;
}

bool Filter::IsValid() const { return !program_ || program_->valid; }

bool Filter::IsEmpty() const { return !program_ || (program_->valid && program_->empty); }

bool Filter::Evaluate(const void* record, const std::uint32_t* used) {
  if (!program_) {
    ClearError();
    return true;
  }
  if (program_->empty && program_->valid) {
    ClearError();
    return true;  // no condition: every record
  }
  Val v;
  return program_->Run(record, used, v) && IsTrue(v);
}

Value Filter::Compute(const void* record, const std::uint32_t* used) {
  if (!program_) {
    ClearError();
    return Value(std::string());
  }
  Val v;
  if (!program_->Run(record, used, v)) return Value();
  if (v.isText) return Value(std::string(v.text) + std::string(v.pad, ' '));
  if (v.num == std::floor(v.num) && std::fabs(v.num) < 9e15) return Value(static_cast<std::int64_t>(v.num));
  return Value(v.num);
}

std::string FilterQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

std::string FilterAnd(std::string_view a, std::string_view b) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
  };
  a = trim(a);
  b = trim(b);
  if (IsBlankFilter(a)) return std::string(b);
  if (IsBlankFilter(b)) return std::string(a);
  std::string out;
  out.reserve(a.size() + b.size() + 11);
  out.append("(").append(a).append(") AND (").append(b).append(")");
  return out;
}

}  // namespace rt
