/*
 * Runs short texts through the tokenizer and compares the class, value and text of the tokens that
 * come out. Most tests go through expect_tokens, which has tokens_of set the mode and the
 * switches, hand over the text and collect tokens up to the end token. Tests of the tokenizer's
 * own state, such as the mode after a keyword, a pushed-back token or the scan position, drive a
 * Tokenizer directly. The keyword mode matters throughout: it selects the table in which a word is
 * looked up, and a command that is found changes it to clause mode for the rest of the text.
 */
#include "expr/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kor::expr {
namespace {

using TC = TokenClass;

// What value holds depends on the class: the code of a keyword or operator, the length of a
// number's or string's text, the character code for Other, and a fixed 7 for names.
struct Expected {
  TokenClass kind;
  int value;
  std::string text;
};

// Tokens of a text up to and including the first end-of-text token.
std::vector<Token> tokens_of(std::string_view text, KeywordMode mode = KeywordMode::Functions,
                             bool user_functions = false) {
  // A new tokenizer for each text, so that no mode, switch or pushed-back token carries over from
  // the case before.
  Tokenizer tokenizer;
  tokenizer.set_mode(mode);
  tokenizer.set_user_functions_allowed(user_functions);
  tokenizer.set_source(text);
  std::vector<Token> result;
  // The limit keeps a tokenizer that never reports an end from hanging the test; the token list
  // then comes out too long and fails the comparison of sizes.
  for (int guard = 0; guard < 100; ++guard) {
    result.push_back(tokenizer.next_token());
    // Either end token stops the loop, and it stays in the result as the last entry.
    if (result.back().kind == TC::EndOfText || result.back().kind == TC::EndOfFile) break;
  }
  return result;
}

// The sizes are compared with ASSERT because the loop indexes both lists with the same i. The text
// is added to each message, since many cases share one test.
void expect_tokens(std::string_view text, const std::vector<Expected>& expected,
                   KeywordMode mode = KeywordMode::Functions, bool user_functions = false) {
  const std::vector<Token> got = tokens_of(text, mode, user_functions);
  ASSERT_EQ(got.size(), expected.size()) << "text: " << text;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, expected[i].kind) << "text: " << text << " token " << i;
    EXPECT_EQ(got[i].value, expected[i].value) << "text: " << text << " token " << i;
    EXPECT_EQ(got[i].text, expected[i].text) << "text: " << text << " token " << i;
  }
}

// The closing token of nearly every expected list.
const Expected end{TC::EndOfText, 255, ""};

// Four letters are enough for a longer command, as DELE shows, while DEL is too short and stays a
// name. SET has just three letters but is complete. The token keeps the word as written, in
// capitals, and is not extended to the full command.
TEST(Tokenizer, CommandKeywordsWithAbbreviation) {
  expect_tokens("DELE", {{TC::Command, 14, "DELE"}, end}, KeywordMode::Commands);
  expect_tokens("dele", {{TC::Command, 14, "DELE"}, end}, KeywordMode::Commands);
  expect_tokens("DEL", {{TC::Name, 7, "DEL"}, end}, KeywordMode::Commands);
  expect_tokens("SE", {{TC::Name, 7, "SE"}, end}, KeywordMode::Commands);
  expect_tokens("SET", {{TC::Command, 50, "SET"}, end}, KeywordMode::Commands);
  expect_tokens("SEEK", {{TC::Command, 93, "SEEK"}, end}, KeywordMode::Commands);
}

TEST(Tokenizer, CommandHitSwitchesToClauseMode) {
  // USE is a command, then ALIAS is a clause; X and Y are names.
  expect_tokens(
      "USE X ALIAS Y",
      {{TC::Command, 4, "USE"}, {TC::Name, 7, "X"}, {TC::Clause, 130, "ALIAS"}, {TC::Name, 7, "Y"}, end},
      KeywordMode::Commands);
  // In clause mode a second command word is no command.
  expect_tokens("SET TALK", {{TC::Command, 50, "SET"}, {TC::Clause, 41, "TALK"}, end}, KeywordMode::Commands);
  // The cases above show the switch through the class of later words; here the mode itself is read
  // after a single token.
  Tokenizer tokenizer;
  tokenizer.set_mode(KeywordMode::Commands);
  tokenizer.set_source("USE");
  tokenizer.next_token();
  EXPECT_EQ(tokenizer.mode(), KeywordMode::Clauses);
}

