// The console around the text grid (whose own cases are in
// cell_grid_test.cpp): the console window, the beep hook, the selected
// attribute, the cursor copy of the current output window, the colour
// helpers, and the output router with the alternate file.
#include "ui/console.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "interp/set_options.h"

namespace fs = std::filesystem;
using namespace kor::ui;

namespace {

// A small window: 5 visible rows of 10 columns, a buffer of 6 x 10 (so
// cells hold 7 rows).
TextWindow small_window() {
  return make_text_window(5, 10, 6, 10, 240);
}

void write(TextWindow& w, int row, int col, const std::string& s, int16_t attr = 240) {
  write_text(w, row, col, s.data(), s.size(), attr);
}

TEST(ConsoleWrite, HundredCharactersInTheConsoleStoreEighty) {
  reset_console();
  TextWindow& w = console();
  const std::string text(100, 'x');
  write(w, 0, 0, text);
  // The cursor stops at 80, one past the last column. The remaining 20 characters are dropped;
  // they do not wrap.
  EXPECT_EQ(w.cursor_col, 80);
  EXPECT_EQ(screen_text(w), std::string(80, 'x') + "\n");
  EXPECT_EQ(w.cell(1, 0).ch, 0);  // nothing ran over into the next row
}

TEST(ConsoleWrite, StoresTheAttributeWithEachCharacter) {
  TextWindow w = small_window();
  write(w, 0, 0, "ab", 0x1E);
  write(w, 0, 2, "c", 0x4F);
  EXPECT_EQ(w.cell(0, 0).attribute, 0x1E);
  EXPECT_EQ(w.cell(0, 1).attribute, 0x1E);
  EXPECT_EQ(w.cell(0, 2).attribute, 0x4F);
  // Writing also selects its attribute globally, so the last write's 0x4F is what remains.
  EXPECT_EQ(g_colours.selected_attribute, 0x4F);
}

TEST(ConsoleWrite, BellCallsTheBeepHook) {
  int beeps = 0;
  g_beep_hook = [&beeps] { ++beeps; };
  TextWindow w = small_window();
  write(w, 0, 0, "\a\ax\a");
  // The hook captures a local by reference, so it has to be removed before beeps goes out of
  // scope.
  g_beep_hook = nullptr;
  // Each of the three bells calls the hook and takes up no cell, which leaves the x in column 0.
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(screen_text(w), "x\n");
}

TEST(Cursor, CopyFollowsTheCurrentOutputWindowOnly) {
  reset_console();
  set_cursor(console(), 7, 12);
  EXPECT_EQ(cursor_copy_row(), 7);
  EXPECT_EQ(cursor_copy_col(), 12);
  write_text(console(), 3, 0, "abc", 3, 240);
  EXPECT_EQ(cursor_copy_row(), 3);
  EXPECT_EQ(cursor_copy_col(), 3);
  TextWindow other = small_window();
  set_cursor(other, 1, 1);
  // This moves the other window's own cursor to row 2, column 4, while the copy stays at the
  // console's 3, 3.
  write(other, 2, 2, "zz");
  EXPECT_EQ(cursor_copy_row(), 3);
  EXPECT_EQ(cursor_copy_col(), 3);
  // Switching windows reloads the copy from the new window's cursor without any write.
  set_current_output_window(&other);
  EXPECT_EQ(&current_output_window(), &other);
  EXPECT_EQ(cursor_copy_row(), 2);
  EXPECT_EQ(cursor_copy_col(), 4);
  // Null selects the console again. The switch back is also needed because other is a local and
  // the current window is kept by pointer.
  set_current_output_window(nullptr);
  EXPECT_EQ(&current_output_window(), &console());
  EXPECT_EQ(cursor_copy_row(), 3);
  clear_window(other, 240);  // not the current output window
  EXPECT_EQ(cursor_copy_row(), 3);
  clear_window(console(), 240);
  EXPECT_EQ(cursor_copy_row(), 0);
  EXPECT_EQ(cursor_copy_col(), 0);
}

TEST(Windows, ConsoleIs25By80WithASpareRow) {
  reset_console();
  const TextWindow& w = console();
  EXPECT_EQ(w.visible_rows, 25);
  EXPECT_EQ(w.visible_cols, 80);
  EXPECT_EQ(w.buffer_rows, 26);
  EXPECT_EQ(w.buffer_cols, 80);
  // The cells hold one row more than the buffer: 26 + 1 rows of 80 columns, or 2160 cells.
  EXPECT_EQ(w.cells.size(), 27u * 80u);
  EXPECT_EQ(&current_output_window(), &w);
}

TEST(Colours, MonochromeReductionAndNibbles) {
  reset_console();
  ASSERT_FALSE(g_colours.colour_display);
  EXPECT_EQ(reduce_for_display(1), 15);     // blue on black
  EXPECT_EQ(reduce_for_display(116), 240);  // red on white
  // 0x73 is 115, one below the 116 above. Both have 7 in the background nibble yet reduce to
  // opposite results, so the background alone does not decide the reduction.
  EXPECT_EQ(reduce_for_display(0x73), 15);
  // On a colour display the attribute passes through unchanged.
  g_colours.colour_display = true;
  EXPECT_EQ(reduce_for_display(116), 116);
  EXPECT_EQ(colour_nibble(255, 255, 255), 15);
  EXPECT_EQ(colour_nibble(128, 128, 128), 7);
  EXPECT_EQ(colour_nibble(0, 0, 0), 0);
  // Full red is 4 plus the brightness bit 8, giving 12; the half-strength blue below is 1 without
  // that bit.
  EXPECT_EQ(colour_nibble(255, 0, 0), 12);
  EXPECT_EQ(colour_nibble(0, 0, 128), 1);
}

TEST(Colours, DefaultColoursFromTheSystemColours) {
  kor::interp::g_set.reset();
  // The background comes first and fills the high nibble. White is 15 and black 0, so the standard
  // attribute is 0xF0, or 240, and the enhanced one swaps the nibbles to 0x0F, or 15.
  set_default_colours(true, Rgb{255, 255, 255}, Rgb{0, 0, 0});
  EXPECT_EQ(standard_attribute(), 240);
  EXPECT_EQ(say_attribute(), 240);
  EXPECT_EQ(enhanced_attribute(), 15);
  // Dark blue is nibble 1 and yellow nibble 14, which gives 0x1E, swapped to 0xE1 for the
  // enhanced, saved enhanced and active GET attributes.
  set_default_colours(true, Rgb{0, 0, 128}, Rgb{255, 255, 0});  // yellow on dark blue
  EXPECT_EQ(standard_attribute(), 0x1E);
  EXPECT_EQ(say_attribute(), 0x1E);
  EXPECT_EQ(enhanced_attribute(), 0xE1);
  EXPECT_EQ(saved_enhanced_attribute(), 0xE1);
  EXPECT_EQ(active_get_attribute(), 0xE1);
  // With the colour flag off the two colours are ignored and the black-and-white pair 240 and 15
  // is used.
  set_default_colours(false, Rgb{0, 0, 128}, Rgb{255, 255, 0});
  EXPECT_EQ(standard_attribute(), 240);
  EXPECT_EQ(enhanced_attribute(), 15);
  EXPECT_FALSE(g_colours.colour_display);
  // Colours and settings are global, so they are put back here for the tests that follow.
  reset_console();
  kor::interp::g_set.reset();
}

// --- Output router and alternate file ---------------------------------------

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kor::interp::g_set.reset();
    reset_console();
    // mkdtemp replaces the six X characters in place, which is why the path is built in a mutable
    // string. Each test gets a directory of its own, so alternate files cannot collide.
    std::string pattern = (fs::temp_directory_path() / "kor_console_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    reset_console();
    kor::interp::g_set.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  void out(const std::string& s) { output_text(s.data(), s.size()); }
  std::string file_text(const fs::path& p) {
    // Binary mode keeps CR LF pairs as they were written, since the tests compare the file byte by
    // byte.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(RouterTest, ConsoleOutputUsesTheStandardAttributeAtTheCursor) {
  g_colours.standard = 0x2E;
  set_cursor(console(), 1, 2);
  out("ab");
  EXPECT_EQ(screen_text(console()), "\n  ab\n");
  EXPECT_EQ(console().cell(1, 2).attribute, 0x2E);
  // The c lands at column 4, right after "ab" at columns 2 and 3. It takes the attribute passed
  // in, not the changed standard one.
  output_text_in("c", 1, say_attribute());
  EXPECT_EQ(console().cell(1, 4).attribute, 240);
}

TEST_F(RouterTest, ConsoleOffLeavesTheGridAlone) {
  kor::interp::g_set.value[kor::interp::kSetConsole] = 0;
  out("abc");
  EXPECT_EQ(screen_text(console()), "");
  EXPECT_EQ(console().cursor_col, 0);
}

TEST_F(RouterTest, AlternateFileReceivesTextOnlyWhileSetAlternateIsOn) {
  const fs::path p = dir_ / "alt.txt";
  ASSERT_TRUE(open_alternate(p.string()));
  out("lost");  // SET ALTERNATE is off
  kor::interp::g_set.value[kor::interp::kSetAlternate] = 1;
  out("ab\r\ncd");
  // The CR LF moves the tracked position to row 1, column 0, and "cd" then advances the column to
  // 2.
  EXPECT_EQ(alternate_row(), 1);
  EXPECT_EQ(alternate_col(), 2);
  kor::interp::g_set.value[kor::interp::kSetConsole] = 0;
  out("e");
  EXPECT_EQ(output_column(), 3);  // the alternate column while the console is off
  close_alternate();
  EXPECT_FALSE(alternate_open());
  EXPECT_EQ(file_text(p), "ab\r\ncde");
  // Each switch gates its own destination: "lost" reached only the console, and the e only the
  // file.
  EXPECT_EQ(screen_text(console()), "lostab\ncd\n");
}

TEST_F(RouterTest, PositioningMovesTheAlternateFileToo) {
  const fs::path p = dir_ / "pos.txt";
  ASSERT_TRUE(open_alternate(p.string()));
  kor::interp::g_set.value[kor::interp::kSetAlternate] = 1;
  out("ab");
  move_output_position(2, 4);  // down two rows, right four blanks
  out("x");
  move_output_position(2, 3);  // left of the column: "**"
  // The form feed restarts the page at row 0, so one CR LF follows it to reach row 1. That is the
  // "\f\r\n" before the y in the expected text.
  move_output_position(1, 0);  // above the row: a new page
  out("y");
  move_output_position(-3, -1);  // negatives count as 0: row 0 is above row 1
  close_alternate();
  EXPECT_EQ(file_text(p), "ab\r\n\r\n    x**\f\r\ny\f");
  // The console cursor follows the same calls, and the negative position puts it at 0, 0.
  EXPECT_EQ(console().cursor_row, 0);
  EXPECT_EQ(console().cursor_col, 0);
}

TEST_F(RouterTest, OpeningTruncatesAndResetsThePosition) {
  const fs::path p = dir_ / "old.txt";
  // The temporary stream is closed at the end of the statement, so the old text is in the file
  // before open_alternate runs.
  std::ofstream(p) << "previous contents";
  ASSERT_TRUE(open_alternate(p.string()));
  EXPECT_EQ(alternate_row(), 0);
  EXPECT_EQ(alternate_col(), 0);
  close_alternate();
  EXPECT_EQ(file_text(p), "");
  // Missing parent directories are not created: the open fails and leaves no alternate file open.
  EXPECT_FALSE(open_alternate((dir_ / "no" / "such" / "dir.txt").string()));
  EXPECT_FALSE(alternate_open());
}

TEST_F(RouterTest, MessageTextUsesTheSayAttributeAndSkipsTheAlternateFile) {
  const fs::path p = dir_ / "msg.txt";
  ASSERT_TRUE(open_alternate(p.string()));
  // The file is open and switched on, so its being empty afterwards shows that message text
  // bypasses it.
  kor::interp::g_set.value[kor::interp::kSetAlternate] = 1;
  kor::interp::g_set.value[kor::interp::kSetSayColor] = 0x4F;
  set_cursor(console(), 23, 0);
  write_message_text("Terminated!!");
  close_alternate();
  EXPECT_EQ(file_text(p), "");
  EXPECT_EQ(console().cell(23, 0).ch, 'T');
  EXPECT_EQ(console().cell(23, 0).attribute, 0x4F);
  // The 23 empty rows above the message each contribute one newline.
  EXPECT_EQ(screen_text(console()), std::string(23, '\n') + "Terminated!!\n");
}

// --- ? list wrapping -------------------------------------------------------

struct WrapCase {
  // The name becomes part of the gtest name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  const char* text;
  int width;
  std::vector<std::string> chunks;
};

class WrapChunksTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapChunksTest, SplitsAtBlanksOrWidth) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(wrap_chunks(c.text, c.width), c.chunks);
}

