// The console's statement handlers run on the value stack and clause
// registers: ? / ?? lists (AT columns, widths and decimals, wrapping, blanks
// between items), @ row, col, SAY, the clearing forms and SET ALTERNATE TO.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "interp_test_support.h"
#include "win/dos_path.h"
#include "win/file_io.h"

namespace fs = std::filesystem;
using namespace kor::interp;
using kor::ui::console;
using kor::ui::screen_text;

namespace {

// An expression block: word 10, its length, the items, the end item.
class Block {
 public:
  // The type word 14 is followed by the characters with their closing zero byte, two bytes to a
  // word. A text with its zero that has an odd length gets one more zero byte: "ab" makes 3 bytes,
  // padded to 4, so two words.
  static Block text(const std::string& s) {
    Block b;
    b.words_.push_back(14);
    std::string padded = s;
    padded.push_back('\0');
    // Without this byte the last two-byte copy below would reach past the characters.
    if (padded.size() % 2) padded.push_back('\0');
    for (size_t k = 0; k < padded.size(); k += 2) {
      uint16_t w = 0;
      std::memcpy(&w, padded.data() + k, 2);
      b.words_.push_back(w);
    }
    return b.finish();
  }
  // The type word 18 comes before the eight bytes of the double, copied bit for bit into four
  // words, so no digits are lost on the way to the handler.
  static Block number(double x) {
    Block b;
    b.words_.push_back(18);
    uint16_t w[4];
    std::memcpy(w, &x, 8);
    b.words_.insert(b.words_.end(), w, w + 4);
    return b.finish();
  }
  // The cast keeps the bit pattern of a negative value, so -1 is stored as 0xFFFF.
  static Block integer(int16_t v) {
    Block b;
    b.words_ = {5, static_cast<uint16_t>(v)};
    return b.finish();
  }
  static Block logical(bool v) {
    Block b;
    b.words_ = {6, static_cast<uint16_t>(v)};
    return b.finish();
  }
  const uint16_t* data() const { return words_.data(); }