// Case does not matter, and the token text comes out in capitals. T and Y give 1, F and N give 0,
// and the operators are numbered AND 0, OR 1, NOT 2, with or without their points.
TEST(Tokenizer, LogicalLiteralsAndOperators) {
  expect_tokens(".t. .y. .f. .n.", {{TC::Logical, 1, ".T."},
                                    {TC::Logical, 1, ".Y."},
                                    {TC::Logical, 0, ".F."},
                                    {TC::Logical, 0, ".N."},
                                    end});
  expect_tokens(".AND. .and. .Or. .NOT.", {{TC::LogicalOperator, 0, ".AND."},
                                           {TC::LogicalOperator, 0, ".AND."},
                                           {TC::LogicalOperator, 1, ".OR."},
                                           {TC::LogicalOperator, 2, ".NOT."},
                                           end});
  // A point that starts no such word is an ordinary character.
  expect_tokens(".X.", {{TC::Other, '.', "."}, {TC::Name, 7, "X"}, {TC::Other, '.', "."}, end});
  // The operator words of the function table keep their classes.
  expect_tokens("AND OR NOT TRUE FALSE IN", {{TC::LogicalOperator, 0, "AND"},
                                             {TC::LogicalOperator, 1, "OR"},
                                             {TC::LogicalOperator, 2, "NOT"},
                                             {TC::Logical, 1, "TRUE"},
                                             {TC::Logical, 0, "FALSE"},
                                             {TC::Relational, 6, "IN"},
                                             end});
  // A word is read whole before it is looked up, so NOTE is not NOT followed by E. It comes out as
  // a command even though the mode here is that of functions.
  expect_tokens("NOTE", {{TC::Command, 49, "NOTE"}, end});
}

// The value is the length of the text and not the number it stands for: "007" gives 3, and its
// zeros are kept for whoever converts it.
TEST(Tokenizer, Numbers) {
  expect_tokens("1.5", {{TC::Number, 3, "1.5"}, end});
  // The point after a digit belongs to the number unless it starts a word such as .AND.; so the
  // number here is "1", while "12." below keeps its point.
  expect_tokens("1.AND.x",
                {{TC::Number, 1, "1"}, {TC::LogicalOperator, 0, ".AND."}, {TC::Name, 7, "X"}, end});
  expect_tokens(".25", {{TC::Number, 3, ".25"}, end});
  expect_tokens("12. ", {{TC::Number, 3, "12."}, end});
  // A second point ends the number and starts a new one, so this is "1.2" and ".3" with no error.
  expect_tokens("1.2.3", {{TC::Number, 3, "1.2"}, {TC::Number, 2, ".3"}, end});
  // A sign is never part of the number; it comes as an operator in front.
  expect_tokens("-42", {{TC::Arithmetic, 1, "-"}, {TC::Number, 2, "42"}, end});
  expect_tokens("007", {{TC::Number, 3, "007"}, end});
}

// Two ampersands end the text as far as tokens go, while a single one is a token of its own and
// the name after it is read separately.
TEST(Tokenizer, CommentsAndMacros) {
  expect_tokens("X && comment", {{TC::Name, 7, "X"}, end});
  expect_tokens("&&", {end});
  expect_tokens("&name", {{TC::Macro, 12, "&"}, {TC::Name, 7, "NAME"}, end});
  expect_tokens("&&&X", {{TC::Name, 7, "X"}, end});  // a triple is skipped
  // Scanning goes on after the triple, so B is still found; with two ampersands it would be lost
  // in the comment.
  expect_tokens("A &&& B", {{TC::Name, 7, "A"}, {TC::Name, 7, "B"}, end});
}

// The three kinds of delimiter are equal, and the other kinds may stand inside. The text and its
// length leave the delimiters out: "it's" counts 4.
TEST(Tokenizer, StringLiterals) {
  expect_tokens("[abc]", {{TC::String, 3, "abc"}, end});
  expect_tokens("\"it's\"", {{TC::String, 4, "it's"}, end});
  expect_tokens("'say \"hi\"'", {{TC::String, 8, "say \"hi\""}, end});
  expect_tokens("''", {{TC::String, 0, ""}, end});
  expect_tokens("'a' + \"b\"", {{TC::String, 1, "a"}, {TC::Arithmetic, 0, "+"}, {TC::String, 1, "b"}, end});
  // No escapes: a backslash and && inside a literal are plain characters.
  expect_tokens("'a\\b && c'", {{TC::String, 8, "a\\b && c"}, end});
}

