// The progress dialog: its painting checked pixel by pixel against the
// layout rules (borders, bar frame, the blue part value / total of the
// bar's inside, the hatch of two-colour displays, the percentage), the
// dialog's life as a window over the main window, and the screens a PACK
// shows while it runs with the progress display on.
#include "win/progress_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "db/file_slots.h"
#include "db/memo_file.h"
#include "db/progress_display.h"
#include "db/table_operations.h"
#include "interp/set_options.h"
#include "win/dos_path.h"
#include "win/presenter.h"
#include "win/window.h"

namespace {

using namespace kor::win;

constexpr Colour kFace{192, 192, 192}, kGrey{128, 128, 128}, kYellow{255, 255, 0}, kBlue{0, 0, 255};

bool dark(Colour c) {
  return c.red < 96 && c.green < 96 && c.blue < 96;
}

// Pixels of a painted client area of 320 x 100: the bar's frame spans x 21..298
// and y 36..63, its inside x 22..297 (276 pixels) and y 37..62.
struct Painted {
  Surface s{320, 100};
  Painted(std::string_view title, int64_t value, int64_t total, bool colour) {
    DeviceContext dc{s, {0, 0}, s.bounds()};
    paint_progress(dc, s.bounds(), title, value, total, colour);
  }
  Colour at(int x, int y) const { return s.pixel(x, y); }
  int count(int y, int x0, int x1, Colour c) const {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += at(x, y) == c;
    return n;
  }
  bool any_dark(const Rect& r) const {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (dark(at(x, y))) return true;
    return false;
  }
};

TEST(ProgressPaint, BarFilledBlueForValueOverTotalOnColourDisplays) {
  EXPECT_EQ(progress_bar_rect({0, 0, 320, 100}), (Rect{21, 36, 299, 64}));
  // 40 of 100: 40% of the 276 pixels inside = 110 blue, the rest yellow.
  Painted p("Packing File C:\\KUNDEN.DBF", 40, 100, true);
  for (int y : {37, 40, 62}) {
    EXPECT_EQ(p.count(y, 22, 298, kBlue), 110) << y;
    EXPECT_EQ(p.count(y, 22, 298, kYellow), 276 - 110) << y;
    EXPECT_EQ(p.at(22, y), kBlue);
    EXPECT_EQ(p.at(131, y), kBlue);
    EXPECT_EQ(p.at(132, y), kYellow);
  }
  // The black frame.
  for (int x : {21, 100, 298}) {
    EXPECT_EQ(p.at(x, 36), kBlack) << x;
    EXPECT_EQ(p.at(x, 63), kBlack) << x;
  }
  EXPECT_EQ(p.at(21, 50), kBlack);
  EXPECT_EQ(p.at(298, 50), kBlack);
  // The sunken border, 4 pixels around the frame: grey above and left, white
  // below and right.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(p.at(21 - i, 50), kGrey) << i;
    EXPECT_EQ(p.at(100, 36 - i), kGrey) << i;
    EXPECT_EQ(p.at(298 + i, 50), kWhite) << i;
    EXPECT_EQ(p.at(100, 63 + i), kWhite) << i;
  }
  EXPECT_EQ(p.at(16, 50), kFace);
  // The raised border of the client area: white above and left, grey below and right.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.at(i, 50), kWhite) << i;
    EXPECT_EQ(p.at(160, i), kWhite) << i;
    EXPECT_EQ(p.at(319 - i, 50), kGrey) << i;
    EXPECT_EQ(p.at(160, 99 - i), kGrey) << i;
  }
  EXPECT_EQ(p.at(4, 50), kFace);
  EXPECT_EQ(p.at(160, 5), kFace);
  // The title in the upper quarter, the percentage in the middle of the bar
  // (over the yellow part at 40%), neither at the bar's ends.
  EXPECT_TRUE(p.any_dark({30, 8, 290, 31}));
  EXPECT_TRUE(p.any_dark({130, 40, 190, 60}));
  EXPECT_FALSE(p.any_dark({22, 37, 110, 63}));
  EXPECT_FALSE(p.any_dark({210, 37, 298, 63}));
  Painted untitled("", 40, 100, true);
  EXPECT_FALSE(untitled.any_dark({4, 4, 316, 31}));
}

TEST(ProgressPaint, PercentageTextFollowsTheValue) {
  // 1 of 1000 is under one pixel: no blue, but "0%" and "40%" differ in
  // the middle of the bar.
  Painted tiny("T", 1, 1000, true);
  EXPECT_EQ(tiny.count(40, 22, 298, kBlue), 0);
  Painted forty("T", 400, 1000, true), ninety("T", 990, 1000, true);
  bool differ = false;
  for (int y = 37; y < 63; ++y)
    for (int x = 140; x < 180; ++x)
      if (!(forty.at(x, y) == ninety.at(x, y)) && !(forty.at(x, y) == kBlue) && !(ninety.at(x, y) == kBlue))
        differ = true;
  EXPECT_TRUE(differ);
  Painted full("T", 1000, 1000, true);
  EXPECT_EQ(full.count(40, 22, 298, kBlue), 276);
  Painted over("T", 1500, 1000, true);
  EXPECT_EQ(over.count(40, 22, 298, kBlue), 276);
  Painted none("T", 0, 1000, true);
  EXPECT_EQ(none.count(40, 22, 298, kYellow), 276);
}

