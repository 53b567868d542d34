// Records run through their decoded form: the same values, and corrupt code
// still raises error 44 at the item where it stands, after the items before
// it have run, however often the record runs.
#include <cstring>
#include <memory>
#include <vector>

#include "interp/instructions.h"
#include "interp_test_support.h"

namespace kor::interp {
namespace {

constexpr uint16_t kBadSymbol = 77;

class DecodedRecordsTest : public kor::testing::InterpTest {
 protected:
  // Symbol 0 is X: X = 5, X = X + 1, X = X - 3, the record given, the end
  // of the program.
  void load(const std::vector<uint16_t>& corrupt) {
    auto img = std::make_unique<ProgramImage>();
    const char pool[] = "X\0";
    img->pool.assign(pool, pool + sizeof pool);
    img->symbols.resize(2);
    img->symbols[0].name = img->pool.data();
    img->symbols[0].flags = 0x80;  // an unqualified name
    // clang-format off
    std::vector<uint16_t> code = {
        7,  item::kRef, 0, item::kInteger, 5, op::kAssign, kEndItem,
        10, item::kRef, 0, item::kSymbol, 0, item::kInteger, 1, item::kAdd, op::kAssign, kEndItem,
        10, item::kRef, 0, item::kSymbol, 0, item::kInteger, 3, item::kSubtract, op::kAssign, kEndItem,
    };
    // clang-format on
    corrupt_at_ = static_cast<int>(code.size());
    code.insert(code.end(), corrupt.begin(), corrupt.end());
    code.push_back(2);
    code.push_back(kEndProgram);
    img->code_size = static_cast<uint32_t>(code.size() * 2);
    code.resize(code.size() + kCodePadding, 0);
    img->code = code;
    g_program = std::move(img);
    refresh_program_view();
  }
  void run_from_start() {
    g_interp.single_record = false;
    g_interp.next_statement = g_program->code_base();
    g_interp.limit = g_program->code_end();
    run_statements();
  }
  double x() {
    VariableRecord* r = g_memory.find("X");
    if (!r) return -1;
    return r->kind == kInteger ? r->v.i : r->v.num;
  }
  int corrupt_at_ = 0;
};

TEST_F(DecodedRecordsTest, CountersRunAgainWithTheSameResult) {
  load({2, kEndItem});
  for (int round = 0; round < 3; ++round) {
    run_from_start();
    EXPECT_EQ(x(), 3) << round;
  }
}

TEST_F(DecodedRecordsTest, CorruptItemsRaiseErrorFortyFourWhereTheyStand) {
  const std::vector<std::vector<uint16_t>> records = {
      {6, item::kInteger, 9, item::kSymbol, kBadSymbol, kEndItem},  // symbol outside the table
      {5, item::kInteger, 9, 250, kEndItem},                        // a code with no meaning
      {4, item::kInteger, 9, item::kInteger},                       // no end item
      {6, item::kInteger, 9, item::kPoolDouble, 4000, kEndItem},    // outside the constant pool
  };
  for (size_t k = 0; k < records.size(); ++k) {
    load(records[k]);
    for (int round = 0; round < 2; ++round) {
      expect_error(kCorruptCode, [&] { run_from_start(); });
      EXPECT_EQ(x(), 3) << k;
      EXPECT_EQ(g_interp.current_statement, g_program->code_base() + corrupt_at_) << k;
    }
  }
}

}  // namespace
}  // namespace kor::interp