TEST(Tokenizer, StringKeepsHighBytes) {
  const std::string text = "'\xE4\xF6\xFC\x80\xFF'";
  expect_tokens(text, {{TC::String, 5, "\xE4\xF6\xFC\x80\xFF"}, end});
  // Outside a literal such a byte is a character of its own.
  const std::vector<Token> got = tokens_of("\xE4");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, TC::Other);
  // The byte must arrive as 228; a plain signed char would turn it into -28.
  EXPECT_EQ(got[0].value, 0xE4);
}

// A text without its closing delimiter takes in the rest of the line, keeps what it read and
// carries error 115. Nothing is left over, so the next token is the end.
TEST(Tokenizer, UnterminatedStringIsMalformed) {
  Tokenizer tokenizer;
  tokenizer.set_source("'abc");
  const Token& token = tokenizer.next_token();
  EXPECT_EQ(token.kind, TC::Malformed);
  EXPECT_EQ(token.error, 115);
  EXPECT_EQ(token.text, "abc");
  EXPECT_EQ(tokenizer.next_token().kind, TC::EndOfText);

  tokenizer.set_source("[abc");
  EXPECT_EQ(tokenizer.next_token().error, 115);
  // The apostrophe does not close a text opened with a quotation mark.
  tokenizer.set_source("\"abc'");
  EXPECT_EQ(tokenizer.next_token().error, 115);
}

// The braces are dropped and the content is passed on unchecked; even an empty pair is a date. The
// value is 10 in both cases, whatever the text.
TEST(Tokenizer, DateLiterals) {
  expect_tokens("{12/31/99}", {{TC::Date, 10, "12/31/99"}, end});
  expect_tokens("{}", {{TC::Date, 10, ""}, end});
  const std::vector<Token> got = tokens_of("{12/31");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].kind, TC::Malformed);
  EXPECT_EQ(got[0].error, 0);  // reported by the compiler, not as error 115
}

// "->", ":" and a backslash join their parts into one name token, with no blanks between. The
// backslash does so while the logical-letter switch is off, as it is here.
TEST(Tokenizer, CompoundNames) {
  expect_tokens("A->NAME", {{TC::Name, 7, "A->NAME"}, end});
  expect_tokens("cust->date", {{TC::Name, 7, "CUST->DATE"}, end});  // not the function
  expect_tokens("A:B", {{TC::Name, 7, "A:B"}, end});
  expect_tokens("A\\B", {{TC::Name, 7, "A\\B"}, end});
  // A compound name is not looked up, so "(" does not make it malformed.
  expect_tokens("A->UPPER(", {{TC::Name, 7, "A->UPPER"}, {TC::Arithmetic, 4, "("}, end});
  expect_tokens("my_var2", {{TC::Name, 7, "MY_VAR2"}, end});
}

// Without "(" a function word is an ordinary name, so a field may be called UPPER. Blanks before
// the parenthesis do not matter, and the parenthesis is still delivered as the next token.
TEST(Tokenizer, FunctionKeywordNeedsParenthesis) {
  expect_tokens("UPPER", {{TC::Name, 7, "UPPER"}, end});
  expect_tokens("UPPER(x)", {{TC::Function, 0, "UPPER"},
                             {TC::Arithmetic, 4, "("},
                             {TC::Name, 7, "X"},
                             {TC::Arithmetic, 5, ")"},
                             end});
  expect_tokens("upper  (x)", {{TC::Function, 0, "UPPER"},
                               {TC::Arithmetic, 4, "("},
                               {TC::Name, 7, "X"},
                               {TC::Arithmetic, 5, ")"},
                               end});
  // Functions may be abbreviated as well; the code is that of the function, the text stays as
  // short as it was written.
  expect_tokens("SUBS(", {{TC::Function, 4, "SUBS"}, {TC::Arithmetic, 4, "("}, end});
  expect_tokens("ASC(", {{TC::Function, 160, "ASC"}, {TC::Arithmetic, 4, "("}, end});
  expect_tokens("DATE()",
                {{TC::Function, 55, "DATE"}, {TC::Arithmetic, 4, "("}, {TC::Arithmetic, 5, ")"}, end});
}

