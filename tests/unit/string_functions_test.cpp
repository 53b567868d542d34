/*
 * Checks the bodies of the string functions by calling them by function id, with arguments passed
 * the way the interpreter passes them. Three tables, for text, integer and logical results, hold
 * one row per rule or edge case, and a loop runs each row through the fixture's matching call. The
 * token functions need variables passed by reference, so their own fixture creates two records and
 * pushes the arguments onto the value stack by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/function_signatures.h"
#include "function_call_support.h"
#include "interp/set_options.h"
#include "interp/value_stack.h"
#include "interp/variables.h"

namespace {

using kor::test::CountArg;
using kor::test::FunctionArg;

using namespace kor::expr::fn;

// One call and its result; label names the row when it fails. A function with optional arguments
// gets a CountArg last, telling how many real arguments precede it: {"abcdef", 3, CountArg{2}}.
struct TextCase {
  const char* label;
  int id;
  std::vector<FunctionArg> args;
  std::string expected;
};

class StringFunctionsTest : public kor::test::FunctionBodyTest {};

// Positions count from 1. Several limits are less than obvious: a SUBSTR length of 0 or below
// means the rest of the text, a STRTRAN count of 0 replaces once like 1 while a negative count
// replaces all, and REPLICATE with 0 gives nothing for one character but one copy of a longer
// text. EXTRACT finds only fields that a delimiter follows, so the third field of "a,b,c" is
// empty.
TEST_F(StringFunctionsTest, TextResults) {
  // Some rows worked out: CHR of 322 is 322 - 256 = 66, "B". DESCEND turns each byte into 255
  // minus its code, 0x61 into 0x9e, and stops at 255, whose result would be the zero that ends a
  // text. CENTER of "ab" in 5 has 3 blanks to share and puts the odd one on the right. MEMOLINE
  // cuts "abcdefghij" at width 4 into abcd, efgh and ij. The literal "a\xff" "b" is written in two
  // parts because the hex escape would otherwise take the b as a further digit.
  const std::vector<TextCase> cases = {
      {"upper letters only", kUpper, {"abc xyz-1\xe4"}, "ABC XYZ-1\xe4"},
      {"lower letters only", kLower, {"ABC Z[\xc4"}, "abc z[\xc4"},
      {"trim trailing blanks, tabs stay", kRtrim, {" a\t  "}, " a\t"},
      {"trim of blanks only", kRtrim, {"    "}, ""},
      {"ltrim", kLtrim, {"  a b "}, "a b "},
      {"alltrim", kAlltrim, {"  a b  "}, "a b"},
      {"substr to end", kSubstr, {"abcdef", 3, CountArg{2}}, "cdef"},
      {"substr stretch", kSubstr, {"abcdef", 2, 3, CountArg{3}}, "bcd"},
      {"substr one past end", kSubstr, {"abc", 4, CountArg{2}}, ""},
      {"substr length 0 means rest", kSubstr, {"abc", 2, 0, CountArg{3}}, "bc"},
      {"substr length cut", kSubstr, {"abc", 2, 5, CountArg{3}}, "bc"},
      {"substr negative length means rest", kSubstr, {"abcd", 2, -1, CountArg{3}}, "bcd"},
      {"left", kLeft, {"abcdef", 2}, "ab"},
      {"left longer than text", kLeft, {"ab", 5}, "ab"},
      {"left zero", kLeft, {"ab", 0}, ""},
      {"right", kRight, {"abcdef", 2}, "ef"},
      {"right longer than text", kRight, {"abc", 5}, "abc"},
      {"right zero", kRight, {"abc", 0}, ""},
      {"right negative", kRight, {"abc", -2}, ""},
      {"midstr inside", kMidstr, {"XY", "abcdef", 2}, "aXYdef"},
      {"midstr past end", kMidstr, {"XYZ", "abcd", 3}, "abXYZ"},
      {"midstr position 0 unchanged", kMidstr, {"XY", "abcd", 0}, "abcd"},
      {"stuff replace", kStuff, {"abcdef", 2, 3, "XY"}, "aXYef"},
      {"stuff insert", kStuff, {"abc", 2, 0, "XY"}, "aXYbc"},
      {"stuff delete to end", kStuff, {"abc", 2, 9, ""}, "a"},
      {"stuff start 0", kStuff, {"abc", 0, 1, "X"}, ""},
      {"strtran all", kStrtran, {"a-b-c", "-", "+", CountArg{3}}, "a+b+c"},
      {"strtran count 1", kStrtran, {"a-b-c", "-", "+", 1, CountArg{4}}, "a+b-c"},
      {"strtran count 0", kStrtran, {"a-b-c", "-", "+", 0, CountArg{4}}, "a+b-c"},
      {"strtran count 2", kStrtran, {"a-b-c-d", "-", "+", 2, CountArg{4}}, "a+b+c-d"},
      {"strtran negative count", kStrtran, {"a-b-c", "-", "+", -1, CountArg{4}}, "a+b+c"},
      {"strtran delete", kStrtran, {"a-b-c", "-", CountArg{2}}, "abc"},
      {"strtran fifth ignored", kStrtran, {"a-b", "-", "=", -1, 7, CountArg{5}}, "a=b"},
      {"strtran longer find", kStrtran, {"one two one", "one", "1", CountArg{3}}, "1 two 1"},
      {"strtran not found", kStrtran, {"abc", "x", "y", CountArg{3}}, "abc"},
      {"strtran empty find", kStrtran, {"abc", "", "y", CountArg{3}}, "abc"},
      {"extract second", kExtract, {",", "a,b,c", 2}, "b"},
      {"extract first", kExtract, {",;", "a,b,c", 1}, "a"},
      {"extract last field never", kExtract, {",", "a,b,c", 3}, ""},
      {"extract zero", kExtract, {",", "a,b,c", 0}, ""},
      {"extract empty field", kExtract, {",", "a,,c", 2}, ""},
      {"chr", kChr, {65}, "A"},
      {"chr modulo 256", kChr, {256 + 66}, "B"},
      {"chr 0 is empty", kChr, {0}, ""},
      {"space", kSpace, {3}, "   "},
      {"space 0", kSpace, {0}, ""},
      {"space too long", kSpace, {2046}, ""},
      {"replicate one char", kReplicate, {"x", 3}, "xxx"},
      {"replicate one char zero", kReplicate, {"x", 0}, ""},
      {"replicate text", kReplicate, {"ab", 3}, "ababab"},
      {"replicate text zero keeps one copy", kReplicate, {"ab", 0}, "ab"},
      {"lpad", kLpad, {"ab  ", "*", 5}, "***ab"},
      {"lpad longer stays", kLpad, {"abcdef", "*", 3}, "abcdef"},
      {"rtjust", kRtjust, {" ab ", 5}, "   ab"},
      {"rtjust cut", kRtjust, {"abcdef", 3}, "abc"},
      {"rtjust width 1 is empty", kRtjust, {"a", 1}, ""},
      {"center", kCenter, {"ab", 5, CountArg{2}}, " ab  "},
      {"center even", kCenter, {"ab", 6, CountArg{2}}, "  ab  "},
      {"center cut", kCenter, {"abcdef", 3, CountArg{2}}, "abc"},
      {"center width 0", kCenter, {"ab", 0, CountArg{2}}, ""},
      {"soundex Robert", kSoundex, {"Robert"}, "R163"},
      {"soundex Tymczak", kSoundex, {"Tymczak"}, "T527"},
      {"soundex empty", kSoundex, {""}, "0000"},
      {"soundex stops at comma", kSoundex, {"Lee, John"}, "L000"},
      {"soundex lower first letter", kSoundex, {"smith"}, "S530"},
      {"soundex s gives 8", kSoundex, {"Ashcraft"}, "A826"},
      {"toname", kToname, {"o'NEIL mcdonald"}, "O'Neil Mcdonald"},
      {"toname digits start words", kToname, {"4th STREET"}, "4Th Street"},
      {"tomoney half", kTomoney, {0.5, CountArg{1}}, "ZERO AND 50/100 DOLLARS"},
      {"tomoney thousand", kTomoney, {1000.0, CountArg{1}}, "ONE THOUSAND AND NO/100 DOLLARS"},
      {"tomoney million", kTomoney, {2000000.0, CountArg{1}}, "TWO MILLION AND NO/100 DOLLARS"},
      {"tomoney 1234.5",
       kTomoney,
       {1234.5, CountArg{1}},
       "ONE THOUSAND TWO HUNDRED THIRTY FOUR AND 50/100 DOLLARS"},
      {"tomoney teens and hundreds",
       kTomoney,
       {915.25, CountArg{1}},
       "NINE HUNDRED FIFTEEN AND 25/100 DOLLARS"},
      {"tomoney skips zero group",
       kTomoney,
       {1000042.0, CountArg{1}},
       "ONE MILLION FORTY TWO AND NO/100 DOLLARS"},
      {"tomoney own words", kTomoney, {12.0, "UND ", " EURO", CountArg{3}}, "TWELVE UND NO EURO"},
      {"descend", kDescend, {"\x01\xfe"}, "\xfe\x01"},
      {"descend stops at 255",
       kDescend,
       {"a\xff"
        "b"},
       "\x9e"},
      {"ltoc true", kLtoc, {true}, "Y"},
      {"ltoc false", kLtoc, {false}, "N"},
      {"memoline cut line 3", kMemoline, {"abcdefghij", 4, 3}, "ij"},
      {"memoline line 1", kMemoline, {"abcdefghij", 4, 1}, "abcd"},
      {"memoline empty line is blank", kMemoline, {"abc\r\ndef", 3, 2}, " "},
      {"memoline after empty line", kMemoline, {"abc\r\ndef", 3, 3}, "def"},
      {"memoline beyond end", kMemoline, {"abc", 3, 2}, ""},
      {"memoline zero", kMemoline, {"abc", 3, 0}, ""},
      {"memoline lone line feed is text", kMemoline, {"a\nb\rc", 9, 1}, "a\nb"},
      {"memotran unchanged", kMemotran, {"a\r\nb", "x", "y", CountArg{3}}, "a\r\nb"},
      {"memotran one arg", kMemotran, {"abc", CountArg{1}}, "abc"},
      {"hardcr unchanged", kHardcr, {"a\rb"}, "a\rb"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(text(c.id, c.args), c.expected) << c.label;
}

TEST_F(StringFunctionsTest, SubstrStrictSwitchStillAllowsShortStretches) {
  // Turns the strict setting on. Both stretches below lie wholly inside the text, the second
  // ending exactly on its last character: 2 + 2 - 1 = 3.
  kor::interp::g_set.value[kor::interp::kSetStrictSubstring] = 1;
  EXPECT_EQ(text(kSubstr, {"abcdef", 2, 3, CountArg{3}}), "bcd");
  EXPECT_EQ(text(kSubstr, {"abc", 2, 2, CountArg{3}}), "bc");
}

// RIGHT returns a pointer into its argument and makes no copy, so the result is valid only as long
// as the argument is.
TEST_F(StringFunctionsTest, RightSharesTheArgument) {
  const char* arg = "abcdef";
  kor::interp::Value v = call(kRight, {arg, 2});
  // Compares the two addresses, not the characters: 6 - 2 = 4 characters are skipped.
  EXPECT_EQ(v.str, arg + 4);
}

// Like TextCase, for functions that leave an integer.
struct IntegerCase {
  const char* label;
  int id;
  std::vector<FunctionArg> args;
  int expected;
};

// Searches give 0 for an absent or empty text. RAT steps over each match before it looks on: in
// "aaa" the match at 1 leaves a single a, so the answer is 1, while "aaaa" has a second match at
// 3. ASC reads the byte as signed, so code 200 gives 200 - 256 = -56. In MLCOUNT a line that fills
// the width exactly is followed by an empty line for its carriage return: "abc", "" and "def" make
// 3.
TEST_F(StringFunctionsTest, IntegerResults) {
  const std::vector<IntegerCase> cases = {
      {"len", kLen, {"abc"}, 3},
      {"len empty", kLen, {""}, 0},
      {"at", kAt, {"cd", "abcdcd"}, 3},
      {"at case-sensitive", kAt, {"C", "abc"}, 0},
      {"at empty find", kAt, {"", "abc"}, 0},
      {"at absent", kAt, {"x", "abc"}, 0},
      {"rat", kRat, {"cd", "abcdcd"}, 5},
      {"rat non-overlapping", kRat, {"aa", "aaa"}, 1},
      {"rat four a", kRat, {"aa", "aaaa"}, 3},
      {"rat empty", kRat, {"", "abc"}, 0},
      {"ctoa", kCtoa, {"A"}, 65},
      {"asc", kAsc, {"Abc"}, 65},
      {"asc of code 200", kAsc, {"\xc8"}, -56},
      {"asc empty", kAsc, {""}, 0},
      {"mlcount cut lines", kMlcount, {"abcdefghij", 4}, 3},
      {"mlcount full line then cr", kMlcount, {"abc\r\ndef", 3}, 3},
      {"mlcount empty", kMlcount, {"", 10}, 0},
      {"mlcount final cr", kMlcount, {"ab\r\n", 10}, 1},
      {"mlcount two lines", kMlcount, {"ab\r\ncd", 10}, 2},
  };
  for (const IntegerCase& c : cases) EXPECT_EQ(integer(c.id, c.args), c.expected) << c.label;
}

TEST_F(StringFunctionsTest, AscOfChr) {
  // The result is kept in a string of its own, so that the text is still there when the second
  // call reads it. The round trip does not return 200, because ASC is signed.
  std::string c = text(kChr, {200});
  EXPECT_EQ(integer(kAsc, {c.c_str()}), -56);
}

struct LogicalCase {
  const char* label;
  int id;
  std::vector<FunctionArg> args;
  bool expected;
};

// LIKE compares exactly, except that the character after a star matches in either case: "a*C" fits
// "abc", "A*C" does not. A star goes to the first match and never tries a later one, so "*b" stops
// at the first b of "abcb" and fails on the remaining "cb". A star at the end needs at least one
// character. The IS functions look only at the first character, and only at unaccented letters.
TEST_F(StringFunctionsTest, LogicalResults) {
  const std::vector<LogicalCase> cases = {
      {"like exact A fails", kLike, {"A*C", "abc"}, false},
      {"like star", kLike, {"a*c", "abc"}, true},
      {"like star ignores case of next", kLike, {"a*C", "abc"}, true},
      {"like trailing star needs text", kLike, {"abc*", "abc"}, false},
      {"like question mark", kLike, {"a?c", "abc"}, true},
      {"like final star", kLike, {"a*", "abcdef"}, true},
      {"like pattern too short", kLike, {"ab", "abc"}, false},
      {"like text too short", kLike, {"abcd", "abc"}, false},
      {"like no backtracking", kLike, {"*b", "abcb"}, false},
      {"isalpha", kIsalpha, {"x1"}, true},
      {"isalpha digit", kIsalpha, {"1x"}, false},
      {"isalpha umlaut", kIsalpha, {"\xe4"}, false},
      {"isupper", kIsupper, {"Ab"}, true},
      {"isupper lower", kIsupper, {"aB"}, false},
      {"islower", kIslower, {"aB"}, true},
      {"islower empty", kIslower, {""}, false},
  };
  for (const LogicalCase& c : cases) EXPECT_EQ(logical(c.id, c.args), c.expected) << c.label;
}

// Tokens of a Character variable, passed by reference, into another.
class TokenFunctionsTest : public kor::test::FunctionBodyTest {
 protected:
  // The variables are created after the reset, so each test starts with just these two. The
  // destination is 10 wide, more than any token of the source.
  void SetUp() override {
    FunctionBodyTest::SetUp();
    kor::interp::g_memory.reset(8);
    source_ = text_variable("SRC", "ab,cd");
    destination_ = text_variable("DST", std::string(10, ' '));
  }
  void TearDown() override { kor::interp::g_memory.reset(8); }
  // Makes a Character variable whose width equals the length of its text. A test that changes the
  // text afterwards has to set the width too.
  static kor::interp::VariableRecord* text_variable(const char* name, const std::string& value) {
    kor::interp::VariableRecord* rec = kor::interp::g_memory.create(name, -1);
    rec->kind = kor::interp::kCharacter;
    rec->text = value;
    rec->width = static_cast<uint16_t>(value.size());
    return rec;
  }
  // Pushes the arguments from first to last and returns the position the function leaves, which
  // can be given to the next call. The variables go as pointers, since the token is written into
  // the destination record.
  int token(int id, int position, bool skip_blanks = true) {
    kor::interp::push_pointer(source_);
    kor::interp::push_string(",");
    kor::interp::push_pointer(destination_);
    kor::interp::push_integer(static_cast<int16_t>(position));
    kor::interp::push_logical(skip_blanks);
    kor::expr::call_function(static_cast<uint16_t>(id));
    // One value must remain: the function has to take its five arguments off the stack and leave
    // only its result.
    EXPECT_EQ(kor::interp::stack_depth(), 1);
    kor::interp::Value v = kor::interp::pop_raw();
    EXPECT_EQ(v.kind, kor::interp::kInteger);
    return v.i;
  }
  kor::interp::VariableRecord* source_ = nullptr;
  kor::interp::VariableRecord* destination_ = nullptr;
};

TEST_F(TokenFunctionsTest, ForwardThroughTheText) {
  // In "ab,cd" the first token ends at the comma, position 3. Going on from 3 passes the comma and
  // gives "cd" and 6, one past the end.
  EXPECT_EQ(token(kGettoken, 1), 3);
  EXPECT_EQ(destination_->text, "ab");
  EXPECT_EQ(token(kGettoken, 3), 6);
  EXPECT_EQ(destination_->text, "cd");
  // The token replaces the text, but the declared width stays.
  EXPECT_EQ(destination_->width, 10);
}

TEST_F(TokenFunctionsTest, BackwardFromTheEnd) {
  // Position 0 means from the end of the text. The result 3 is the comma before "cd"; a result of
  // 0 says that the beginning has been reached.
  EXPECT_EQ(token(kBacktoken, 0), 3);
  EXPECT_EQ(destination_->text, "cd");
  EXPECT_EQ(token(kBacktoken, 3), 0);
  EXPECT_EQ(destination_->text, "ab");
}

TEST_F(TokenFunctionsTest, LeadingDelimiterAndWidth) {
  source_->text = ",x";
  source_->width = 2;
  // A delimiter at the very start closes an empty token, and the scan still moves on to 2, so a
  // loop over the text does not stand still.
  EXPECT_EQ(token(kGettoken, 1), 2);
  EXPECT_EQ(destination_->text, "");
  EXPECT_EQ(token(kBacktoken, 1), 0);
  source_->text = "  abc,d";
  source_->width = 7;
  // Narrower than the token "abc". From position 2 the blank is skipped, "ab" fills the width, and
  // the result 5 is the place of the c, where the rest of the token begins.
  destination_->width = 2;
  EXPECT_EQ(token(kGettoken, 2), 5);
  EXPECT_EQ(destination_->text, "ab");
}

}  // namespace
