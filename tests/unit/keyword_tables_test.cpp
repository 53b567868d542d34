/*
 * Checks the keyword tables for commands, clauses and functions, and the lookup that finds a row
 * by full word or abbreviation. The first tests fix the shape of the tables: row counts, strict
 * order, spelling, and the class and id packed into each function row's value. Later tests send
 * words through lookup_keyword and compare the row's word as well as its value, since an
 * abbreviation can land on another keyword. The last test compares the lookup with a plain linear
 * search over prefixes taken from the tables themselves.
 */
#include "expr/keyword_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kor::expr {
namespace {

struct NamedTable {
  KeywordMode mode;
  std::span<const KeywordRow> rows;
  std::size_t expected_rows;
};

// The spans only view the rows, so data() is still the address of the table's own storage;
// RowCounts depends on that.
std::vector<NamedTable> all_tables() {
  return {{KeywordMode::Commands, command_table(), 121},
          {KeywordMode::Clauses, clause_table(), 247},
          {KeywordMode::Functions, function_table(), 301}};
}

TEST(KeywordTables, RowCounts) {
  EXPECT_EQ(command_table().size(), 121u);
  EXPECT_EQ(clause_table().size(), 247u);
  EXPECT_EQ(function_table().size(), 301u);
  for (const NamedTable& table : all_tables()) {
    // Comparing addresses shows that the mode selects the very same table, not another one with
    // equal contents.
    EXPECT_EQ(keyword_table(table.mode).data(), table.rows.data());
  }
}

// Comparing neighbours is enough, because the order is transitive. Equal words fail too, so a
// keyword can't appear twice in one table. The order also decides which row an abbreviation finds.
TEST(KeywordTables, SortedStrictlyInByteOrder) {
  for (const NamedTable& table : all_tables()) {
    for (std::size_t i = 1; i < table.rows.size(); ++i) {
      // strcmp compares as unsigned bytes.
      EXPECT_LT(std::strcmp(table.rows[i - 1].word, table.rows[i].word), 0)
          << table.rows[i - 1].word << " before " << table.rows[i].word;
    }
  }
}

TEST(KeywordTables, KeywordsAreUpperCaseWords) {
  for (const NamedTable& table : all_tables()) {
    for (const KeywordRow& row : table.rows) {
      // The ASSERT forms end the test here, before strlen or the loop below could read through a
      // null pointer.
      ASSERT_NE(row.word, nullptr);
      ASSERT_GT(std::strlen(row.word), 0u);
      for (const char* p = row.word; *p; ++p) {
        EXPECT_TRUE((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) << row.word;
      }
    }
  }
}

// Each map entry gives the expected class first and the id second, so IN must unpack to class 4,
// id 6.
TEST(KeywordTables, FunctionTableClasses) {
  // The seven operator words with their own classes; every other row is a
  // built-in function name.
  const std::map<std::string, std::pair<int, int>> operators = {
      {"AND", {5, 0}},   {"OR", {5, 1}}, {"NOT", {5, 2}},   {"TRUE", {2, 1}},
      {"FALSE", {2, 0}}, {"IN", {4, 6}}, {"NOTE", {9, 49}},
  };
  int function_names = 0;
  for (const KeywordRow& row : function_table()) {
    const auto it = operators.find(row.word);
    if (it != operators.end()) {
      EXPECT_EQ(function_row_class(row.value), it->second.first) << row.word;
      EXPECT_EQ(function_row_id(row.value), it->second.second) << row.word;
    } else {
      EXPECT_EQ(function_row_class(row.value), function_token_class) << row.word;
      EXPECT_LT(function_row_id(row.value), 298) << row.word;
      ++function_names;
    }
  }
  // 301 rows less the seven operator words. As words are distinct, this total also proves that
  // none of the seven is missing.
  EXPECT_EQ(function_names, 294);
}

// Works in both directions: a named id that loses its last keyword fails, and so does a nameless
// id that gains one. With 19 nameless ids, 298 - 19 = 279 ids have names.
TEST(KeywordTables, EveryNamedFunctionIdIsPresent) {
  // Ids that no keyword maps to: the nameless database ids and the unused
  // slots of the no-operation trap.
  const std::set<int> nameless = {23,  84,  162, 206, 207, 208, 209, 210, 211, 216,
                                  217, 221, 233, 235, 236, 241, 244, 247, 250};
  std::set<int> present;
  for (const KeywordRow& row : function_table()) {
    // Operator rows must stay out, since their ids overlap the function ids: OR has id 1, which is
    // also RTRIM.
    if (function_row_class(row.value) == function_token_class) present.insert(function_row_id(row.value));
  }
  for (int id = 0; id < 298; ++id) {
    EXPECT_EQ(present.count(id), nameless.count(id) ? 0u : 1u) << "id " << id;
  }
}

// Gives -1 unless the word is a full keyword. Without the strcmp, SUBS would find SUBSTR and pass
// as id 4.
int function_id_of(const char* word) {
  const KeywordRow* row = lookup_keyword(KeywordMode::Functions, word);
  if (row == nullptr || std::strcmp(row->word, word) != 0) return -1;
  return function_row_id(row->value);
}

// The fifteen pairs that share an id here account for the whole difference between 294 function
// names and 279 named ids.
TEST(KeywordTables, FunctionNamesAndAliases) {
  const std::pair<const char*, int> cases[] = {
      {"UPPER", 0},       {"RTRIM", 1},       {"TRIM", 1},
      {"SUBSTR", 4},      {"CTOA", 90},       {"RANK", 90},
      {"ASC", 160},       {"DUPCHAR", 50},    {"REPLICATE", 50},
      {"ARCSIN", 128},    {"ASIN", 128},      {"ACOS", 129},
      {"ARCCOS", 129},    {"ARCTAN", 130},    {"ATAN", 130},
      {"TOINT", 242},     {"WORD", 242},      {"DTOK", 10},
      {"DTOS", 10},       {"LASTREC", 105},   {"RECCOUNT", 105},
      {"RECLEN", 106},    {"RECSIZE", 106},   {"DBF", 39},
      {"FILENAME", 39},   {"LOCK", 77},       {"RLOCK", 77},
      {"ERRCODE", 83},    {"ERROR", 83},      {"MEM", 43},
      {"MEMORY", 43},     {"CURDIR", 167},    {"CURRENTDIR", 167},
      {"SELFILE", 157},   {"SELECTED", 98},   {"RECNO", 85},
      {"IIF", 15},        {"LOG10", 118},     {"POINTINRECTANGLE", 260},
      {"STORETEXT", 297}, {"DLLSTRING", 281}, {"GETSTRUCT", 193},
      {"PUTSTRUCT", 194},
  };
  for (const auto& [word, id] : cases) EXPECT_EQ(function_id_of(word), id) << word;
}

// Values are not unique within a table: CLOSE and DROP share 5, FOR and WHEN share 2.
TEST(KeywordTables, CommandAndClauseValues) {
  const std::pair<const char*, int> commands[] = {
      {"CREATE", 0},  {"DISPLAY", 1},   {"USE", 4},       {"CLOSE", 5},  {"DROP", 5},
      {"DELETE", 14}, {"GO", 15},       {"GOTO", 15},     {"SET", 50},   {"NOTE", 49},
      {"BREAK", 113}, {"SUSPEND", 113}, {"ENDSCAN", 122}, {"HIDE", 124}, {"ZAP", 59},
  };
  for (const auto& [word, value] : commands) {
    const KeywordRow* row = lookup_keyword(KeywordMode::Commands, word);
    ASSERT_NE(row, nullptr) << word;
    EXPECT_STREQ(row->word, word);
    EXPECT_EQ(row->value, value) << word;
  }
  const std::pair<const char*, int> clauses[] = {
      {"A", 26},    {"ALL", 0},   {"ALIAS", 130}, {"CHECK", 198}, {"CHECKBOX", 198},
      {"F1", 179},  {"F10", 188}, {"FOR", 2},     {"WHEN", 2},    {"RIGHT", 168},
      {"WKS", 165}, {"TO", 7},    {"PRG", 153},   {"SIZE", 153},  {"RADIOBUTTON", 200},
  };
  for (const auto& [word, value] : clauses) {
    const KeywordRow* row = lookup_keyword(KeywordMode::Clauses, word);
    ASSERT_NE(row, nullptr) << word;
    // The value alone would not be enough: if CHECK were missing, the lookup could fall through to
    // CHECKBOX, which has the same value 198.
    EXPECT_STREQ(row->word, word);
    EXPECT_EQ(row->value, value) << word;
  }
}

struct LookupCase {
  KeywordMode mode;
  const char* word;
  const char* expected;  // keyword of the row found, nullptr for none
};

// SEE finds nothing although SEEK begins with it, because three letters must match exactly.
// DELIMITE fits two rows and takes the earlier; DELIMITER differs from DELIMITED in its ninth
// letter, so only the later row is left.
TEST(KeywordLookup, AbbreviationRules) {
  const LookupCase cases[] = {
      {KeywordMode::Commands, "DELE", "DELETE"},
      {KeywordMode::Commands, "DEL", nullptr},  // three letters abbreviate nothing
      {KeywordMode::Commands, "SE", nullptr},
      {KeywordMode::Commands, "SET", "SET"},
      {KeywordMode::Commands, "SEEK", "SEEK"},
      {KeywordMode::Commands, "SEE", nullptr},
      {KeywordMode::Commands, "DO", "DO"},
      {KeywordMode::Commands, "CONT", "CONTINUE"},
      {KeywordMode::Commands, "DELETEX", nullptr},  // longer than the keyword
      {KeywordMode::Commands, "ENDD", "ENDDO"},
      {KeywordMode::Clauses, "DELI", "DELIMITED"},  // DELIMITED before DELIMITERS
      {KeywordMode::Clauses, "DELIMITE", "DELIMITED"},
      {KeywordMode::Clauses, "DELIMITER", "DELIMITERS"},
      {KeywordMode::Clauses, "CHEC", "CHECK"},
      {KeywordMode::Clauses, "F1", "F1"},
      {KeywordMode::Clauses, "F", "F"},
      {KeywordMode::Functions, "GETS", "GETSCROLL"},  // first of four GETS... rows
      {KeywordMode::Functions, "READ", "READEXIT"},
      {KeywordMode::Functions, "TEXT", "TEXTHEIGHT"},
      {KeywordMode::Functions, "PUTS", "PUTSTRUCT"},
      {KeywordMode::Functions, "LOG", "LOG"},
      {KeywordMode::Functions, "LOG1", "LOG10"},
      {KeywordMode::Functions, "SUBS", "SUBSTR"},
      {KeywordMode::Functions, "AT", "AT"},
      {KeywordMode::Functions, "UPP", nullptr},
      {KeywordMode::Functions, "ZZZZ", nullptr},
      {KeywordMode::Functions, "AAAA", nullptr},
      {KeywordMode::Functions, "", nullptr},
  };
  for (const LookupCase& c : cases) {
    const KeywordRow* row = lookup_keyword(c.mode, c.word);
    if (c.expected == nullptr) {
      EXPECT_EQ(row, nullptr) << c.word << " found " << (row ? row->word : "");
    } else {
      ASSERT_NE(row, nullptr) << c.word;
      EXPECT_STREQ(row->word, c.expected) << c.word;
    }
  }
}

// A linear model of the lookup: an exact match, else for words longer than
// three characters the first row in table order that begins with the word.
const KeywordRow* linear_lookup(std::span<const KeywordRow> rows, const std::string& word) {
  for (const KeywordRow& row : rows) {
    if (word == row.word) return &row;
  }
  // In a sorted table a keyword comes before the longer words that begin with it, so the exact
  // pass matters for short words: DO and AT are found there and would be refused here. The empty
  // word ends here too.
  if (word.size() <= 3) return nullptr;
  for (const KeywordRow& row : rows) {
    // The comparison covers the whole probe, so a row shorter than the word fails at its
    // terminating NUL: DELETEX does not match DELETE.
    if (std::strncmp(row.word, word.c_str(), word.size()) == 0) return &row;
  }
  return nullptr;
}

// Both sides return pointers into the same table, so agreement means the same row, or null from
// both.
TEST(KeywordLookup, AgreesWithLinearModelOnEveryPrefix) {
  for (const NamedTable& table : all_tables()) {
    for (const KeywordRow& row : table.rows) {
      const std::string word = row.word;
      // The extra round past the full length tries a word one letter too long: SET gives S, SE,
      // SET and SETX.
      for (std::size_t n = 1; n <= word.size() + 1; ++n) {
        const std::string probe = n <= word.size() ? word.substr(0, n) : word + "X";
        EXPECT_EQ(lookup_keyword(table.mode, probe), linear_lookup(table.rows, probe)) << probe;
      }
    }
  }
}

}  // namespace
}  // namespace kor::expr