TEST(Tokenizer, UnknownNameWithParenthesis) {
  // The run time knows no user functions: malformed, "(" left in the text.
  expect_tokens("FOO(1)", {{TC::Malformed, 254, "FOO"},
                           {TC::Arithmetic, 4, "("},
                           {TC::Number, 1, "1"},
                           {TC::Arithmetic, 5, ")"},
                           end});
  // The compiler allows them: a name, and "(" is the next token.
  expect_tokens(
      "FOO(1)",
      {{TC::Name, 7, "FOO"}, {TC::Arithmetic, 4, "("}, {TC::Number, 1, "1"}, {TC::Arithmetic, 5, ")"}, end},
      KeywordMode::Functions, true);
  // In clause mode the "(" goes with the name.
  const std::vector<Token> got = tokens_of("FOO (1)", KeywordMode::Clauses);
  // The four tokens are the name, the number, the closing parenthesis and the end. The opening one
  // shows up solely as subscript_consumed on the name, so a caller that misses the flag sees an
  // unmatched ")".
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].kind, TC::Name);
  EXPECT_TRUE(got[0].subscript_consumed);
  EXPECT_EQ(got[1].kind, TC::Number);
  EXPECT_EQ(got[2].kind, TC::Arithmetic);
  EXPECT_EQ(got[2].value, 5);
}

TEST(Tokenizer, NameWithSubscriptBracket) {
  // "[" after a name opens a subscript, not a string literal.
  const std::vector<Token> got = tokens_of("ARR[2]");
  // The opening bracket is gone here too, noted in the flag, while "]" comes as an ordinary
  // character with its own code.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].kind, TC::Name);
  EXPECT_EQ(got[0].text, "ARR");
  EXPECT_TRUE(got[0].subscript_consumed);
  EXPECT_EQ(got[1].kind, TC::Number);
  EXPECT_EQ(got[1].text, "2");
  EXPECT_EQ(got[2].kind, TC::Other);
  EXPECT_EQ(got[2].value, ']');
  EXPECT_FALSE(tokens_of("ARR")[0].subscript_consumed);
}

TEST(Tokenizer, KeywordsFollowedByABracketAreArrayNames) {
  // A function word before "[" names an array element.
  std::vector<Token> got = tokens_of("DATE[1]");
  // DATE would be a function before "(", but the bracket makes it a name, and the subscript is
  // read as a number and not as a text.
  EXPECT_EQ(got[0].kind, TC::Name);
  EXPECT_TRUE(got[0].subscript_consumed);
  EXPECT_EQ(got[1].kind, TC::Number);
  // A statement word directly before "[" where a statement starts, too; with
  // a blank between, "[" opens a text (WAIT [Press a key]).
  got = tokens_of("TOTAL[1] = 5", KeywordMode::Commands);
  EXPECT_EQ(got[0].kind, TC::Name);
  EXPECT_EQ(got[0].text, "TOTAL");
  EXPECT_TRUE(got[0].subscript_consumed);
  EXPECT_EQ(got[1].kind, TC::Number);
  got = tokens_of("WAIT [key]", KeywordMode::Commands);
  EXPECT_EQ(got[0].kind, TC::Command);
  EXPECT_EQ(got[1].kind, TC::String);
  EXPECT_EQ(got[1].text, "key");
}

// Parentheses are counted among the arithmetic operators, with the codes 4 and 5.
TEST(Tokenizer, OperatorsAndOtherCharacters) {
  expect_tokens("+ - * / ( ) \\ ^ $", {{TC::Arithmetic, 0, "+"},
                                       {TC::Arithmetic, 1, "-"},
                                       {TC::Arithmetic, 2, "*"},
                                       {TC::Arithmetic, 3, "/"},
                                       {TC::Arithmetic, 4, "("},
                                       {TC::Arithmetic, 5, ")"},
                                       {TC::Arithmetic, 6, "\\"},
                                       {TC::Arithmetic, 7, "^"},
                                       {TC::Arithmetic, 8, "$"},
                                       end});
  // "<>" and "#" are two spellings of the same operator and share the code 3. ">=" and "<=" must
  // be taken as a pair, or each would fall apart into two operators.
  expect_tokens("> < = <> # >= <=", {{TC::Relational, 0, ">"},
                                     {TC::Relational, 1, "<"},
                                     {TC::Relational, 2, "="},
                                     {TC::Relational, 3, "<>"},
                                     {TC::Relational, 3, "#"},
                                     {TC::Relational, 4, ">="},
                                     {TC::Relational, 5, "<="},
                                     end});
  expect_tokens("A<>B", {{TC::Name, 7, "A"}, {TC::Relational, 3, "<>"}, {TC::Name, 7, "B"}, end});
  expect_tokens(
      ", ; ] ~",
      {{TC::Other, ',', ","}, {TC::Other, ';', ";"}, {TC::Other, ']', "]"}, {TC::Other, '~', "~"}, end});
}

