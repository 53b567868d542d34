// The interpreter reaches table fields and area names only through the
// lookup the work areas install.
#include "interp/table_lookup.h"

#include <cstring>

#include "db/work_areas.h"
#include "interp_test_support.h"

using namespace kor::interp;

namespace {

// A stand-in for the database: one table open in slot 1 (area B) with the
// field AMOUNT; the memory variables are slot 12 as always.
VariableRecord g_amount;
int g_closed = 0;

int fake_area(const char* name) {
  return std::strcmp(name, "B") == 0 ? 1 : -1;
}
VariableRecord* fake_field(int slot, const char* name) {
  return slot == 1 && std::strcmp(name, "AMOUNT") == 0 ? &g_amount : nullptr;
}
void fake_close() {
  ++g_closed;
}
constexpr TableLookup kFake{fake_area, fake_field, fake_close};

class TableLookupTest : public kor::testing::InterpTest {
 protected:
  void TearDown() override {
    kor::db::install_table_lookup();
    InterpTest::TearDown();
  }
};

TEST_F(TableLookupTest, WorkAreasNameTheirSlots) {
  struct Case {
    const char* name;
    int slot;
  } cases[] = {{"A", 0},   {"M", 12},  {"Z", 25}, {"1", 0},   {"25", 24}, {"09", 8},
               {"26", -1}, {"27", -1}, {"0", -1}, {"AB", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(area_of_name(c.name), c.slot) << c.name;
}

TEST_F(TableLookupTest, WithoutTheLookupNoAreaHasANameOrAField) {
  set_table_lookup(nullptr);
  EXPECT_EQ(area_of_name("A"), -1);
  EXPECT_EQ(find_field(0, "X"), nullptr);
  close_all_tables();  // nothing to close, and no crash
}

TEST_F(TableLookupTest, NamesResolveThroughTheInstalledLookup) {
  VariableRecord* memvar = create_memory_variable(nullptr, -1, "AMOUNT");
  set_table_lookup(&kFake);
  // Unqualified: the field of the selected area wins over the memory variable.
  g_clauses.target_area = 1;
  EXPECT_EQ(resolve_name("AMOUNT"), &g_amount);
  // Another area selected: its table has no such field.
  g_clauses.target_area = 0;
  EXPECT_EQ(resolve_name("AMOUNT"), memvar);
  // Qualified with the area letter.
  EXPECT_EQ(resolve_name("B->AMOUNT"), &g_amount);
  EXPECT_EQ(resolve_name("A->AMOUNT"), nullptr);
  EXPECT_EQ(resolve_name("M->AMOUNT"), memvar);
}

TEST_F(TableLookupTest, ClearAllClosesTheTablesOfTheLookup) {
  set_table_lookup(&kFake);
  g_closed = 0;
  g_clauses.flag_word = 0;
  g_statement_table[164 - kFirstOpcode]();
  EXPECT_EQ(g_closed, 1);
}

}  // namespace
