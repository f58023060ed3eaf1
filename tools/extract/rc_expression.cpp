/*
 * Evaluates an expression in one pass over its tokens, by recursive descent and without building a
 * tree. EvaluateExpression makes a CEvaluator for the one call; its Run starts at Conditional,
 * which goes down through the binary levels to Unary, and each of these moves the shared position
 * at_ past what it has read. The first problem is remembered together with its token, and the
 * callers then unwind. ParseNumber also works on its own and shares no state with the evaluator.
 */
#include "rc_expression.h"

#include <cstring>

namespace tkextract {

namespace {

// `b` must be given in upper case, because only the letters of `a` are raised before the
// comparison.
bool SameWordIgnoringCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// An operand on its way up. For NOT x, `value` already holds the inverted bits, and `cleared`
// tells a following "|" to mask with them.
struct CValue {
  int64_t value = 0;
  bool cleared = false;  // NOT x: bits to clear from what it is or-ed with
};

class CEvaluator {
 public:
  CEvaluator(const std::vector<CRcToken>& tokens, const CNameValue& nameValue)
      : tokens_(tokens), nameValue_(nameValue) {}

  // Tokens left over after a complete expression are an error too: "1 2" stops at the 2. `value`
  // is set only on success.
  bool Run(int64_t& value, std::string& problem, size_t& problemAt) {
    CValue result = Conditional();
    if (problem_.empty() && at_ < tokens_.size()) Fail("unexpected '" + tokens_[at_].spelling + "'");
    if (!problem_.empty()) {
      problem = problem_;
      // A problem past the end is moved to the last token, so the caller has a place to report: "1
      // +" fails at index 2 and gives 1. With no tokens at all it is 0.
      problemAt = problemAt_ < tokens_.size() ? problemAt_ : (tokens_.empty() ? 0 : tokens_.size() - 1);
      return false;
    }
    value = result.value;
    return true;
  }

 private:
  bool Is(const char* spelling) const {
    return at_ < tokens_.size() && tokens_[at_].kind == RcTokenKind::kPunctuation && tokens_[at_].spelling == spelling;
  }
  void Fail(const std::string& problem) {
    // The first problem wins; those that follow while the recursion unwinds are only its
    // consequences.
    if (!problem_.empty()) return;
    problem_ = problem;
    problemAt_ = at_;
  }

  CValue Conditional() {
    CValue condition = Binary(0);
    if (!Is("?")) return condition;
    ++at_;
    CValue yes = Conditional();
    if (!Is(":")) {
      Fail("expected ':' in a conditional expression");
      return {};
    }
    ++at_;
    // Recursing here makes the operator group to the right: a ? b : c ? d : e is a ? b : (c ? d :
    // e).
    CValue no = Conditional();
    return condition.value != 0 ? yes : no;
  }

  static int Precedence(const std::string& op) {
    // From loosest to tightest. Rows are padded with null pointers, and the number of rows is
    // repeated as 10 in the loop below and in Binary, so a new level must change all three.
    static const char* const kLevels[][5] = {{"||"},       {"&&"},       {"|"},       {"^"},
                                             {"&"},        {"==", "!="}, {"<", ">", "<=", ">="},
                                             {"<<", ">>"}, {"+", "-"},   {"*", "/", "%"}};
    for (int level = 0; level < 10; ++level) {
      for (const char* candidate : kLevels[level]) {
        if (candidate != nullptr && op == candidate) return level;
      }
    }
    return -1;
  }

  // The right operand is read one level tighter, which makes operators of one level group to the
  // left: 10 - 4 - 3 is (10 - 4) - 3 = 3. In 2 + 3 * 4 the right side of "+" takes in the whole
  // product, giving 14.
  CValue Binary(int level) {
    if (level == 10) return Unary();
    CValue left = Binary(level + 1);
    while (at_ < tokens_.size() && problem_.empty() && tokens_[at_].kind == RcTokenKind::kPunctuation &&
           Precedence(tokens_[at_].spelling) == level) {
      std::string op = tokens_[at_++].spelling;
      CValue right = Binary(level + 1);
      left.value = Apply(op, left.value, right);
      left.cleared = false;
    }
    return left;
  }

  int64_t Apply(const std::string& op, int64_t a, const CValue& right) {
    int64_t b = right.value;
    if (op == "||") return (a != 0 || b != 0) ? 1 : 0;
    if (op == "&&") return (a != 0 && b != 0) ? 1 : 0;
    // 0x50000000 | NOT 0x10000000 arrives with b = ~0x10000000, and the "&" leaves 0x40000000.
    if (op == "|") return right.cleared ? (a & b) : (a | b);
    if (op == "^") return a ^ b;
    if (op == "&") return a & b;
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    // Shift counts outside 0 to 63 are undefined in C++, so they give 0 here.
    if (op == "<<") return b < 0 || b > 63 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(a) << b);
    if (op == ">>") return b < 0 || b > 63 ? 0 : a >> b;
    // Sums, differences and products are computed unsigned, where overflow wraps; signed overflow
    // would be undefined.
    if (op == "+") return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    if (op == "-") return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
    if (op == "*") return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
    if (b == 0) {
      Fail("division by zero");
      return 0;
    }
    // The one quotient that does not fit in 64 bits; the division itself can trap on some
    // processors.
    if (a == INT64_MIN && b == -1) return op == "/" ? a : 0;
    return op == "/" ? a / b : a % b;
  }

