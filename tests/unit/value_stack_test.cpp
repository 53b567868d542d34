#include <cstring>
#include <string>

#include "interp_test_support.h"

using namespace kor::interp;

namespace {

class ValueStackTest : public kor::testing::InterpTest {};

TEST_F(ValueStackTest, PopNumberAcceptsNumbersAndNumericText) {
  push_string("12.5");
  EXPECT_DOUBLE_EQ(pop_number(), 12.5);
  EXPECT_EQ(g_ops.last_number_kind, kNumeric);
  push_integer(-7);
  pop_number();
  EXPECT_EQ(g_ops.last_number_kind, kInteger);
  EXPECT_EQ(g_ops.right_int, -7);
  push_string("12a");
  expect_error(3, [] { pop_number(); });
  push_string("T");  // a logical text, not a number
  expect_error(3, [] { pop_number(); });
  push_logical(true);
  expect_error(3, [] { pop_number(); });
}

TEST_F(ValueStackTest, PopIntegerTruncatesAndChecksTheRange) {
  struct Case {
    double in;
    int out;
  } cases[] = {{32767.9, 32767}, {-32768.0, -32768}, {-1.9, -1}, {0.5, 0}};
  for (const Case& c : cases) {
    push_number(c.in);
    EXPECT_EQ(pop_integer(), c.out) << c.in;
  }
  push_number(40000.0);
  expect_error(179, [] { pop_integer(); });
  push_number(32768.0);
  expect_error(179, [] { pop_integer(); });
}

TEST_F(ValueStackTest, PopTwoNumbersWidensAMixedPair) {
  push_integer(3);   // left
  push_number(0.5);  // right
  pop_two_numbers();
  EXPECT_EQ(g_ops.last_number_kind, kNumeric);
  EXPECT_DOUBLE_EQ(g_ops.left_double, 3.0);
  EXPECT_DOUBLE_EQ(g_ops.right_double, 0.5);
  push_integer(4);
  push_integer(9);
  pop_two_integers();
  EXPECT_EQ(g_ops.left_int, 4);
  EXPECT_EQ(g_ops.right_int, 9);
}

TEST_F(ValueStackTest, PopDoubleOnAnEmptyStackIsZero) {
  EXPECT_EQ(stack_depth(), 0);
  EXPECT_EQ(pop_double(), 0.0);
  EXPECT_EQ(stack_depth(), 0);
}

TEST_F(ValueStackTest, TypedPopsRaiseTheirErrors) {
  push_integer(1);
  expect_error(4, [] { pop_date(); });
  push_integer(1);
  expect_error(111, [] { pop_string(); });
  push_string(nullptr);
  expect_error(75, [] { pop_string(); });
  push_integer(1);
  expect_error(5, [] { pop_logical(); });
  expect_error(44, [] { pop_raw(); });  // empty stack
}

TEST_F(ValueStackTest, NinthStringTemporaryIsTheFirstAgain) {
  char* first = new_string_temp();
  for (int k = 0; k < 7; ++k) EXPECT_NE(new_string_temp(), first);
  EXPECT_EQ(new_string_temp(), first);
}

TEST_F(ValueStackTest, TemporariesHeldByTheStackAreNotHandedOut) {
  // Ten texts waiting on the stack, each in its own temporary, then many
  // more temporaries taken: none of the ten is overwritten.
  for (int k = 0; k < 10; ++k) {
    char* t = new_string_temp();
    t[0] = static_cast<char>('A' + k);
    t[1] = '\0';
    push_string(t);
  }
  for (int k = 0; k < 100; ++k) {
    char* t = new_string_temp();
    for (int i = 0; i < 10; ++i) EXPECT_NE(t, g_stack.slots[i].str);
    std::strcpy(t, "zz");
  }
  for (int k = 0; k < 10; ++k) EXPECT_EQ(std::string(g_stack.slots[k].str), std::string(1, 'A' + k));
  // Once they are popped, the rotation takes them again.
  reset_stack();
  for (int i = 0; i < 64; ++i) g_stack.slots[i] = Value{};
  char* first = new_string_temp();
  for (int k = 0; k < 7; ++k) EXPECT_NE(new_string_temp(), first);
}

TEST_F(ValueStackTest, TemporariesJustPoppedAreNotHandedOut) {
  // An operation reads the operands it popped while it takes temporaries
  // for its result: twenty texts pushed (each after the temporary before
  // it was taken) and popped again stay untouched while a hundred more are
  // taken, and again after three further texts were pushed and popped.
  char* held[23];
  for (int k = 0; k < 20; ++k) {
    held[k] = new_string_temp();
    held[k][0] = static_cast<char>('A' + k);
    held[k][1] = '\0';
    push_string(held[k]);
  }
  for (int k = 0; k < 20; ++k) pop_raw();
  for (int k = 0; k < 100; ++k) {
    char* t = new_string_temp();
    for (int i = 0; i < 20; ++i) ASSERT_NE(t, held[i]) << k;
    std::strcpy(t, "zz");
  }
  for (int k = 0; k < 20; ++k) push_string(held[k]);
  for (int k = 20; k < 23; ++k) {
    held[k] = new_string_temp();
    held[k][0] = static_cast<char>('A' + k);
    held[k][1] = '\0';
    push_string(held[k]);
  }
  for (int k = 0; k < 3; ++k) pop_raw();
  for (int k = 0; k < 100; ++k) {
    char* t = new_string_temp();
    for (int i = 0; i < 23; ++i) ASSERT_NE(t, held[i]) << k;
    std::strcpy(t, "zz");
  }
  for (int k = 0; k < 23; ++k) EXPECT_EQ(std::string(held[k]), std::string(1, 'A' + k));
}

TEST_F(ValueStackTest, TextsPointingIntoATemporaryHoldIt) {
  // The rest of a text (SUBSTR to the end, RIGHT) points into the middle of
  // the argument's temporary; that holds the temporary as well.
  char* t = new_string_temp();
  std::strcpy(t, "ITEM    1234");
  push_string(t + 4);
  for (int k = 0; k < 100; ++k) std::strcpy(new_string_temp(), "overwritten");
  EXPECT_STREQ(g_stack.slots[0].str, "    1234");
}

TEST_F(ValueStackTest, ResultKindFollowsThePushes) {
  g_result_kind = -1;
  push_integer(1);
  EXPECT_EQ(g_result_kind, kNumeric);
  push_logical(false);
  EXPECT_EQ(g_result_kind, kLogical);
  push_number(2.0);  // only sets it when still -1
  EXPECT_EQ(g_result_kind, kLogical);
  push_date(5);
  EXPECT_EQ(g_result_kind, kDate);
}

TEST_F(ValueStackTest, ClassifyText) {
  struct Case {
    const char* text;
    int kind;
  } cases[] = {{"Y", kLogical},     {"f", kLogical},     {"12.5", kNumeric},  {"-3", kNumeric},
               {"abc", kCharacter}, {"12a", kCharacter}, {"01/02/90", kDate}, {"", kNumeric}};
  for (const Case& c : cases) EXPECT_EQ(classify_text(c.text), c.kind) << c.text;
}

TEST_F(ValueStackTest, PopAsTextFormatsEachKind) {
  push_integer(42);
  EXPECT_STREQ(pop_as_text(), "               42");
  push_logical(true);
  EXPECT_STREQ(pop_as_text(), ".T.");
  push_string("abc");
  EXPECT_STREQ(pop_as_text(), "abc");
  EXPECT_EQ(g_clauses.kind_word, kCharacter);
  Value v;
  v.kind = kArray;
  push_value(v);
  expect_error(76, [] { pop_as_text(); });
}

TEST_F(ValueStackTest, StackOverflowIsCorruptCodeNotACrash) {
  expect_error(44, [] {
    for (int k = 0; k < kStackCapacity + 1; ++k) push_integer(1);
  });
}

}  // namespace
