// The console's text grid: the console write (runs, clipping, CR, LF,
// scrolling, BEL), the cursor rules, clearing, the screen text, the colour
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

std::string row_text(const TextWindow& w, int row) {
  std::string s;
  for (int c = 0; c < w.buffer_cols; ++c) s += w.cell(row, c).ch ? static_cast<char>(w.cell(row, c).ch) : '.';
  return s;
}

struct WriteCase {
  const char* name;
  int row, col;  // where the text is written
  const char* text;
  const char* screen;  // screen_text afterwards
  int cursor_row, cursor_col;
};

class ConsoleWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ConsoleWriteTest, StoresTextAndMovesTheCursor) {
  const WriteCase& c = GetParam();
  TextWindow w = small_window();
  write(w, c.row, c.col, c.text);
  EXPECT_EQ(screen_text(w), c.screen);
  EXPECT_EQ(w.cursor_row, c.cursor_row);
  EXPECT_EQ(w.cursor_col, c.cursor_col);
}

const WriteCase kWriteCases[] = {
    {"PlainRun", 0, 0, "abc", "abc\n", 0, 3},
    {"AtAPosition", 2, 4, "xy", "\n\n    xy\n", 2, 6},
    {"RunClippedAtBufferWidth", 1, 5, "abcdefghij", "\n     abcde\n", 1, 10},
    {"NothingStoredOnceAtBufferWidth", 0, 0, "0123456789XYZ", "0123456789\n", 0, 10},
    {"CarriageReturnGoesToColumnZero", 0, 0, "abc\rX", "Xbc\n", 0, 1},
    {"LineFeedGoesToNextRowColumnZero", 0, 3, "ab\ncd", "   ab\ncd\n", 1, 2},
    {"CrLfPairs", 0, 0, "a\r\nb\r\nc", "a\nb\nc\n", 2, 1},
    {"ClippedRunThenNewLine", 0, 8, "abcd\r\nef", "        ab\nef\n", 1, 2},
    {"PositionOutsideBufferIgnored", 9, 0, "ab", "ab\n", 0, 2},
    {"ColumnOutsideBufferIgnored", 0, 10, "ab", "ab\n", 0, 2},
    {"NegativeRowIgnored", -1, 3, "ab", "ab\n", 0, 2},
    {"BellIsNotStored", 0, 0, "a\ab", "ab\n", 0, 2},
    {"EmptyText", 3, 3, "", "", 3, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleWrite, HundredCharactersInTheConsoleStoreEighty) {
  reset_console();
  TextWindow& w = console();
  const std::string text(100, 'x');
  write(w, 0, 0, text);
  EXPECT_EQ(w.cursor_col, 80);
  EXPECT_EQ(screen_text(w), std::string(80, 'x') + "\n");
  EXPECT_EQ(w.cell(1, 0).ch, 0);  // nothing ran over into the next row
}

TEST(ConsoleWrite, LineFeedOnLastVisibleRowScrollsExactlyOneLine) {
  TextWindow w = small_window();
  for (int r = 0; r < 5; ++r) write(w, r, 0, "r" + std::to_string(r));
  write(w, 5, 0, "hidden");  // a buffer row below the visible ones stays put
  write(w, 4, 2, "\nX");
  EXPECT_EQ(screen_text(w), "r1\nr2\nr3\nr4\nX\n");
  EXPECT_EQ(w.cursor_row, 4);
  EXPECT_EQ(w.cursor_col, 1);
  EXPECT_EQ(row_text(w, 5), "hidden....");
  // Two line feeds scroll two lines.
  write(w, 4, 0, "\n\nY");
  EXPECT_EQ(screen_text(w), "r3\nr4\nX\n\nY\n");
}

TEST(ConsoleWrite, LineFeedBelowTheVisibleRowsStopsAtTheSpareRow) {
  TextWindow w = small_window();
  write(w, 5, 0, "a\nb\nc");
  EXPECT_EQ(w.cursor_row, 6);  // buffer rows + 1 cells: row 6 is the spare row
  EXPECT_EQ(row_text(w, 5), "a.........");
  EXPECT_EQ(row_text(w, 6), "c.........");  // "c" went over "b"
  EXPECT_EQ(screen_text(w), "");            // neither row is visible
}

TEST(ConsoleWrite, StoresTheAttributeWithEachCharacter) {
  TextWindow w = small_window();
  write(w, 0, 0, "ab", 0x1E);
  write(w, 0, 2, "c", 0x4F);
  EXPECT_EQ(w.cell(0, 0).attribute, 0x1E);
  EXPECT_EQ(w.cell(0, 1).attribute, 0x1E);
  EXPECT_EQ(w.cell(0, 2).attribute, 0x4F);
  EXPECT_EQ(g_colours.selected_attribute, 0x4F);
}

TEST(ConsoleWrite, BellCallsTheBeepHook) {
  int beeps = 0;
  g_beep_hook = [&beeps] { ++beeps; };
  TextWindow w = small_window();
  write(w, 0, 0, "\a\ax\a");
  g_beep_hook = nullptr;
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(screen_text(w), "x\n");
}

TEST(ConsoleWrite, WindowWithoutBufferMovesTheCursorOnly) {
  TextWindow w = small_window();
  w.flags = kWindowNoBuffer;
  write(w, 1, 1, "abc");
  EXPECT_EQ(w.cursor_col, 4);
  EXPECT_EQ(screen_text(w), "");
}

TEST(Cursor, SetCursorIgnoresPositionsOutsideTheBuffer) {
  TextWindow w = small_window();
  set_cursor(w, 2, 3);
  const int outside[][2] = {{-1, 0}, {6, 0}, {100, 1}, {0, -1}, {0, 10}, {-5, -5}};
  for (const auto& p : outside) {
    set_cursor(w, p[0], p[1]);
    EXPECT_EQ(w.cursor_row, 2) << p[0] << "," << p[1];
    EXPECT_EQ(w.cursor_col, 3) << p[0] << "," << p[1];
  }
  set_cursor(w, 5, 9);  // the last buffer row and column are inside
  EXPECT_EQ(w.cursor_row, 5);
  EXPECT_EQ(w.cursor_col, 9);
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
  write(other, 2, 2, "zz");
  EXPECT_EQ(cursor_copy_row(), 3);
  EXPECT_EQ(cursor_copy_col(), 3);
  set_current_output_window(&other);
  EXPECT_EQ(&current_output_window(), &other);
  EXPECT_EQ(cursor_copy_row(), 2);
  EXPECT_EQ(cursor_copy_col(), 4);
  set_current_output_window(nullptr);
  EXPECT_EQ(&current_output_window(), &console());
  EXPECT_EQ(cursor_copy_row(), 3);
}

TEST(Clearing, ClearRowPartEmptiesAnInclusiveRangeClippedToTheBuffer) {
  TextWindow w = small_window();
  write(w, 1, 0, "0123456789");
  clear_row_part(w, 1, 3, 5, 0x70);
  EXPECT_EQ(row_text(w, 1), "012...6789");
  clear_row_part(w, 1, 8, 40, 0x70);
  EXPECT_EQ(row_text(w, 1), "012...67..");
  clear_row_part(w, 1, -3, 0, 0x70);
  EXPECT_EQ(row_text(w, 1), ".12...67..");
  clear_row_part(w, 40, 0, 9, 0x70);  // a row outside the buffer: nothing
  EXPECT_EQ(screen_text(w), "\n 12   67\n");
}

TEST(Clearing, ClearRegionEmptiesRowsAndColumnsInEitherOrder) {
  TextWindow w = small_window();
  for (int r = 0; r < 5; ++r) write(w, r, 0, "abcdefghij");
  clear_region(w, 3, 6, 1, 2);
  EXPECT_EQ(screen_text(w), "abcdefghij\nab     hij\nab     hij\nab     hij\nabcdefghij\n");
}

TEST(Clearing, ClearRegionRemovesTouchedObjectsAndBoxesOnlyWhenAnEdgeCrosses) {
  TextWindow w = small_window();  // line height 16, character width 8, margin 4
  auto box = [](int l, int t, int r, int b) {
    ScreenObject o;
    o.kind = kObjectBox;
    o.left = static_cast<int16_t>(l), o.top = static_cast<int16_t>(t);
    o.right = static_cast<int16_t>(r), o.bottom = static_cast<int16_t>(b);
    return o;
  };
  // The region rows 1..2, columns 2..3 covers x 20..35, y 20..51.
  ScreenObject around = box(4, 4, 84, 84);  // encloses the region: no edge crosses
  around.id = 1;
  ScreenObject crossing = box(24, 4, 60, 84);  // its left edge runs through the region
  crossing.id = 2;
  ScreenObject line;
  line.kind = kObjectLine;
  line.id = 3;
  line.left = 0, line.top = 30, line.right = 80, line.bottom = 30;  // through the region
  ScreenObject far_line = line;
  far_line.id = 4;
  far_line.top = far_line.bottom = 70;
  w.objects = {around, crossing, line, far_line};
  clear_region(w, 1, 2, 2, 3);
  ASSERT_EQ(w.objects.size(), 2u);
  EXPECT_EQ(w.objects[0].id, 1);
  EXPECT_EQ(w.objects[1].id, 4);
}

TEST(Clearing, ClearToEndOfWindowKeepsWhatIsBeforeTheCursor) {
  TextWindow w = small_window();
  for (int r = 0; r < 6; ++r) write(w, r, 0, "abcdefghij");
  set_cursor(w, 2, 4);
  clear_to_end_of_window(w, 240);
  EXPECT_EQ(screen_text(w), "abcdefghij\nabcdefghij\nabcd\n");
  EXPECT_EQ(row_text(w, 5), "abcdefghij");  // below the last visible row
}

TEST(Clearing, ClearWindowEmptiesEverythingAndResetsCursorAndAttribute) {
  TextWindow w = small_window();
  write(w, 3, 3, "abc");
  write(w, 6 - 1, 0, "x\ny");  // the spare row too
  ScreenObject o;
  o.kind = kObjectBox;
  w.objects.push_back(o);
  w.next_object_id = 9;
  clear_window(w, 0x1F);
  EXPECT_EQ(screen_text(w), "");
  for (const Cell& c : w.cells) EXPECT_EQ(c.ch, 0);
  EXPECT_TRUE(w.objects.empty());
  EXPECT_EQ(w.next_object_id, 2);
  EXPECT_EQ(w.window_attribute, 0x1F);
  EXPECT_EQ(w.cursor_row, 0);
  EXPECT_EQ(w.cursor_col, 0);
}

TEST(ScreenText, TrimsTrailingBlanksAndEmptyRowsAndShowsEmptyCellsAsBlanks) {
  TextWindow w = small_window();
  EXPECT_EQ(screen_text(w), "");
  write(w, 0, 2, "a  ");  // written blanks are trailing blanks too
  write(w, 2, 0, "b");
  write(w, 2, 4, "c");
  EXPECT_EQ(screen_text(w), "  a\n\nb   c\n");
  write(w, 5, 0, "hidden");  // not a visible row
  EXPECT_EQ(screen_text(w), "  a\n\nb   c\n");
}

TEST(ScreenText, ShowsTheVisibleColumnsFromTheHorizontalOffset) {
  TextWindow w = make_text_window(2, 4, 3, 8, 240);
  write(w, 0, 0, "abcdefgh");
  EXPECT_EQ(screen_text(w), "abcd\n");
  w.horizontal_offset = 3;
  EXPECT_EQ(screen_text(w), "defg\n");
  w.horizontal_offset = 6;
  EXPECT_EQ(screen_text(w), "gh\n");
}

TEST(Windows, ConsoleIs25By80WithASpareRow) {
  reset_console();
  const TextWindow& w = console();
  EXPECT_EQ(w.visible_rows, 25);
  EXPECT_EQ(w.visible_cols, 80);
  EXPECT_EQ(w.buffer_rows, 26);
  EXPECT_EQ(w.buffer_cols, 80);
  EXPECT_EQ(w.cells.size(), 27u * 80u);
  EXPECT_EQ(&current_output_window(), &w);
}

TEST(Windows, ResizeReallocatesOnlyWhenTheGridOutgrowsTheBuffer) {
  TextWindow w = small_window();
  write(w, 0, 0, "keep");
  resize_grid(w, 4, 8);
  EXPECT_EQ(w.visible_rows, 4);
  EXPECT_EQ(w.visible_cols, 8);
  EXPECT_EQ(w.buffer_rows, 6);
  EXPECT_EQ(screen_text(w), "keep\n");
  resize_grid(w, 5, 12);
  EXPECT_EQ(w.buffer_rows, 7);
  EXPECT_EQ(w.buffer_cols, 14);
  EXPECT_EQ(w.cells.size(), 8u * 14u);
  EXPECT_EQ(screen_text(w), "");  // starts empty
}

TEST(Colours, MonochromeReductionAndNibbles) {
  reset_console();
  ASSERT_FALSE(g_colours.colour_display);
  EXPECT_EQ(reduce_for_display(1), 15);     // blue on black
  EXPECT_EQ(reduce_for_display(116), 240);  // red on white
  EXPECT_EQ(reduce_for_display(0x73), 15);
  g_colours.colour_display = true;
  EXPECT_EQ(reduce_for_display(116), 116);
  EXPECT_EQ(colour_nibble(255, 255, 255), 15);
  EXPECT_EQ(colour_nibble(128, 128, 128), 7);
  EXPECT_EQ(colour_nibble(0, 0, 0), 0);
  EXPECT_EQ(colour_nibble(255, 0, 0), 12);
  EXPECT_EQ(colour_nibble(0, 0, 128), 1);
}

TEST(Colours, DefaultColoursFromTheSystemColours) {
  kor::interp::g_set.reset();
  set_default_colours(true, Rgb{255, 255, 255}, Rgb{0, 0, 0});
  EXPECT_EQ(standard_attribute(), 240);
  EXPECT_EQ(say_attribute(), 240);
  EXPECT_EQ(enhanced_attribute(), 15);
  set_default_colours(true, Rgb{0, 0, 128}, Rgb{255, 255, 0});  // yellow on dark blue
  EXPECT_EQ(standard_attribute(), 0x1E);
  EXPECT_EQ(say_attribute(), 0x1E);
  EXPECT_EQ(enhanced_attribute(), 0xE1);
  EXPECT_EQ(saved_enhanced_attribute(), 0xE1);
  EXPECT_EQ(active_get_attribute(), 0xE1);
  set_default_colours(false, Rgb{0, 0, 128}, Rgb{255, 255, 0});
  EXPECT_EQ(standard_attribute(), 240);
  EXPECT_EQ(enhanced_attribute(), 15);
  EXPECT_FALSE(g_colours.colour_display);
  reset_console();
  kor::interp::g_set.reset();
}

// --- Output router and alternate file ---------------------------------------

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kor::interp::g_set.reset();
    reset_console();
    std::string pattern = (fs::temp_directory_path() / "kor_console_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    reset_console();
    kor::interp::g_set.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void out(const std::string& s) { output_text(s.data(), s.size()); }
  std::string file_text(const fs::path& p) {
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
  EXPECT_EQ(alternate_row(), 1);
  EXPECT_EQ(alternate_col(), 2);
  kor::interp::g_set.value[kor::interp::kSetConsole] = 0;
  out("e");
  EXPECT_EQ(output_column(), 3);  // the alternate column while the console is off
  close_alternate();
  EXPECT_FALSE(alternate_open());
  EXPECT_EQ(file_text(p), "ab\r\ncde");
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
  move_output_position(1, 0);  // above the row: a new page
  out("y");
  move_output_position(-3, -1);  // negatives count as 0: row 0 is above row 1
  close_alternate();
  EXPECT_EQ(file_text(p), "ab\r\n\r\n    x**\f\r\ny\f");
  EXPECT_EQ(console().cursor_row, 0);
  EXPECT_EQ(console().cursor_col, 0);
}

TEST_F(RouterTest, OpeningTruncatesAndResetsThePosition) {
  const fs::path p = dir_ / "old.txt";
  std::ofstream(p) << "previous contents";
  ASSERT_TRUE(open_alternate(p.string()));
  EXPECT_EQ(alternate_row(), 0);
  EXPECT_EQ(alternate_col(), 0);
  close_alternate();
  EXPECT_EQ(file_text(p), "");
  EXPECT_FALSE(open_alternate((dir_ / "no" / "such" / "dir.txt").string()));
  EXPECT_FALSE(alternate_open());
}

TEST_F(RouterTest, MessageTextUsesTheSayAttributeAndSkipsTheAlternateFile) {
  const fs::path p = dir_ / "msg.txt";
  ASSERT_TRUE(open_alternate(p.string()));
  kor::interp::g_set.value[kor::interp::kSetAlternate] = 1;
  kor::interp::g_set.value[kor::interp::kSetSayColor] = 0x4F;
  set_cursor(console(), 23, 0);
  write_message_text("Terminated!!");
  close_alternate();
  EXPECT_EQ(file_text(p), "");
  EXPECT_EQ(console().cell(23, 0).ch, 'T');
  EXPECT_EQ(console().cell(23, 0).attribute, 0x4F);
  EXPECT_EQ(screen_text(console()), std::string(23, '\n') + "Terminated!!\n");
}

// --- ? list wrapping -------------------------------------------------------

struct WrapCase {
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