  CValue Unary() {
    if (at_ >= tokens_.size()) {
      Fail("the expression ends too soon");
      return {};
    }
    const CRcToken& t = tokens_[at_];
    if (t.kind == RcTokenKind::kPunctuation) {
      const std::string& op = t.spelling;
      if (op == "(") {
        ++at_;
        CValue inner = Conditional();
        if (!Is(")")) {
          Fail("expected ')'");
          return {};
        }
        ++at_;
        // Returned whole, with its `cleared` mark, so A | (NOT B) clears bits just as it does
        // without the parentheses.
        return inner;
      }
      if (op == "!" || op == "~" || op == "-" || op == "+") {
        ++at_;
        CValue operand = Unary();
        int64_t v = operand.value;
        if (op == "!") return {v == 0 ? 1 : 0, false};
        if (op == "~") return {~v, false};
        if (op == "-") return {static_cast<int64_t>(0 - static_cast<uint64_t>(v)), false};
        return {v, false};
      }
    }
    // Tested before names are looked up, or NOT would be taken for a name without a value.
    if (t.kind == RcTokenKind::kName && SameWordIgnoringCase(t.spelling, "NOT")) {
      ++at_;
      CValue operand = Unary();
      return {~operand.value, true};
    }
    if (t.kind == RcTokenKind::kNumber) {
      int64_t v = 0;
      // at_ moves on only after success, so that Fail points at this token.
      if (!ParseNumber(t.spelling, v)) {
        Fail("'" + t.spelling + "' is not a number");
        return {};
      }
      ++at_;
      return {v, false};
    }
    if (t.kind == RcTokenKind::kName) {
      int64_t v = 0;
      if (!nameValue_(t, v)) {
        Fail("'" + t.spelling + "' has no value here");
        return {};
      }
      ++at_;
      return {v, false};
    }
    Fail(t.kind == RcTokenKind::kString ? "a string is not a number" : "unexpected '" + t.spelling + "'");
    return {};
  }

  const std::vector<CRcToken>& tokens_;
  const CNameValue& nameValue_;
  size_t at_ = 0;
  std::string problem_;
  size_t problemAt_ = 0;
};

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Greater than any base, so the one test d >= base rejects both a non-digit and a digit too
  // large, such as 8 in octal.
  return 99;
}

}  // namespace

bool ParseNumber(const std::string& spelling, int64_t& value) {
  if (spelling.size() >= 3 && spelling[0] == '\'') {
    if (spelling.back() != '\'') return false;
    std::string inner = spelling.substr(1, spelling.size() - 2);
    if (inner.size() == 1) {
      value = static_cast<unsigned char>(inner[0]);
      return true;
    }
    if (inner.size() >= 2 && inner[0] == '\\') {
      // Pairs of an escape's letter and its character. One of the characters is a null, so the
      // loop goes by sizeof and not by strlen.
      static const char kSimple[] = "n\nt\tr\ra\ab\bf\fv\v0\0\\\\''\"\"??";
      for (size_t i = 0; i + 1 < sizeof kSimple; i += 2) {
        if (inner.size() == 2 && inner[1] == kSimple[i]) {
          value = static_cast<unsigned char>(kSimple[i + 1]);
          return true;
        }
      }
      int64_t v = 0;
      size_t i = 1;
      // '\x41' gives 4 * 16 + 1 = 65, and so does the octal '\101'.
      int base = inner[1] == 'x' ? 16 : 8;
      if (base == 16) ++i;
      if (i >= inner.size()) return false;
      for (; i < inner.size(); ++i) {
        int d = DigitValue(inner[i]);
        if (d >= base) return false;
        v = v * base + d;
      }
      value = v;
      return true;
    }
    return false;
  }
  size_t i = 0;
  int base = 10;
  if (spelling.size() > 1 && spelling[0] == '0' && (spelling[1] == 'x' || spelling[1] == 'X')) {
    base = 16;
    i = 2;
  } else if (spelling.size() > 1 && spelling[0] == '0') {
    base = 8;
  }
  uint64_t v = 0;
  size_t digits = 0;
  for (; i < spelling.size(); ++i) {
    int d = DigitValue(spelling[i]);
    // What stops the digits must be a suffix: "10UL" is 10, but "08" and "1.5" are refused below.
    if (d >= base) break;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    ++digits;
  }
  if (digits == 0 && base != 8) return false;
  for (; i < spelling.size(); ++i) {
    char c = spelling[i];
    if (c != 'u' && c != 'U' && c != 'l' && c != 'L') return false;
  }
  value = static_cast<int64_t>(v);
  return true;
}

bool EvaluateExpression(const std::vector<CRcToken>& tokens, const CNameValue& nameValue, int64_t& value,
                        std::string& problem, size_t& problemAt) {
  return CEvaluator(tokens, nameValue).Run(value, problem, problemAt);
}

}  // namespace tkextract
