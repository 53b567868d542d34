// Painting a text window: the 4-pixel margin, runs of one attribute, empty
// cells in the window attribute's background, and the screen objects.
#include "win/grid_paint.h"

#include <gtest/gtest.h>

#include "host/main_window.h"
#include "win/input_queue.h"
#include "win/message_queue.h"
#include "win/presenter.h"
#include "win/virtual_keys.h"

namespace kor::win {
namespace {

constexpr Colour kNavy{0, 0, 128};
constexpr Colour kYellow{255, 255, 0};

struct Painted {
  TextWindow w = make_text_window(3, 10, 4, 10, 0xF0);
  kor::win::Surface surface{4 + 10 * 8 + 4, 4 + 3 * 17 + 4};
  Painted() {
    w.line_height = 17;
    w.char_width = 8;
  }
  void paint(bool colour = true) {
    kor::win::DeviceContext dc(surface, {0, 0}, surface.bounds());
    paint_text_window(dc, w, surface.bounds(), kor::win::Font::stock(kor::win::StockFont::kSystemFixed),
                      colour);
  }
  int count(const kor::win::Rect& r, Colour c) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += surface.pixel(x, y) == c;
    return n;
  }
};

TEST(ConsolePaint, CellsSitInsideTheMarginInTheirAttribute) {
  Painted p;
  // Row 1, columns 2..4: blanks in yellow on navy (0x1E); column 5 empty.
  p.w.cell(1, 2) = {' ', 0x1E};
  p.w.cell(1, 3) = {' ', 0x1E};
  p.w.cell(1, 4) = {'A', 0x1E};
  p.paint();
  EXPECT_EQ(cell_rect(p.w, 1, 2, 5), (kor::win::Rect{20, 21, 44, 38}));
  // The two blanks are navy over their whole cells, the full line height.
  EXPECT_EQ(p.count({20, 21, 36, 38}, kNavy), 16 * 17);
  // The letter cell: navy background with yellow ink, nothing else.
  const int ink = p.count({36, 21, 44, 38}, kYellow);
  EXPECT_GT(ink, 5);
  EXPECT_EQ(ink + p.count({36, 21, 44, 38}, kNavy), 8 * 17);
  // The margin and the empty cells show the window attribute's background
  // (0xF0: white).
  EXPECT_EQ(p.count({0, 0, 88, 4}, kor::win::kWhite), 88 * 4);
  EXPECT_EQ(p.count({0, 0, 4, 59}, kor::win::kWhite), 4 * 59);
  EXPECT_EQ(p.count({44, 21, 84, 38}, kor::win::kWhite), 40 * 17);
}

TEST(ConsolePaint, MonochromeAndHorizontalOffset) {
  Painted p;
  p.w.cell(0, 3) = {' ', 0x1E};  // navy: black on a monochrome display
  p.w.horizontal_offset = 2;
  p.paint(false);
  // Column 3 is shown as the second column.
  EXPECT_EQ(p.count({12, 4, 20, 21}, kor::win::kBlack), 8 * 17);
  EXPECT_EQ(p.count({4, 4, 12, 21}, kor::win::kWhite), 8 * 17);
}

TEST(ConsolePaint, BoxesAndLinesDrawOverTheBackground) {
  Painted p;
  ScreenObject box;
  box.kind = kObjectBox;
  box.left = 10;
  box.top = 10;
  box.right = 30;
  box.bottom = 20;
  box.count = 2;
  box.attribute = 0xF1;  // blue (0, 0, 128) on white
  p.w.objects.push_back(box);
  ScreenObject line;
  line.kind = kObjectLine;
  line.left = 40;
  line.top = 30;
  line.right = 52;
  line.bottom = 30;
  line.count = -1;  // dotted
  line.attribute = 0xF1;
  p.w.objects.push_back(line);
  p.paint();
  // Two frames, the inner one 2 pixels inside: x 10..29 and 12..27.
  EXPECT_EQ(p.surface.pixel(10, 10), kNavy);
  EXPECT_EQ(p.surface.pixel(29, 19), kNavy);
  EXPECT_EQ(p.surface.pixel(11, 11), kor::win::kWhite);
  EXPECT_EQ(p.surface.pixel(12, 12), kNavy);
  EXPECT_EQ(p.surface.pixel(27, 17), kNavy);
  EXPECT_EQ(p.surface.pixel(30, 10), kor::win::kWhite);
  EXPECT_EQ(p.surface.pixel(13, 13), kor::win::kWhite);
  // Dots: 40..42 on, 43..45 off, 46..48 on, 49..51 off, 52 excluded.
  std::string dots;
  for (int x = 40; x <= 52; ++x) dots += p.surface.pixel(x, 30) == kNavy ? '#' : '.';
  EXPECT_EQ(dots, "###...###....");
}

TEST(ConsolePaint, OnlyChangedRowsArePaintedAgain) {
  TextWindow w = make_text_window(3, 10, 4, 10, 0xF0);
  w.line_height = 17;
  PaintedGrid g;
  EXPECT_FALSE(g.changed_since_last(w).empty());  // the first time: everything
  EXPECT_TRUE(g.changed_since_last(w).empty());
  w.cell(2, 5) = {'x', 0xF0};
  const kor::win::Rect r = g.changed_since_last(w);
  EXPECT_EQ(r.top, 2 * 17 + 4);
  EXPECT_EQ(r.bottom, 3 * 17 + 4);
  EXPECT_TRUE(g.changed_since_last(w).empty());
  // A box that replaces another of the same count and id: all again.
  ScreenObject box;
  box.kind = kObjectBox;
  box.right = 10;
  w.objects.push_back(box);
  EXPECT_FALSE(g.changed_since_last(w).empty());
  w.objects.back().right = 20;
  EXPECT_FALSE(g.changed_since_last(w).empty());
  EXPECT_TRUE(g.changed_since_last(w).empty());
}

TEST(MainWindowKeys, KeysWithoutCharactersAndTheirModifiers) {
  namespace vk = kor::win::vk;
  namespace key = kor::win::key;
  struct Case {
    int vk;
    bool shift, ctrl;
    std::optional<int> code;
  } cases[] = {
      {vk::kHome, false, false, key::kHome},
      {vk::kHome, false, true, key::kCtrlHome},
      {vk::kUp, false, false, key::kUp},
      {vk::kDown, false, true, key::kCtrlDown},
      {vk::kPrior, false, false, key::kPgUp},
      {vk::kNext, false, true, key::kCtrlPgDn},
      {vk::kLeft, false, true, key::kCtrlLeft},
      {vk::kRight, false, false, key::kRight},
      {vk::kInsert, false, false, key::kIns},
      {vk::kDelete, false, false, key::kDel},
      {vk::kF1, false, false, 550},
      {vk::kF1 + 9, false, false, 559},
      {vk::kF1 + 1, true, false, 1651},
      {vk::kF1 + 5, false, true, 1555},
      {vk::kTab, true, false, -241},
      {vk::kTab, false, false, std::nullopt},
      {vk::kReturn, false, true, 513},
      {vk::kReturn, false, false, 13},  // its character message is swallowed
      {'A', false, false, std::nullopt},
      {vk::kEscape, false, false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kor::host::key_code_for_key_down(c.vk, c.shift, c.ctrl), c.code) << c.vk << c.shift << c.ctrl;
}

TEST(HeadlessPresenter, WaitsReturnAtOnceAndTheFetchHookFeedsWaitKey) {
  kor::win::install_presenter(nullptr);
  EXPECT_FALSE(kor::win::presenter().has_display());
  kor::win::reset_message_queue();
  EXPECT_FALSE(kor::win::wait_message(-1));  // nothing can come
  // A presenter's fetch hook: the first wait brings a key.
  kor::win::set_input_script("");
  int calls = 0;
  kor::win::g_fetch_input = [&](bool wait) {
    ++calls;
    if (wait) kor::win::post_key('z');
    return true;
  };
  EXPECT_EQ(kor::win::wait_key(), 'z');
  EXPECT_GE(calls, 1);
  kor::win::g_fetch_input = nullptr;
}

}  // namespace
}  // namespace kor::win
