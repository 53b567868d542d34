/*
 * Checks that the signature table, the function keywords and the list of id names agree with one
 * another. A keyword's value gives an id through function_row_id, that id picks a row in
 * function_signatures(), and the row's own id field tells which function the call compiles to. The
 * first tests walk the table by row and compare chosen rows with written-out values. The later
 * ones start from keywords, from function_name or from the KOR_FUNCTION_IDS list and follow the
 * links back, so an entry changed in one place must be changed in the others too.
 */
#include "expr/function_signatures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "expr/keyword_tables.h"

namespace kor::expr {
namespace {

TEST(FunctionSignatures, OneRowPerIdInIdOrder) {
  const auto rows = function_signatures();
  ASSERT_EQ(rows.size(), 298u);
  for (int i = 0; i < 298; ++i) {
    // Row 160 breaks the rule that a row holds its own index: it carries id 90. The lookup still
    // goes by index, so function_signature(160) is row 160 and not row 90.
    EXPECT_EQ(rows[i].id, i == 160 ? 90 : i) << "row " << i;
    EXPECT_EQ(function_signature(i), &rows[i]);
  }
  EXPECT_EQ(function_signature(-1), nullptr);
  EXPECT_EQ(function_signature(298), nullptr);
}

struct SignatureCase {
  int row;
  int id;
  int required;
  int optional;
  int16_t result;
};

TEST(FunctionSignatures, CatalogueRows) {
  using namespace kor::expr::expr_type;
  const SignatureCase cases[] = {
      {4, 4, 2, 1, character},       // SUBSTR
      {86, 86, 1, 0, numeric},       // LEN
      {15, 15, 3, 0, any},           // IIF
      {281, 281, 2, 20, character},  // DLLSTRING
      {284, 284, 2, 20, numeric},    // DLLLONG
      {160, 90, 1, 0, numeric},      // ASC compiles to CTOA
      {90, 90, 1, 0, numeric},       // CTOA
      {0, 0, 1, 0, character},       // UPPER
      {3, 3, 1, 2, character},       // STR
      {55, 55, 0, 0, date},          // DATE
      {56, 56, 1, 0, date},          // CTOD
      {64, 64, 1, 0, logical},       // EMPTY
      {69, 69, 0, 10, logical},      // RELOCK
      {84, 84, 0, 1, numeric},       // record number without a name
      {23, 23, 0, 0, character},     // no name, same body as SELECTED
      {162, 162, 0, 0, logical},     // no name
      {189, 189, 1, 6, character},   // SINT86
      {193, 193, 3, 0, any},         // GETSTRUCT
      {214, 214, 6, 2, logical},     // RRECTANGLE
      {222, 222, 1, 5, character},   // MEMOEDIT
      {238, 238, 2, 3, character},   // STRTRAN
      {245, 245, 1, 0, numeric},     // TODATE (the body pushes a Date)
      {252, 252, 4, 0, date},        // MAKERECTANGLE
      {267, 267, 6, 0, logical},     // FILEEDIT
      {210, 210, 0, 0, character},   // unnamed no-operation slots
      {244, 244, 1, 0, date},       {250, 250, 2, 0, logical}, {297, 297, 1, 0, logical},  // STORETEXT
  };
  for (const SignatureCase& c : cases) {
    const FunctionSignature* row = function_signature(c.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, c.id) << "row " << c.row;
    EXPECT_EQ(row->required, c.required) << "row " << c.row;
    EXPECT_EQ(row->optional, c.optional) << "row " << c.row;
    EXPECT_EQ(row->result_type, c.result) << "row " << c.row;
  }
}

TEST(FunctionSignatures, ResultTypesAreKnown) {
  for (const FunctionSignature& row : function_signatures()) {
    const int16_t t = row.result_type;
    // Raw numbers stand here instead of the expr_type names, so a row whose type constant takes a
    // value outside these five fails.
    EXPECT_TRUE(t == 0 || t == 1 || t == 2 || t == 10 || t == -1) << "id " << row.id;
  }
}

TEST(FunctionSignatures, EveryFunctionKeywordHasARow) {
  int checked = 0;
  for (const KeywordRow& keyword : function_table()) {
    if (function_row_class(keyword.value) != function_token_class) continue;
    const int id = function_row_id(keyword.value);
    // For ASC the id is 160, row 160 carries 90, and row 90 carries 90 again: one step from the
    // keyword's row always has to end at a row that names itself.
    const FunctionSignature* row = function_signature(id);
    ASSERT_NE(row, nullptr) << keyword.word;
    // The row the call compiles to has its own id in its first field.
    EXPECT_EQ(function_signature(row->id)->id, row->id) << keyword.word;
    ++checked;
  }
  // Without a fixed count the test would still pass if the class filter above skipped all rows.
  EXPECT_EQ(checked, 294);
}

TEST(FunctionSignatures, AscAndCtoaCompileAlike) {
  const KeywordRow* asc = lookup_keyword(KeywordMode::Functions, "ASC");
  const KeywordRow* ctoa = lookup_keyword(KeywordMode::Functions, "CTOA");
  ASSERT_NE(asc, nullptr);
  ASSERT_NE(ctoa, nullptr);
  const FunctionSignature* a = function_signature(function_row_id(asc->value));
  const FunctionSignature* c = function_signature(function_row_id(ctoa->value));
  // Rows 160 and 90 store their fields separately, so equal ids alone would not show that argument
  // counts and result types match.
  EXPECT_EQ(a->id, c->id);
  EXPECT_EQ(a->required, c->required);
  EXPECT_EQ(a->optional, c->optional);
  EXPECT_EQ(a->result_type, c->result_type);
}

TEST(FunctionNames, PrimaryNames) {
  const std::pair<int, const char*> cases[] = {
      {0, "UPPER"},  {1, "RTRIM"},     {90, "CTOA"},       {160, "ASC"}, {128, "ARCSIN"}, {83, "ERRCODE"},
      {43, "MEM"},   {105, "LASTREC"}, {297, "STORETEXT"}, {84, "#84"},  {23, "#23"},     {162, "#162"},
      {206, "#206"}, {250, "#250"},    {-1, "#?"},         {298, "#?"},
  };
  // An id in range without a name gives '#' and its number, an id outside the table gives "#?", so
  // callers get printable text in both cases.
  for (const auto& [id, name] : cases) EXPECT_STREQ(function_name(id), name) << id;
}

TEST(FunctionNames, NamesLeadBackToTheirIds) {
  for (int id = 0; id < function_id_count; ++id) {
    const char* name = function_name(id);
    if (name[0] == '#') continue;
    const KeywordRow* row = lookup_keyword(KeywordMode::Functions, name);
    ASSERT_NE(row, nullptr) << name;
    // Comparing the spelling makes sure the lookup hit the entry of this very word, not another
    // one that it also accepts.
    EXPECT_STREQ(row->word, name);
    EXPECT_EQ(function_row_id(row->value), id) << name;
  }
}

// The function id names are the function keywords themselves: every named
// id is the id its keyword compiles from, and every keyword has its name.
TEST(FunctionIds, NamesAreTheKeywords) {
  struct Named {
    const char* name;
    int id;
  };
// Turns a list entry into an initialiser with its trailing comma: (Asc, 160) becomes {"Asc", 160},
// which is later raised to "ASC" for the lookup.
#define KOR_NAMED_ID(name, id) {#name, id},
  const Named ids[] = {KOR_FUNCTION_IDS(KOR_NAMED_ID)};
#undef KOR_NAMED_ID
  int named = 0;
  for (const Named& n : ids) {
    std::string word(n.name);
    // rfind from position 0 is a prefix test. A slot such as Unnamed84 must carry its own number
    // and have a function_name that starts with '#'; it has no keyword to look up.
    if (word.rfind("Unnamed", 0) == 0) {
      EXPECT_EQ(word, "Unnamed" + std::to_string(n.id));
      EXPECT_EQ(function_name(n.id)[0], '#') << word;
      continue;
    }
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const KeywordRow* row = lookup_keyword(KeywordMode::Functions, word);
    ASSERT_NE(row, nullptr) << word;
    EXPECT_STREQ(row->word, word.c_str());
    EXPECT_EQ(function_row_id(row->value), n.id) << word;
    ++named;
  }
  EXPECT_EQ(named, 294);
  EXPECT_EQ(kor::expr::fn::kAsc, 160);
  EXPECT_EQ(kor::expr::fn::kCtoa, 90);
  EXPECT_EQ(kor::expr::fn::kStoretext, 297);
}

}  // namespace
}  // namespace kor::expr