TEST(ProgressPaint, TwoColourDisplaysHatchTheFilledPartInTheTextColour) {
  Painted p("T", 50, 100, false);  // 138 pixels filled: x 22..159
  for (int y = 37; y < 42; ++y)
    for (int x = 22; x < 298; ++x) {
      const bool in_fill = x < 160;
      const bool line = ((x + y) % 8 == 0) || (((x - y) % 8 + 8) % 8 == 0);
      EXPECT_EQ(p.at(x, y), in_fill && line ? kBlack : kWhite) << x << "," << y;
    }
}

TEST(ProgressPaint, PercentIsRoundedDown) {
  struct {
    int64_t value, total;
    int percent;
  } cases[] = {{0, 100, 0}, {40, 100, 40}, {399, 1000, 39}, {1, 3, 33},
               {2, 3, 66},  {5, 3, 100},   {1, 0, 0},       {-4, 10, 0}};
  for (auto& c : cases) EXPECT_EQ(progress_percent(c.value, c.total), c.percent) << c.value << "/" << c.total;
}

// A display that keeps every screen it is asked to show.
class Recorder : public Presenter {
 public:
  std::vector<std::vector<Colour>> row_of_bar;  // the bar's inside, one row per screen
  std::function<void(Surface&)> look;
  int shown = 0;
  const char* name() const override { return "recorder"; }
  bool has_display() const override { return true; }
  bool wait_for_input(int) override { return false; }
  void present() override {
    ++shown;
    compose_screen(virtual_screen());
    if (look) look(virtual_screen());
  }
};

LResult plain(Hwnd h, unsigned m, WParam w, LParam l) {
  return def_window_proc(h, m, w, l);
}

struct ProgressWindow : ::testing::Test {
  Recorder* rec = nullptr;
  Hwnd main = 0;
  void SetUp() override {
    reset_window_system();
    auto r = std::make_unique<Recorder>();
    rec = r.get();
    install_presenter(std::move(r));
    WindowClass c;
    c.name = "kvTestMainW";
    c.procedure = plain;
    c.background = kWhite;
    ASSERT_TRUE(register_class(c));
    CreateParams p;
    p.class_name = c.name;
    p.style = kWsOverlapped | kWsVisible;
    p.rect = {100, 80, 700, 480};
    main = create_window(p);
    ASSERT_NE(main, 0);
    set_main_window(main);
    set_focus(main);
  }
  void TearDown() override {
    progress_dialog({}, 0, 0);
    kor::interp::g_set.value[kor::interp::kSetProgress] = 0;
    install_presenter(nullptr);
    set_main_window(0);
    reset_window_system();
  }
  // The blue pixels on a row inside the dialog's bar, on the screen.
  int blue_on_screen(Surface& s) const {
    const Hwnd d = progress_dialog_window();
    if (!d) return -1;
    const Point o = client_to_screen(d, {0, 0});
    const Rect client = get_client_rect(d);
    const Rect bar = progress_bar_rect(client);
    int n = 0;
    for (int x = bar.left + 1; x < bar.right - 1; ++x) n += s.pixel(o.x + x, o.y + bar.top + 2) == kBlue;
    return n;
  }
};

TEST_F(ProgressWindow, CreatedOverTheMainWindowUpdatedAndDestroyed) {
  progress_dialog("Index KUNDEN to NAME", 0, 50);
  const Hwnd d = progress_dialog_window();
  ASSERT_NE(d, 0);
  EXPECT_TRUE(is_window_visible(d));
  EXPECT_EQ(get_focus(), main);  // the focus went back
  const Rect w = get_window_rect(d), m = get_window_rect(main);
  EXPECT_LE(std::abs((w.left + w.right) - (m.left + m.right)), 1);
  EXPECT_LE(std::abs((w.top + w.bottom) - (m.top + m.bottom)), 1);
  EXPECT_EQ(rec->shown, 1);

  int blue = -2;
  rec->look = [&](Surface& s) { blue = blue_on_screen(s); };
  progress_dialog({}, 20, 0);  // 40%
  EXPECT_EQ(rec->shown, 2);
  EXPECT_EQ(blue, 20 * (get_client_rect(d).width() - 2 * 21 - 2) / 50);
  progress_dialog({}, 20, 0);  // the same percentage: not shown again
  EXPECT_EQ(rec->shown, 2);
  progress_dialog({}, 50, 0);
  EXPECT_EQ(blue, get_client_rect(d).width() - 2 * 21 - 2);

  // Destroyed: the main window's white is back where the bar was.
  const Point o = client_to_screen(d, {0, 0});
  const Rect bar = progress_bar_rect(get_client_rect(d));
  progress_dialog({}, 0, 0);
  EXPECT_EQ(progress_dialog_window(), 0);
  EXPECT_FALSE(is_window(d));
  compose_screen(virtual_screen());
  EXPECT_EQ(virtual_screen().pixel(o.x + bar.left + 5, o.y + bar.top + 2), kWhite);
  // Updates without a dialog do nothing.
  progress_dialog({}, 10, 0);
  EXPECT_EQ(progress_dialog_window(), 0);
}