 private:
  // The length is taken before the header goes in and counts the two header words and the items,
  // but not the end word. For integer(7) the result is 10, 4, 5, 7, 0xFFFE, so the length is also
  // the index of the end word.
  Block finish() {
    words_.insert(words_.begin(), {10, static_cast<uint16_t>(words_.size() + 2)});
    words_.push_back(0xFFFE);
    return *this;
  }
  std::vector<uint16_t> words_;
};

// The defaults stand for a clause that was left out: -1 for no AT column, 0 for no width, -1 for
// no decimals. Zero decimals and column 0 can therefore still be asked for.
struct Item {
  Block block;
  int16_t column = -1;
  int16_t width = 0;
  int16_t decimals = -1;
};

class OutputStatementsTest : public kor::testing::InterpTest {
 protected:
  void SetUp() override {
    InterpTest::SetUp();
    g_clauses.flag_word = 0;
  }
  // The table starts at kFirstOpcode, so a smaller opcode would index in front of it.
  static int run(int opcode) { return g_statement_table[opcode - kFirstOpcode](); }
  // ?? items (or ? items with new_line).
  static void list(const std::vector<Item>& items, bool new_line = false) {
    // The line break is a statement of its own, run before the items. Each item then pushes four
    // entries in the order column, width, decimals, expression, and the item count goes into
    // flag_word. The expression is passed as a pointer into the block's words, which the caller's
    // items keep alive until the handler returns.
    if (new_line) run(134);
    for (const Item& i : items) {
      push_integer(i.column);
      push_integer(i.width);
      push_integer(i.decimals);
      push_expression(i.block.data());
    }
    g_clauses.flag_word = static_cast<int16_t>(items.size());
    EXPECT_EQ(run(69), 0);
    // The handler has to take all four entries of each item off the stack; one left behind would
    // shift the operands of the next statement.
    EXPECT_EQ(stack_depth(), 0);
  }
  // The row is pushed before the column, so the column is on top when the handler runs.
  static void at(int row, int col) {
    push_integer(static_cast<int16_t>(row));
    push_integer(static_cast<int16_t>(col));
    run(71);
  }
  static void say(const char* text) {
    push_string(text);
    // This has to be set again on each call, because list() leaves its item count in the same
    // register, and opcode 74 would take that for a PICTURE.
    g_clauses.flag_word = 0;  // no PICTURE
    EXPECT_EQ(run(74), 0);
  }
  static std::string screen() { return screen_text(console()); }
};

TEST_F(OutputStatementsTest, ItemsAreSeparatedByOneBlank) {
  list({{Block::text("abc")}, {Block::logical(true)}, {Block::text("d")}});
  EXPECT_EQ(screen(), "abc .T. d\n");
  EXPECT_EQ(console().cursor_col, 9);
}

// The blank goes between items of one list, not between two lists: "+" follows "two" directly. The
// first new line leaves row 0 empty, hence the leading line end.
TEST_F(OutputStatementsTest, QuestionMarkStartsANewLine) {
  list({{Block::text("one")}}, true);
  list({{Block::text("two")}}, true);
  list({{Block::text("+")}});
  EXPECT_EQ(screen(), "\none\ntwo+\n");
}

// A number without a width takes 17 columns, here 15 blanks and "12", then 16 blanks and "7".
// Decimals alone keep that width: "2.500" is 5 characters behind 12 blanks, plus the separating
// blank.
TEST_F(OutputStatementsTest, NumbersWithoutFormatWithDecimalsAndWithWidth) {
  list({{Block::number(12)}});
  list({{Block::integer(7)}});
  EXPECT_EQ(screen(), "               12                7\n");
  kor::ui::clear_output_window();
  Item fixed{Block::number(3.14159)};
  fixed.width = 8;
  fixed.decimals = 2;
  Item decimals_only{Block::number(2.5)};
  decimals_only.decimals = 3;
  Item width_only{Block::number(1.5)};  // SET DECIMALS (2) decimals
  width_only.width = 6;
  list({fixed, decimals_only, width_only});
  EXPECT_EQ(screen(), "    3.14             2.500   1.50\n");
}

// "x" lands at column 10 and leaves the cursor at 11. Column 5 is already passed, so "y" gets just
// the separating blank and stands at 12.
TEST_F(OutputStatementsTest, AtColumnPadsOnlyWhenLeftOfIt) {
  Item a{Block::text("x")};
  a.column = 10;
  Item b{Block::text("y")};
  b.column = 5;  // already past: written where the output is
  list({a, b});
  EXPECT_EQ(screen(), "          x y\n");
}

// The first chunk is not padded to its width: "the quick" has 9 characters, then comes the blank
// and "Z" at column 10. The remaining chunks are written after the whole first row, and the
// trailing blanks of the text make no row of their own.
TEST_F(OutputStatementsTest, LongCharacterItemsWrapInChunksOfTheirWidth) {
  Item wrapped{Block::text("the quick brown fox jumps   ")};
  wrapped.width = 10;
  list({wrapped, {Block::text("Z")}});
  EXPECT_EQ(screen(), "the quick Z\nbrown fox\njumps\n");
  EXPECT_EQ(console().cursor_row, 2);
}

TEST_F(OutputStatementsTest, WrappedItemsContinueAtTheirColumns) {
  Item a{Block::text("aaaa bbbb cccc")};
  a.width = 5;
  Item b{Block::text("xx yy")};
  b.column = 20;
  b.width = 4;
  list({a, b});
  EXPECT_EQ(screen(),
            "aaaa                xx\n"
            "bbbb                yy\n"
            "cccc\n");
}

// There is no blank to break at, so the 12 letters are cut after 10 and "kl" goes to the next row.
// The second list goes on from there, and its trailing blanks stay because that text is not
// wrapped.
TEST_F(OutputStatementsTest, CharacterItemWithoutWidthWrapsAtMemoWidth) {
  g_set.value[kSetMemoWidth] = 10;
  list({{Block::text("abcdefghijkl")}});
  list({{Block::text("short   ")}});  // not longer than 10 once trimmed: as it is
  list({{Block::text("!")}});
  EXPECT_EQ(screen(), "abcdefghij\nklshort   !\n");
}

// The first case has too few entries for its count. The second has the right number, but a string
// stands on top where the expression block belongs. Both have to end in error 44 instead of
// output.
TEST_F(OutputStatementsTest, WrongListEntriesAreCorruptCode) {
  push_integer(-1);
  push_integer(0);
  g_clauses.flag_word = 1;  // four entries needed, two there
  expect_error(44, [] { run(69); });
  push_integer(-1);
  push_integer(0);
  push_integer(-1);
  push_string("not a block");
  g_clauses.flag_word = 1;
  expect_error(44, [] { run(69); });
}

TEST_F(OutputStatementsTest, AtPositionAndSay) {
  g_set.value[kSetSayColor] = 0x1F;
  at(3, 4);
  say("hi");
  EXPECT_EQ(screen(), "\n\n\n    hi\n");
  EXPECT_EQ(console().cell(3, 4).attribute, 0x1F);
  at(-2, -7);  // negatives count as 0
  EXPECT_EQ(console().cursor_row, 0);
  EXPECT_EQ(console().cursor_col, 0);
  at(40, 2);  // outside the grid: the cursor stays
  EXPECT_EQ(console().cursor_row, 0);
  EXPECT_EQ(console().cursor_col, 0);
}

// The PICTURE is read from text_a when flag_word is not zero. The second SAY does not set the flag
// again and relies on the first one leaving it at 1.
TEST_F(OutputStatementsTest, SayThroughPictureInTextBufferA) {
  at(0, 0);
  push_string("abc");
  std::snprintf(g_clauses.text_a, sizeof g_clauses.text_a, "%s", "!-!!");
  g_clauses.flag_word = 1;
  EXPECT_EQ(run(74), 0);
  at(1, 2);
  push_number(-5);
  std::snprintf(g_clauses.text_a, sizeof g_clauses.text_a, "%s", "@( 999");
  EXPECT_EQ(run(74), 0);
  EXPECT_EQ(stack_depth(), 0);
  // "!" upper-cases, "-" is a literal that uses up the "b".
  EXPECT_EQ(screen(), "A-C\n  (  5)\n");
}

TEST_F(OutputStatementsTest, PictureValuesAreNotAvailableYet) {
  // With no PICTURE clause set, error 120 can come just from the kind of the value on the stack.
  g_clauses.flag_word = 0;
  Value picture;
  picture.kind = kPicture;
  picture.picture = nullptr;
  push_value(picture);
  expect_error(120, [] { run(74); });
}

TEST_F(OutputStatementsTest, ClearingForms) {
  // Each row holds the digits 0 to 9, so a digit that is still there names its own column in the
  // expected screens.
  for (int r = 0; r < 4; ++r) {
    at(r, 0);
    say("0123456789");
  }
  at(0, 6);
  run(86);  // the rest of the row
  at(1, 2);
  push_integer(2);
  push_integer(4);
  // The rectangle runs from the cursor to the pushed corner, both included: columns 2 to 4 of rows
  // 1 and 2 become blank, which gives "01   56789".
  run(87);  // CLEAR TO 2, 4
  EXPECT_EQ(screen(), "012345\n01   56789\n01   56789\n0123456789\n");
  at(3, 5);
  run(190);  // to the end of the window
  EXPECT_EQ(screen(), "012345\n01   56789\n01   56789\n01234\n");
  run(82);
  EXPECT_EQ(screen(), "");
  EXPECT_EQ(console().cursor_row, 0);
  at(2, 2);
  say("x");
  run(84);
  EXPECT_EQ(screen(), "");
}

TEST_F(OutputStatementsTest, BeepStatementCallsTheHook) {
  int beeps = 0;
  kor::ui::g_beep_hook = [&beeps] { ++beeps; };
  run(81);
  // The hook is global and the lambda refers to a local counter, so it must be removed before the
  // test returns.
  kor::ui::g_beep_hook = nullptr;
  EXPECT_EQ(beeps, 1);
}

class AlternateStatementTest : public OutputStatementsTest {
 protected:
  void SetUp() override {
    OutputStatementsTest::SetUp();
    // mkdtemp writes the final name into the string itself, so dir_ is set from the pattern after
    // the call.
    std::string pattern = (fs::temp_directory_path() / "kor_alt_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    kor::win::initialise_drives(dir_.string(), "");
  }
  void TearDown() override {
    // The file is closed before its directory is removed. The error_code form keeps a failed
    // removal from throwing out of the teardown.
    kor::ui::close_alternate();
    kor::win::initialise_drives();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    OutputStatementsTest::TearDown();
  }
  static void set_alternate_to(const char* name) {
    std::strcpy(g_clauses.file_name_1, name);
    run(153);
  }
  // Binary mode keeps the carriage returns, which the expected texts contain.
  std::string file_text(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

// "before" and "after" reach the screen but not the file, since the setting is off around them.
// "bb" is indented by two because its item began at column 2, behind "x" and a blank. The
// positioned "s" arrives in the file behind three blanks for its column.
TEST_F(AlternateStatementTest, ListOutputIsAppendedWhileAlternateIsOn) {
  set_alternate_to("C:\\REPORT.TXT");
  ASSERT_TRUE(kor::ui::alternate_open());
  list({{Block::text("before")}}, true);  // SET ALTERNATE is still off
  g_set.value[kSetAlternate] = 1;
  Item wrapped{Block::text("aa bb")};
  wrapped.width = 2;
  list({{Block::text("x")}, wrapped}, true);
  at(4, 3);
  say("s");
  g_set.value[kSetAlternate] = 0;
  list({{Block::text("after")}}, true);
  kor::ui::close_alternate();
  EXPECT_EQ(file_text("REPORT.TXT"), "\r\nx aa\r\n  bb\r\n\r\n   s");
  EXPECT_EQ(screen(), "\nbefore\nx aa\n  bb\n   s\nafter\n");
}

// The file is made in lower case and opened in upper case. Had the lookup created a second file,
// the old text would still be in this one.
TEST_F(AlternateStatementTest, SetAlternateToTruncatesAnExistingFile) {
  std::ofstream(dir_ / "old.txt") << "old text";
  set_alternate_to("C:\\OLD.TXT");
  kor::ui::close_alternate();
  EXPECT_EQ(file_text("old.txt"), "");
}

TEST_F(AlternateStatementTest, FileThatCannotBeCreatedIsError38) {
  expect_error(38, [] { set_alternate_to("C:\\NO\\SUCH\\DIR.TXT"); });
  EXPECT_FALSE(kor::ui::alternate_open());
  expect_error(38, [] { set_alternate_to("Q:\\UNMAPPED.TXT"); });
}

// The faults count writes, and each list here makes one. A short first write keeps "ab" of "abcd";
// a failing second write leaves the first item whole and loses "efgh".
TEST_F(AlternateStatementTest, AWriteThatFailsOrComesUpShortClosesTheFileWithError26) {
  struct Case {
    const char* what;
    kor::win::FileFaults faults;
    const char* kept;  // what the file holds afterwards
  };
  const Case cases[] = {
      {"fails", {.fail_write = 1}, ""},
      {"comes up short", {.short_write = 1}, "ab"},
      {"disk full at the second item", {.fail_write = 2}, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kor::ui::reset_console();
    // Opening truncates the file, so no case sees what the one before it wrote.
    set_alternate_to("C:\\LOG.TXT");
    ASSERT_TRUE(kor::ui::alternate_open());
    g_set.value[kSetAlternate] = 1;
    kor::win::set_file_faults(c.faults);
    expect_error(26, [] {
      list({{Block::text("abcd")}});
      list({{Block::text("efgh")}});
    });
    kor::win::clear_file_faults();
    EXPECT_FALSE(kor::ui::alternate_open());
    // Output goes on, to the console only.
    list({{Block::text("more")}});
    // The setting was still on while "more" was written, so it is the closed file that keeps that
    // text out of LOG.TXT.
    g_set.value[kSetAlternate] = 0;
    EXPECT_EQ(file_text("LOG.TXT"), c.kept);
  }
}

}  // namespace
