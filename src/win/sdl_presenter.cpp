#include "win/sdl_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "win/cursor.h"
#include "win/device_context.h"
#include "win/message_queue.h"
#include "win/virtual_keys.h"
#include "win/window.h"

namespace kor::win {

namespace {

// SDL is loaded when a display is wanted, so that a run without one does
// not spend its start loading SDL and the libraries it depends on.
struct SdlApi {
  decltype(&::SDL_Init) Init = nullptr;
  decltype(&::SDL_CreateWindow) CreateWindow = nullptr;
  decltype(&::SDL_SetHint) SetHint = nullptr;
  decltype(&::SDL_GetWindowSurface) GetWindowSurface = nullptr;
  decltype(&::SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects = nullptr;
  decltype(&::SDL_ConvertPixels) ConvertPixels = nullptr;
  decltype(&::SDL_LockSurface) LockSurface = nullptr;
  decltype(&::SDL_UnlockSurface) UnlockSurface = nullptr;
  decltype(&::SDL_StartTextInput) StartTextInput = nullptr;
  decltype(&::SDL_FreeCursor) FreeCursor = nullptr;
  decltype(&::SDL_DestroyWindow) DestroyWindow = nullptr;
  decltype(&::SDL_Quit) Quit = nullptr;
  decltype(&::SDL_WaitEvent) WaitEvent = nullptr;
  decltype(&::SDL_WaitEventTimeout) WaitEventTimeout = nullptr;
  decltype(&::SDL_PollEvent) PollEvent = nullptr;
  decltype(&::SDL_ShowCursor) ShowCursor = nullptr;
  decltype(&::SDL_CreateSystemCursor) CreateSystemCursor = nullptr;
  decltype(&::SDL_SetCursor) SetCursor = nullptr;
  decltype(&::SDL_GetModState) GetModState = nullptr;
  decltype(&::SDL_GetMouseState) GetMouseState = nullptr;
  decltype(&::SDL_GetWindowWMInfo) GetWindowWMInfo = nullptr;
  decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
  decltype(&::SDL_GetWindowPixelFormat) GetWindowPixelFormat = nullptr;
  bool loaded = false;
};

SdlApi g_sdl;

const SdlApi& sdl() {
  return g_sdl;
}

template <typename F>
bool bind(void* lib, F& fn, const char* name) {
  fn = reinterpret_cast<F>(dlsym(lib, name));
  return fn != nullptr;
}

bool load_sdl() {
  if (g_sdl.loaded) return true;
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  SdlApi api;
  const bool ok =
      bind(lib, api.Init, "SDL_Init") && bind(lib, api.CreateWindow, "SDL_CreateWindow") &&
      bind(lib, api.SetHint, "SDL_SetHint") && bind(lib, api.GetWindowSurface, "SDL_GetWindowSurface") &&
      bind(lib, api.UpdateWindowSurfaceRects, "SDL_UpdateWindowSurfaceRects") &&
      bind(lib, api.ConvertPixels, "SDL_ConvertPixels") && bind(lib, api.LockSurface, "SDL_LockSurface") &&
      bind(lib, api.UnlockSurface, "SDL_UnlockSurface") &&
      bind(lib, api.StartTextInput, "SDL_StartTextInput") && bind(lib, api.FreeCursor, "SDL_FreeCursor") &&
      bind(lib, api.DestroyWindow, "SDL_DestroyWindow") && bind(lib, api.Quit, "SDL_Quit") &&
      bind(lib, api.WaitEvent, "SDL_WaitEvent") && bind(lib, api.WaitEventTimeout, "SDL_WaitEventTimeout") &&
      bind(lib, api.PollEvent, "SDL_PollEvent") && bind(lib, api.ShowCursor, "SDL_ShowCursor") &&
      bind(lib, api.CreateSystemCursor, "SDL_CreateSystemCursor") &&
      bind(lib, api.SetCursor, "SDL_SetCursor") && bind(lib, api.GetModState, "SDL_GetModState") &&
      bind(lib, api.GetMouseState, "SDL_GetMouseState") &&
      bind(lib, api.GetWindowWMInfo, "SDL_GetWindowWMInfo") &&
      bind(lib, api.GetCurrentVideoDriver, "SDL_GetCurrentVideoDriver") &&
      bind(lib, api.GetWindowPixelFormat, "SDL_GetWindowPixelFormat");
  if (!ok) {
    dlclose(lib);
    return false;
  }
  api.loaded = true;
  g_sdl = api;
  return true;
}

// The X server going away.  Xlib's own handling of a broken connection
// ends the process with exit(1) from inside the library call that noticed
// it; the static destructors then call into the dead connection again and
// wait there for ever.  Our handlers only note the loss and return (Xlib
// then fails every further call on that display); the presenter stops
// calling SDL and lets the run end by the ordinary path.  The waits poll
// the connection themselves: SDL's own wait would go on polling a hung-up
// connection, and its wake-up goes through a second connection of its own
// whose loss Xlib would still answer with exit(1).
bool g_display_lost = false;

int note_io_error(Display*) {
  g_display_lost = true;
  return 0;
}

void note_io_error_exit(Display*, void*) {
  g_display_lost = true;
}

// Installs the handlers on the X display of the window, through the Xlib
// that SDL has loaded; the connection's file descriptor, -1 when there is
// none (another video driver).
int watch_x_connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!x11) return -1;
  using SetHandler = int (*(*)(int (*)(Display*)))(Display*);
  using SetExitHandler = void (*)(Display*, void (*)(Display*, void*), void*);
  auto set_handler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"));
  auto set_exit_handler = reinterpret_cast<SetExitHandler>(dlsym(x11, "XSetIOErrorExitHandler"));
  auto connection_number = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XConnectionNumber"));
  // Without the exit handler (an Xlib before 1.8) a returning handler is
  // followed by exit(1) all the same: leave Xlib's handling alone then.
  if (!set_handler || !set_exit_handler || !connection_number) return -1;
  set_handler(note_io_error);
  set_exit_handler(info.info.x11.display, note_io_error_exit, nullptr);
  return connection_number(info.info.x11.display);
}

int virtual_key_of(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return vk::kF1 + (k - SDLK_F1);
  if (k >= SDLK_F13 && k <= SDLK_F16) return vk::kF1 + 12 + (k - SDLK_F13);
  switch (k) {
    case SDLK_BACKSPACE: return vk::kBack;
    case SDLK_TAB: return vk::kTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::kReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return vk::kShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return vk::kControl;
    case SDLK_LALT:
    case SDLK_RALT: return vk::kMenu;
    case SDLK_PAUSE: return vk::kPause;
    case SDLK_CAPSLOCK: return vk::kCapital;
    case SDLK_ESCAPE: return vk::kEscape;
    case SDLK_SPACE: return vk::kSpace;
    case SDLK_PAGEUP: return vk::kPrior;
    case SDLK_PAGEDOWN: return vk::kNext;
    case SDLK_END: return vk::kEnd;
    case SDLK_HOME: return vk::kHome;
    case SDLK_LEFT: return vk::kLeft;
    case SDLK_UP: return vk::kUp;
    case SDLK_RIGHT: return vk::kRight;
    case SDLK_DOWN: return vk::kDown;
    case SDLK_INSERT: return vk::kInsert;
    case SDLK_DELETE: return vk::kDelete;
    case SDLK_KP_MULTIPLY: return vk::kMultiply;
    case SDLK_KP_PLUS: return vk::kAdd;
    case SDLK_KP_MINUS: return vk::kSubtract;
    case SDLK_KP_PERIOD: return vk::kDecimal;
    case SDLK_KP_DIVIDE: return vk::kDivide;
    case SDLK_NUMLOCKCLEAR: return vk::kNumLock;
    case SDLK_SCROLLLOCK: return vk::kScroll;
    default: break;
  }
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return vk::kNumpad0 + 1 + (k - SDLK_KP_1);
  if (k == SDLK_KP_0) return vk::kNumpad0;
  return 0;
}

// The ANSI byte of a Unicode character; 0 when the set has none.
uint8_t ansi_of(uint32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return static_cast<uint8_t>(u);
  for (int b = 0x80; b < 0xA0; ++b) {
    if (charset_to_unicode(static_cast<uint8_t>(b), kAnsiCharset) == u) return static_cast<uint8_t>(b);
  }
  return 0;
}

std::vector<uint32_t> decode_utf8(const char* s) {
  std::vector<uint32_t> out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p;) {
    uint32_t u = *p;
    int extra = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
    if (extra) u &= 0x3F >> extra;
    ++p;
    for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) u = (u << 6) | (*p & 0x3F);
    out.push_back(u);
  }
  return out;
}