TEST_F(ProgressWindow, ANewTitleStartsANewBar) {
  progress_dialog("Index A to X", 0, 10);
  progress_dialog({}, 10, 0);
  const Hwnd first = progress_dialog_window();
  int blue = -2;
  rec->look = [&](Surface& s) { blue = blue_on_screen(s); };
  progress_dialog("Index A to Y", 0, 10);
  ASSERT_NE(progress_dialog_window(), 0);
  EXPECT_NE(progress_dialog_window(), first);
  EXPECT_FALSE(is_window(first));  // one dialog at a time
  EXPECT_EQ(get_window_text(progress_dialog_window()), "Index A to Y");
  EXPECT_EQ(blue, 0);
}

namespace fs = std::filesystem;

struct ProgressOperation : ProgressWindow {
  fs::path root;
  void SetUp() override {
    ProgressWindow::SetUp();
    root = fs::temp_directory_path() / ("kor_progress_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    initialise_drives(root.string(), "");
    kor::db::file_slots().reset(kor::db::kDefaultFileSlots);
  }
  void TearDown() override {
    kor::db::memo_files().close_all();
    kor::db::file_slots().close_all();
    fs::remove_all(root);
    ProgressWindow::TearDown();
  }
  // 300 records, every third deleted.
  void make(kor::db::TableFile& t) {
    ASSERT_EQ(t.create("C:\\T.DBF", {{"NAME", 'C', 8, 0}}), 0);
    for (int i = 1; i <= 300; ++i) {
      ASSERT_EQ(t.start_append(), 0);
      t.set_character(0, "R" + std::to_string(i));
      if (i % 3 == 0) t.set_deleted(true);
      ASSERT_EQ(t.flush_record(), 0);
    }
  }
};

TEST_F(ProgressOperation, PackShowsTheBarGrowingAndClosesIt) {
  kor::db::TableFile t;
  make(t);
  std::vector<int> widths;
  std::vector<std::string> titles;
  rec->look = [&](Surface& s) {
    widths.push_back(blue_on_screen(s));
    if (Hwnd d = progress_dialog_window()) titles.push_back(get_window_text(d));
  };
  kor::interp::g_set.value[kor::interp::kSetProgress] = 1;
  {
    kor::db::ProgressDisplay shown(t.record_count());
    ASSERT_EQ(kor::db::pack_table(t, nullptr, false, shown.hooks()), 0);
  }
  EXPECT_EQ(progress_dialog_window(), 0);
  EXPECT_EQ(t.record_count(), 200u);
  // Every 10 records, each new percentage shown once: 3%, 6%, ..., 100%
  // after the opening screen with an empty bar.
  ASSERT_EQ(widths.size(), 31u);
  EXPECT_EQ(widths.front(), 0);
  EXPECT_EQ(widths.back(), 276);
  // At record 120 of 300 (40%): 120 x 276 / 300 pixels.
  EXPECT_NE(std::find(widths.begin(), widths.end(), 110), widths.end());
  EXPECT_TRUE(std::is_sorted(widths.begin(), widths.end()));
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front().rfind("Packing File ", 0), 0u) << titles.front();
  t.close();
}

TEST_F(ProgressOperation, NothingShownWithTheSwitchOffAndClosedAfterAnError) {
  kor::db::TableFile t;
  make(t);
  {
    kor::db::ProgressDisplay shown(t.record_count());
    EXPECT_FALSE(shown.hooks().message);
    ASSERT_EQ(kor::db::pack_table(t, nullptr, false, shown.hooks()), 0);
  }
  EXPECT_EQ(rec->shown, 0);
  kor::interp::g_set.value[kor::interp::kSetProgress] = 1;
  bool seen = false;
  rec->look = [&](Surface&) { seen = seen || progress_dialog_window() != 0; };
  {
    kor::db::ProgressDisplay shown(t.record_count());
    kor::db::SortOptions o;
    o.target = "C:\\NO\\SUCH\\DIR\\S.DBF";
    o.fields = {0};
    o.progress = shown.hooks();
    EXPECT_NE(kor::db::sort_table(t, o), 0);
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(progress_dialog_window(), 0);
  t.close();
}

}  // namespace
