// Presenters show the virtual screen and bring input in.  One is installed
// at a time: the headless presenter (no display; its input is the key
// script of input_queue.h) or the SDL presenter (a desktop window).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kor::win {

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual const char* name() const = 0;
  // Waits at most timeout_ms (-1: no limit, 0: not at all) for input and
  // posts what arrives through the input calls of message_queue.h; false
  // when nothing arrived.  A presenter without a display returns at once.
  virtual bool wait_for_input(int timeout_ms) = 0;
  // Brings the display up to date with the virtual screen.
  virtual void present() = 0;
  virtual bool has_display() const = 0;
};

// The headless presenter until another is installed.
Presenter& presenter();
void install_presenter(std::unique_ptr<Presenter> p);

// Called when the display of a presenter goes away (the X server ended):
// the run-time system ends the run there, by an exception; nothing may be
// drawn or awaited on that display any more.
extern std::function<void()> g_on_display_lost;

// The headless presenter.
std::unique_ptr<Presenter> make_headless_presenter();

// Composes the virtual screen and writes it as a PNG file; false when the
// file cannot be written.
bool write_screen_png(const std::string& path);

}  // namespace kor::win
