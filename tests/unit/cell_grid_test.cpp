// The text grid of a window: writing (runs, clipping, CR, LF, scrolling,
// BEL), the cursor rules, clearing, resizing and the screen text.
#include "win/cell_grid.h"

#include <gtest/gtest.h>

#include <string>

using namespace kor::win;

namespace {

// A small window: 5 visible rows of 10 columns, a buffer of 6 x 10 (so
// cells hold 7 rows).
TextWindow small_window() {
  return make_text_window(5, 10, 6, 10, 240);
}

// The write of the console: the cursor placed (when inside the buffer),
// then the text written at it.
void write(TextWindow& w, int row, int col, const std::string& s, int16_t attr = 240) {
  place_cursor(w, row, col);
  write_cells(w, s.data(), s.size(), attr);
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

class GridWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(GridWriteTest, StoresTextAndMovesTheCursor) {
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

INSTANTIATE_TEST_SUITE_P(Cases, GridWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridWrite, LineFeedOnLastVisibleRowScrollsExactlyOneLine) {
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

TEST(GridWrite, LineFeedBelowTheVisibleRowsStopsAtTheSpareRow) {
  TextWindow w = small_window();
  write(w, 5, 0, "a\nb\nc");
  EXPECT_EQ(w.cursor_row, 6);  // buffer rows + 1 cells: row 6 is the spare row
  EXPECT_EQ(row_text(w, 5), "a.........");
  EXPECT_EQ(row_text(w, 6), "c.........");  // "c" went over "b"
  EXPECT_EQ(screen_text(w), "");            // neither row is visible
}

TEST(GridWrite, WindowWithoutBufferMovesTheCursorOnly) {
  TextWindow w = small_window();
  w.flags = kWindowNoBuffer;
  write(w, 1, 1, "abc");
  EXPECT_EQ(w.cursor_col, 4);
  EXPECT_EQ(screen_text(w), "");
}

TEST(Cursor, PlaceCursorIgnoresPositionsOutsideTheBuffer) {
  TextWindow w = small_window();
  EXPECT_TRUE(place_cursor(w, 2, 3));
  const int outside[][2] = {{-1, 0}, {6, 0}, {100, 1}, {0, -1}, {0, 10}, {-5, -5}};
  for (const auto& p : outside) {
    EXPECT_FALSE(place_cursor(w, p[0], p[1]));
    EXPECT_EQ(w.cursor_row, 2) << p[0] << "," << p[1];
    EXPECT_EQ(w.cursor_col, 3) << p[0] << "," << p[1];
  }
  EXPECT_TRUE(place_cursor(w, 5, 9));  // the last buffer row and column are inside
  EXPECT_EQ(w.cursor_row, 5);
  EXPECT_EQ(w.cursor_col, 9);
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
  place_cursor(w, 2, 4);
  clear_to_end_of_window(w, 240);
  EXPECT_EQ(screen_text(w), "abcdefghij\nabcdefghij\nabcd\n");
  EXPECT_EQ(row_text(w, 5), "abcdefghij");  // below the last visible row
}

TEST(Clearing, EraseWindowEmptiesEverythingAndResetsCursorAndAttribute) {
  TextWindow w = small_window();
  write(w, 3, 3, "abc");
  write(w, 6 - 1, 0, "x\ny");  // the spare row too
  ScreenObject o;
  o.kind = kObjectBox;
  w.objects.push_back(o);
  w.next_object_id = 9;
  erase_window(w, 0x1F);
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

TEST(GridWrite, StoresTheAttributeWithEachCharacter) {
  TextWindow w = small_window();
  write(w, 0, 0, "ab", 0x1E);
  write(w, 0, 2, "c", 0x4F);
  EXPECT_EQ(w.cell(0, 0).attribute, 0x1E);
  EXPECT_EQ(w.cell(0, 1).attribute, 0x1E);
  EXPECT_EQ(w.cell(0, 2).attribute, 0x4F);
}

int g_bells = 0;

TEST(GridWrite, BellIsCalledForEachCharacterSevenAndNotStored) {
  TextWindow w = small_window();
  g_bells = 0;
  place_cursor(w, 1, 0);
  write_cells(w, "\a\ax\a", 4, 240, [] { ++g_bells; });
  EXPECT_EQ(g_bells, 3);
  EXPECT_EQ(screen_text(w), "\nx\n");
  write_cells(w, "\ay", 2, 240);  // no bell given: nothing rings, nothing stored
  EXPECT_EQ(screen_text(w), "\nxy\n");
}

TEST(GridWrite, ScrollUpOneLineEmptiesTheLastVisibleRowOnly) {
  TextWindow w = small_window();
  for (int r = 0; r < 6; ++r) write(w, r, 0, std::string(1, static_cast<char>('a' + r)));
  scroll_up_one_line(w);
  EXPECT_EQ(screen_text(w), "b\nc\nd\ne\n");
  EXPECT_EQ(row_text(w, 4), "..........");
  EXPECT_EQ(row_text(w, 5), "f.........");  // below the visible rows: kept
}

}  // namespace

// Frame rectangles worked out from the rules: left = c1 cw + 4,
// right = c2 cw + 4, top = r1 lh + 4; one row: bottom = top + 2; more rows:
// bottom = top + (|r2 - r1| + 1) lh - lh/2 + 1 and top + lh/2; two columns
// or more: left + cw/2, right + lh/2 - 1, and with an even lh left - 1,
// right + 1.
struct BoxCase {
  int lh, cw, r1, c1, r2, c2;
  kor::win::PixelBox expected;
};

class BoxFrameTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxFrameTest, FrameRectangleFollowsTheGrid) {
  const BoxCase& c = GetParam();
  EXPECT_EQ(kor::win::box_frame(c.lh, c.cw, c.r1, c.c1, c.r2, c.c2), c.expected);
}

const BoxCase kBoxCases[] = {
    {17, 8, 5, 10, 8, 40, {88, 97, 331, 150}},  // edges through the middle of rows 5 and 8
    {17, 8, 5, 10, 5, 40, {88, 89, 331, 91}},   // flat: two pixels along the top of row 5
    {16, 8, 5, 10, 8, 40, {87, 92, 332, 141}},  // even line height: one pixel wider each side
    {16, 8, 5, 10, 5, 40, {87, 84, 332, 86}},
    {17, 8, 2, 3, 6, 3, {28, 46, 28, 116}},      // one column: no half-cell shift
    {17, 8, 8, 10, 5, 40, {88, 148, 331, 201}},  // rows given upwards: the height of |r2 - r1|
    {12, 6, 0, 0, 1, 1, {6, 10, 16, 23}},        // 4+3-1, 4+6, 4+6+5+1, 4+2*12-6+1
};
INSTANTIATE_TEST_SUITE_P(Cases, BoxFrameTest, ::testing::ValuesIn(kBoxCases));

TEST(Boxes, AddBoxAppendsANumberedBoxInTheWindowGrid) {
  kor::win::TextWindow w = kor::win::make_text_window(25, 80, 26, 80, 240);
  w.line_height = 17;
  w.char_width = 8;
  kor::win::add_box(w, 5, 10, 8, 40, 2, 112);
  kor::win::add_box(w, 1, 1, 1, 2, 1, 240);
  ASSERT_EQ(w.objects.size(), 2u);
  const kor::win::ScreenObject& o = w.objects[0];
  EXPECT_EQ(o.kind, kor::win::kObjectBox);
  EXPECT_EQ(o.count, 2);
  EXPECT_EQ(o.attribute, 112);
  EXPECT_EQ((kor::win::PixelBox{o.left, o.top, o.right, o.bottom}), (kor::win::PixelBox{88, 97, 331, 150}));
  EXPECT_EQ(o.id, 2);
  EXPECT_EQ(w.objects[1].id, 3);
}
