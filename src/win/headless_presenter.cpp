// The presenter without a display.  Its keys, clicks and answers come from
// the script of input_queue.h; waiting for anything else returns at once.
#include "win/message_queue.h"
#include "win/presenter.h"
#include "win/window.h"

namespace kor::win {

std::function<void()> g_on_display_lost;

namespace {

class HeadlessPresenter : public Presenter {
 public:
  const char* name() const override { return "headless"; }
  bool wait_for_input(int) override { return false; }
  void present() override {}
  bool has_display() const override { return false; }
};

std::unique_ptr<Presenter>& installed() {
  static std::unique_ptr<Presenter> p = make_headless_presenter();
  return p;
}

}  // namespace

std::unique_ptr<Presenter> make_headless_presenter() {
  return std::make_unique<HeadlessPresenter>();
}

Presenter& presenter() {
  return *installed();
}

void install_presenter(std::unique_ptr<Presenter> p) {
  installed() = p ? std::move(p) : make_headless_presenter();
}

bool write_screen_png(const std::string& path) {
  if (g_before_present) g_before_present();
  Surface& screen = virtual_screen();
  compose_screen(screen);
  return screen.write_png(path);
}

}  // namespace kor::win