// A chunk ends at the last blank that lets it fit the width, or after width characters if there is
// none, and blanks at the break are dropped. With width 4, "a bcdefgh" gives "a", then "bcde" and
// "fgh". An empty line between breaks yields an empty chunk, but a break at the very end adds
// none.
const WrapCase kWrapCases[] = {
    {"ShortTextIsOneChunk", "hello", 10, {"hello"}},
    {"ExactWidthIsOneChunk", "abcde", 5, {"abcde"}},
    {"EndsAtLastBlankWithinWidth", "ab cd ef gh", 5, {"ab cd", "ef gh"}},
    {"WordsOfWidth", "hello world foo", 5, {"hello", "world", "foo"}},
    {"NoBlankCutsAfterWidth", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
    {"BlankRightAfterAFullChunk", "aaaa bbbb", 4, {"aaaa", "bbbb"}},
    {"BlanksAroundChunksDropped", "  lead   blanks here", 6, {"lead", "blanks", "here"}},
    {"TrailingBlanksBeforeABreak", "ab   \r\ncd  ", 10, {"ab", "cd"}},
    {"LongWordAfterShortOne", "a bcdefgh", 4, {"a", "bcde", "fgh"}},
    {"LineBreaksEndChunks", "one\r\ntwo\r\n\r\nthree", 10, {"one", "two", "", "three"}},
    {"BareLfAndTrailingBreak", "one\ntwo\n", 10, {"one", "two"}},
    {"LongLineBeforeBreak", "abc def\r\ngh", 4, {"abc", "def", "gh"}},
    {"WidthBelowOneCountsAsOne", "ab", 0, {"a", "b"}},
    {"EmptyText", "", 5, {}},
    {"OnlyBlanks", "     ", 2, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WrapChunksTest, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
