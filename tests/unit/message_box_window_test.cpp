// The message box drawn on the virtual screen, answered by keys and the
// mouse that a presenter brings in.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "win/message_box.h"
#include "win/message_queue.h"
#include "win/presenter.h"
#include "win/sdl_presenter.h"
#include "win/virtual_keys.h"
#include "win/window.h"

namespace kor::win {
namespace {

// A presenter with a display whose input is a list of steps, one per wait;
// it keeps the screen it was last asked to show.
class ScriptedPresenter : public Presenter {
 public:
  std::vector<std::function<void()>> steps;
  size_t next = 0;
  Surface shown{800, 600};
  const char* name() const override { return "scripted"; }
  bool has_display() const override { return next < steps.size(); }
  void present() override {
    compose_screen(virtual_screen());
    shown.copy_from(virtual_screen(), virtual_screen().bounds(), 0, 0);
  }
  bool wait_for_input(int) override {
    if (next >= steps.size()) return false;
    steps[next++]();
    return true;
  }
};

struct MessageBoxWindow : ::testing::Test {
  ScriptedPresenter* p = nullptr;
  void SetUp() override {
    reset_window_system();
    reset_message_queue();
    reset_key_state();
    auto owned = std::make_unique<ScriptedPresenter>();
    p = owned.get();
    install_presenter(std::move(owned));
  }
  void TearDown() override {
    install_presenter(nullptr);
    reset_window_system();
    reset_message_queue();
  }
  void key(int vk_code) {
    p->steps.push_back([vk_code] { post_key_input(kWmKeyDown, static_cast<WParam>(vk_code), 1); });
  }
  void chr(uint8_t c) {
    p->steps.push_back([c] { post_char_input(kWmChar, c, 1); });
  }
};

TEST_F(MessageBoxWindow, EnterTakesTheFocusedButtonAndTabMovesTheFocus) {
  chr(13);
  EXPECT_EQ(modal_message_box("Really?", "!!Bitte bestaetigen !!", kMbYesNoCancel), kIdYes);
  key(vk::kTab);
  chr(13);
  EXPECT_EQ(modal_message_box("Really?", "!!Bitte bestaetigen !!", kMbYesNoCancel), kIdNo);
  key(vk::kLeft);  // from the default (second) button back to the first
  chr(13);
  EXPECT_EQ(modal_message_box("Really?", "Q", kMbOkCancel | kMbDefButton2), kIdOk);
}

TEST_F(MessageBoxWindow, EscapeCancelsWhereThereIsACancelButton) {
  chr(27);
  EXPECT_EQ(modal_message_box("x", "c", kMbOkCancel), kIdCancel);
  chr(27);
  EXPECT_EQ(modal_message_box("x", "c", kMbOk), kIdOk);
  // Abort, Retry, Ignore has no Cancel: Esc is not an answer; with no more
  // input the box gives its default.
  chr(27);
  EXPECT_EQ(modal_message_box("x", "c", kMbAbortRetryIgnore | kMbDefButton3), kIdIgnore);
}

TEST_F(MessageBoxWindow, IsDrawnWithItsCaptionAndAnsweredByAClick) {
  // The box is centred; its buttons lie in its lower part.  The click goes
  // where the screen shows the third button's face.
  p->steps.push_back([this] {
    // The first row that crosses three grey button faces (runs of 60 to
    // 72 grey pixels), left to right.
    std::vector<int> starts;
    int y = 0;
    for (; y < 600 && starts.size() != 3; ++y) {
      starts.clear();
      for (int x = 0, run = 0; x <= 800; ++x) {
        if (x < 800 && p->shown.pixel(x, y) == Colour{192, 192, 192}) {
          ++run;
          continue;
        }
        if (run >= 60 && run <= 72) starts.push_back(x - run);
        run = 0;
      }
    }
    ASSERT_EQ(starts.size(), 3u);
    post_mouse_input(kWmLButtonDown, {starts[2] + 20, y + 4}, kMkLButton);
  });
  EXPECT_EQ(modal_message_box("Not a numeric value.\nProgram-BOX, Line 4.", "!!!Fehler !!!",
                              kMbAbortRetryIgnore | kMbIconHand),
            kIdIgnore);
  // The caption bar was drawn in the active colour, and the red icon.
  int navy = 0, red = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      navy += p->shown.pixel(x, y) == Colour{0, 0, 128};
      red += p->shown.pixel(x, y) == Colour{255, 0, 0};
    }
  EXPECT_GT(navy, 1000);
  EXPECT_GT(red, 300);
}

}  // namespace
}  // namespace kor::win