TEST(Tokenizer, CommandCharacters) {
  const std::pair<const char*, int> cases[] = {{"!", 71}, {":", 117}, {"@", 35}, {"?", 42}, {"??", 56}};
  for (const auto& [text, value] : cases) {
    Tokenizer tokenizer;
    tokenizer.set_source(text);
    // The token is checked before the next call further down, because that call may change what
    // the reference shows.
    const Token& token = tokenizer.next_token();
    EXPECT_EQ(token.kind, TC::Command) << text;
    EXPECT_EQ(token.value, value) << text;
    EXPECT_EQ(token.text, text);
    EXPECT_EQ(tokenizer.mode(), KeywordMode::Clauses) << text;
    EXPECT_EQ(tokenizer.next_token().kind, TC::EndOfText) << text;
  }
  // After "@" the clause table applies.
  expect_tokens("@ 1,2 SAY 'x'", {{TC::Command, 35, "@"},
                                  {TC::Number, 1, "1"},
                                  {TC::Other, ',', ","},
                                  {TC::Number, 1, "2"},
                                  {TC::Clause, 20, "SAY"},
                                  {TC::String, 1, "x"},
                                  end});
}

// A carriage return, a line feed, "|" and a zero byte each end the text, so B is never reached.
// The text with the zero byte needs its length given, or the string would stop after A.
TEST(Tokenizer, EndsOfText) {
  for (const std::string& text :
       {std::string("A\rB"), std::string("A\nB"), std::string("A|B"), std::string("A\0B", 3)}) {
    const std::vector<Token> got = tokens_of(text);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "A");
    EXPECT_EQ(got[1].kind, TC::EndOfText);
  }
  expect_tokens("", {end});
  expect_tokens(" \t ", {end});
  const std::vector<Token> got = tokens_of("A\x1A");
  ASSERT_EQ(got.size(), 2u);
  // The byte 0x1A ends the text as well, but with a class and value of its own, so that the end of
  // a file can be told from the end of a line.
  EXPECT_EQ(got[1].kind, TC::EndOfFile);
  EXPECT_EQ(got[1].value, 253);
}

// Asking again after the end must not run on into the comment; the same end token comes each time.
TEST(Tokenizer, EndOfTextRepeats) {
  Tokenizer tokenizer;
  tokenizer.set_source("X && rest");
  tokenizer.next_token();
  EXPECT_EQ(tokenizer.next_token().kind, TC::EndOfText);
  EXPECT_EQ(tokenizer.next_token().kind, TC::EndOfText);
}

// With the switch on, a single Y or N in either case is a logical value. The switch is set before
// the text and still holds afterwards, so set_source does not reset it.
TEST(Tokenizer, LogicalLetterSwitch) {
  Tokenizer tokenizer;
  tokenizer.set_logical_letters(true);
  tokenizer.set_source("Y n YES A\\B");
  EXPECT_EQ(tokenizer.next_token().kind, TC::Logical);
  EXPECT_EQ(tokenizer.current().value, 1);
  EXPECT_EQ(tokenizer.next_token().kind, TC::Logical);
  EXPECT_EQ(tokenizer.current().value, 0);
  EXPECT_EQ(tokenizer.next_token().kind, TC::Name);  // only the single letters
  EXPECT_EQ(tokenizer.current().text, "YES");
  // "\" is no part of a name with the switch on.
  EXPECT_EQ(tokenizer.next_token().text, "A");
  EXPECT_EQ(tokenizer.next_token().kind, TC::Arithmetic);
  EXPECT_EQ(tokenizer.current().value, 6);
  EXPECT_EQ(tokenizer.next_token().text, "B");

  tokenizer.set_logical_letters(false);
  tokenizer.set_source("Y");
  EXPECT_EQ(tokenizer.next_token().kind, TC::Name);
}