WParam mouse_flags(uint32_t buttons) {
  WParam f = 0;
  if (buttons & SDL_BUTTON_LMASK) f |= kMkLButton;
  if (buttons & SDL_BUTTON_RMASK) f |= kMkRButton;
  if (buttons & SDL_BUTTON_MMASK) f |= kMkMButton;
  const SDL_Keymod mod = sdl().GetModState();
  if (mod & KMOD_SHIFT) f |= kMkShift;
  if (mod & KMOD_CTRL) f |= kMkControl;
  return f;
}

class SdlPresenter : public Presenter {
 public:
  bool start() {
    if (sdl().Init(SDL_INIT_VIDEO) != 0) return false;
    // A display nobody sees is none: when the X server cannot be reached
    // SDL settles for its off-screen or dummy driver, unless those were
    // asked for by name.
    const char* driver = sdl().GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!driver ||
        ((!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) && !(asked && *asked)))
      return false;
    Surface& screen = virtual_screen();
    window_ = sdl().CreateWindow("Korvan", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, screen.width(),
                                 screen.height(), 0);
    if (!window_) return false;
    // The window's own frame buffer (shared memory with the X server where
    // it can be): only the changed rectangles are copied into it and sent.
    // Not one that SDL would keep in a texture of a 3-D renderer, which
    // copies and sends the whole window at each change.
    sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!sdl().GetWindowSurface(window_)) return false;
    sdl().StartTextInput();
    x_connection_ = watch_x_connection(window_);
    // The display's colours from the window's depth: 2 for one bit, 16 for
    // four, 256 (as many as a palette holds) for more.
    const int bits = static_cast<int>(SDL_BITSPERPIXEL(sdl().GetWindowPixelFormat(window_)));
    if (bits > 0) display_caps().num_colors = bits <= 1 ? 2 : bits <= 4 ? 16 : 256;
    full_ = true;
    return true;
  }
  ~SdlPresenter() override {
    // Every SDL call would go to the dead connection.
    if (g_display_lost) return;
    for (SDL_Cursor*& c : cursors_)
      if (c) sdl().FreeCursor(c);
    if (window_) sdl().DestroyWindow(window_);
    sdl().Quit();
  }

  const char* name() const override { return "sdl"; }
  bool has_display() const override { return !g_display_lost; }

  void present() override {
    if (g_display_lost) return display_gone();
    Surface& screen = virtual_screen();
    std::vector<Rect> parts = compose_screen_parts(screen);
    if (full_) parts.assign(1, screen.bounds());
    if (!parts.empty()) show(screen, parts);
    apply_cursor();
    if (g_display_lost) display_gone();
  }

  bool wait_for_input(int timeout_ms) override {
    if (g_display_lost) display_gone();
    SDL_Event e;
    bool input = false;
    if (x_connection_ >= 0) {
      // What has arrived; with nothing there, a wait on the connection.
      bool any = false;
      while (!g_display_lost && sdl().PollEvent(&e)) {
        any = true;
        input = translate(e) || input;
      }
      if (!any && !g_display_lost && timeout_ms != 0) {
        pollfd p{x_connection_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))
          g_display_lost = true;
        while (!g_display_lost && sdl().PollEvent(&e)) input = translate(e) || input;
      }
    } else {
      const int got = timeout_ms < 0 ? sdl().WaitEvent(&e) : sdl().WaitEventTimeout(&e, timeout_ms);
      if (got && !g_display_lost) {
        input = translate(e);
        while (!g_display_lost && sdl().PollEvent(&e)) input = translate(e) || input;
      }
    }
    if (g_display_lost) display_gone();
    return input;
  }

 private:
  // The run cannot go on without its display: the hook ends it (it does
  // not return); without one the waits find no more input.
  static void display_gone() {
    if (g_on_display_lost) g_on_display_lost();
  }

  // Copies the parts of the screen into the window's frame buffer and
  // sends those rectangles to the display.
  void show(const Surface& screen, const std::vector<Rect>& parts) {
    // Taken again each time: a size change makes SDL replace it.
    SDL_Surface* target = sdl().GetWindowSurface(window_);
    if (!target) return;
    if (SDL_MUSTLOCK(target) && sdl().LockSurface(target) != 0) return;
    const Rect bounds = intersect(screen.bounds(), Rect{0, 0, target->w, target->h});
    const int bytes = target->format->BytesPerPixel;
    const int stride = cairo_stride(screen);
    sent_.clear();
    for (const Rect& part : parts) {
      const Rect r = intersect(part, bounds);
      if (r.empty()) continue;
      const uint32_t* from = screen.row(r.top) + r.left;
      uint8_t* to = static_cast<uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(r.top) * target->pitch +
                    static_cast<ptrdiff_t>(r.left) * bytes;
      if (target->format->format == SDL_PIXELFORMAT_RGB888) {
        for (int y = 0; y < r.height(); ++y)
          std::memcpy(to + static_cast<ptrdiff_t>(y) * target->pitch,
                      reinterpret_cast<const uint8_t*>(from) + static_cast<ptrdiff_t>(y) * stride,
                      static_cast<size_t>(r.width()) * 4);
      } else {
        sdl().ConvertPixels(r.width(), r.height(), SDL_PIXELFORMAT_RGB888, from, stride,
                            target->format->format, to, target->pitch);
      }
      sent_.push_back(SDL_Rect{r.left, r.top, r.width(), r.height()});
    }
    if (SDL_MUSTLOCK(target)) sdl().UnlockSurface(target);
    if (!sent_.empty() &&
        sdl().UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size())) == 0)
      full_ = false;
  }

  static int cairo_stride(const Surface& s) {
    return s.height() > 1 ? static_cast<int>(reinterpret_cast<const uint8_t*>(s.row(1)) -
                                             reinterpret_cast<const uint8_t*>(s.row(0)))
                          : s.width() * 4;
  }

  void apply_cursor() {
    const int c = current_cursor();
    sdl().ShowCursor(cursor_shown() ? SDL_ENABLE : SDL_DISABLE);
    if (c == shown_cursor_) return;
    shown_cursor_ = c;
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (c) {
      case kCursorCross: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
      case kCursorWait: id = SDL_SYSTEM_CURSOR_WAIT; break;
      case kCursorIBeam: id = SDL_SYSTEM_CURSOR_IBEAM; break;
      case kCursorSizeAll: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
      case kCursorNo: id = SDL_SYSTEM_CURSOR_NO; break;
      case kCursorHand: id = SDL_SYSTEM_CURSOR_HAND; break;
      default: break;
    }
    SDL_Cursor*& made = cursors_[id];
    if (!made) made = sdl().CreateSystemCursor(id);
    if (made) sdl().SetCursor(made);
  }

  bool translate(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        if (Hwnd h = get_active_window()) post_message(h, kWmSysCommand, kScClose);
        return true;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          full_ = true;
          present();
        }
        return false;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        const int v = virtual_key_of(e.key.keysym.sym);
        if (!v) return false;
        set_key_down(v, down);
        const SDL_Keymod mod = static_cast<SDL_Keymod>(e.key.keysym.mod);
        set_key_down(vk::kShift, mod & KMOD_SHIFT);
        set_key_down(vk::kControl, mod & KMOD_CTRL);
        set_key_down(vk::kMenu, mod & KMOD_ALT);
        const bool alt = mod & KMOD_ALT;
        LParam data = 1 | (static_cast<LParam>(e.key.keysym.scancode & 0xFF) << 16);
        if (alt) data |= LParam{1} << 29;
        if (!down)
          data |= (LParam{1} << 30) | (LParam{1} << 31);
        else if (e.key.repeat)
          data |= LParam{1} << 30;
        post_key_input(down ? (alt ? kWmSysKeyDown : kWmKeyDown) : (alt ? kWmSysKeyUp : kWmKeyUp),
                       static_cast<WParam>(v), data);
        if (down && !alt) {
          // The characters that text input does not give.
          int ch = 0;
          if (v == vk::kReturn)
            ch = (mod & KMOD_CTRL) ? 10 : 13;
          else if (v == vk::kEscape)
            ch = 27;
          else if (v == vk::kTab)
            ch = 9;
          else if (v == vk::kBack)
            ch = 8;
          else if ((mod & KMOD_CTRL) && v >= 'A' && v <= 'Z')
            ch = v - 'A' + 1;
          if (ch) post_char_input(kWmChar, static_cast<uint8_t>(ch), data);
        }
        return true;
      }
      case SDL_TEXTINPUT: {
        if (sdl().GetModState() & (KMOD_CTRL | KMOD_ALT)) return false;
        bool any = false;
        for (uint32_t u : decode_utf8(e.text.text)) {
          if (uint8_t b = ansi_of(u); b >= 32) {
            post_char_input(kWmChar, b, 1);
            any = true;
          }
        }
        return any;
      }
      case SDL_MOUSEMOTION:
        post_mouse_input(kWmMouseMove, {e.motion.x, e.motion.y}, mouse_flags(e.motion.state));
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        unsigned m = 0;
        if (e.button.button == SDL_BUTTON_LEFT)
          m = down ? kWmLButtonDown : kWmLButtonUp;
        else if (e.button.button == SDL_BUTTON_RIGHT)
          m = down ? kWmRButtonDown : kWmRButtonUp;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
          m = down ? kWmMButtonDown : kWmMButtonUp;
        if (!m) return false;
        post_mouse_input(m, {e.button.x, e.button.y}, mouse_flags(sdl().GetMouseState(nullptr, nullptr)));
        return true;
      }
      default: return false;
    }
  }

  int x_connection_ = -1;  // the X connection's descriptor, -1 for none
  SDL_Window* window_ = nullptr;
  std::vector<SDL_Rect> sent_;
  bool full_ = true;
  int shown_cursor_ = -1;
  SDL_Cursor* cursors_[SDL_NUM_SYSTEM_CURSORS] = {};
};

}  // namespace

std::unique_ptr<Presenter> make_sdl_presenter() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || !load_sdl()) return nullptr;
  auto p = std::make_unique<SdlPresenter>();
  if (!p->start()) return nullptr;
  return p;
}

}  // namespace kor::win