TEST(Tokenizer, PushBackReturnsSameTokenWithoutRescanning) {
  Tokenizer tokenizer;
  tokenizer.set_source("ABC + 12");
  EXPECT_EQ(tokenizer.next_token().text, "ABC");
  EXPECT_EQ(tokenizer.peek_position(), 3u);
  EXPECT_EQ(tokenizer.next_token().kind, TC::Arithmetic);
  // The plus sign is at offset 4, so scanning has moved on to 5. Pushing back leaves that position
  // alone: the stored token is simply handed out once more.
  const std::size_t after_plus = tokenizer.peek_position();
  EXPECT_EQ(after_plus, 5u);
  tokenizer.push_back();
  EXPECT_EQ(tokenizer.peek_position(), after_plus);
  const Token& again = tokenizer.next_token();
  EXPECT_EQ(again.kind, TC::Arithmetic);
  EXPECT_EQ(again.start, 4u);
  // After the repeated token the scan goes on from offset 5, neither reading the plus sign again
  // nor skipping anything.
  EXPECT_EQ(tokenizer.next_token().text, "12");
  EXPECT_EQ(tokenizer.next_token().kind, TC::EndOfText);

  // set_source clears a pending push-back.
  tokenizer.push_back();
  // Otherwise the end token pushed back just above would come out first, and Z would look like an
  // empty text.
  tokenizer.set_source("Z");
  EXPECT_EQ(tokenizer.next_token().text, "Z");
}

TEST(Tokenizer, TokenStartOffsets) {
  const std::vector<Token> got = tokens_of("  X + 'ab' >= 12");
  ASSERT_EQ(got.size(), 6u);
  // A string starts at its opening delimiter, here 6, and not at its first character. The last
  // entry is the end token, whose offset 16 is the length of the text.
  const std::size_t starts[] = {2, 4, 6, 11, 14, 16};
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].start, starts[i]) << i;
}

// The result tells which table held the word: 1 for commands, 2 for clauses, 3 for functions, -1
// for none. A hit is also stored as the current token. UPPER is found without a parenthesis, which
// next_token would ask for.
TEST(Tokenizer, LookupAny) {
  Tokenizer tokenizer;
  tokenizer.set_mode(KeywordMode::Functions);
  EXPECT_EQ(tokenizer.lookup_any("SET"), 1);
  EXPECT_EQ(tokenizer.current().kind, TC::Command);
  EXPECT_EQ(tokenizer.current().value, 50);
  EXPECT_EQ(tokenizer.lookup_any("ALIAS"), 2);
  EXPECT_EQ(tokenizer.current().kind, TC::Clause);
  EXPECT_EQ(tokenizer.current().value, 130);
  EXPECT_EQ(tokenizer.lookup_any("DATE"), 2);  // the clause table comes before functions
  EXPECT_EQ(tokenizer.lookup_any("UPPER"), 3);
  EXPECT_EQ(tokenizer.current().kind, TC::Function);
  EXPECT_EQ(tokenizer.current().value, 0);
  EXPECT_EQ(tokenizer.lookup_any("XYZZY"), -1);
  // In contrast to next_token and lookup_keyword, a command found this way leaves the mode as it
  // was.
  EXPECT_EQ(tokenizer.mode(), KeywordMode::Functions);
}

// Just the table of the current mode is searched: ALIAS is unknown among the commands, and the
// miss changes nothing. The hit on REPL switches to clause mode, and so the same ALIAS is then
// found.
TEST(Tokenizer, LookupKeywordInCurrentMode) {
  Tokenizer tokenizer;
  tokenizer.set_mode(KeywordMode::Commands);
  EXPECT_FALSE(tokenizer.lookup_keyword("ALIAS"));
  EXPECT_EQ(tokenizer.mode(), KeywordMode::Commands);
  EXPECT_TRUE(tokenizer.lookup_keyword("REPL"));
  EXPECT_EQ(tokenizer.current().value, 11);
  EXPECT_EQ(tokenizer.mode(), KeywordMode::Clauses);
  EXPECT_TRUE(tokenizer.lookup_keyword("ALIAS"));
  EXPECT_EQ(tokenizer.mode(), KeywordMode::Clauses);
}

}  // namespace
}  // namespace kor::expr
