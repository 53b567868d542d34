/*
 * Keeps the classes and windows of a Windows-like window system and composes their images onto one
 * virtual screen. Windows live in g_windows by handle; a top-level window owns an image, and its
 * children draw on that same image, offset and clipped by their ancestors. send_message calls a
 * class procedure directly, and that procedure may destroy windows, so a window pointer held
 * across it can be stale and has to be looked up again by handle. Invalid areas wait for
 * window_needing_paint and begin_paint, while image damage and g_layout_changed tell
 * compose_screen_parts what to copy to the screen.
 */
#include "win/window.h"

#include <map>
#include <optional>

#include "win/caret.h"
#include "win/cursor.h"
#include "win/system_metrics.h"
#include "win/timers.h"

namespace kor::win {

namespace {

struct Window {
  Hwnd handle = 0;
  // Points into g_classes; a std::map keeps its nodes in place, and unregister_class refuses while
  // a window uses the class, so the pointer holds.
  const WindowClass* cls = nullptr;
  std::string caption;
  unsigned style = 0;
  Rect rect;  // screen pixels (top level) or parent client pixels (child)
  Hwnd parent = 0;
  std::vector<uint8_t> extra;
  std::vector<void*> data = std::vector<void*>(4, nullptr);
  bool visible = false;
  bool iconic = false;
  // One rectangle around everything that needs painting, not a list: invalidating two far corners
  // takes in all that lies between.
  Rect invalid;  // client pixels
  bool erase = false;
  std::unique_ptr<Surface> image;  // top level only
  bool frame_stale = true;         // the frame and caption are drawn when composed
  std::vector<Hwnd> children;
};

std::map<std::string, WindowClass> g_classes;
std::map<Hwnd, std::unique_ptr<Window>> g_windows;
std::vector<Hwnd> g_z_order;  // top-level windows, bottom first
Hwnd g_next_handle = 1;
Hwnd g_focus = 0, g_active = 0, g_capture = 0;
std::unique_ptr<Surface> g_screen;
// Set by whatever moves, shows, hides, reorders or re-frames a window; the next composition then
// redraws the whole screen instead of the damaged parts.
bool g_layout_changed = true;
std::optional<Rect> g_last_caret;  // screen pixels, as composed last

constexpr Colour kDesktop{0, 128, 128};
constexpr Colour kFrameGrey{192, 192, 192};
constexpr Colour kActiveCaption{0, 0, 128};

Window* find(Hwnd h) {
  auto it = g_windows.find(h);
  return it == g_windows.end() ? nullptr : it->second.get();
}

bool is_child(const Window& w) {
  // Both are needed: a window with a parent but without kWsChild is top level, with its own image
  // and its place in g_z_order.
  return (w.style & kWsChild) && w.parent;
}

Window* top_level_of(Window* w) {
  while (w && is_child(*w)) w = find(w->parent);
  return w;
}

// The client area's top left within the top-level window's image.
Point client_origin_in_image(const Window& w) {
  // A top-level window's own position is left out, since its image starts at its corner. With
  // insets of 4 and 24 in the parent, a frameless child at (10, 20) starts at (14, 44).
  const Rect in = non_client_insets(w.style);
  Point p{in.left, in.top};
  if (is_child(w)) {
    const Window* parent = find(w.parent);
    if (parent) {
      const Point po = client_origin_in_image(*parent);
      p.x += po.x + w.rect.left;
      p.y += po.y + w.rect.top;
    }
  }
  return p;
}

Rect client_size(const Window& w) {
  // With a thick frame and a caption, 200 x 100 leaves 192 x 72; a window smaller than its frame
  // gets an empty client area, not a negative one.
  const Rect in = non_client_insets(w.style);
  const int cw = w.rect.width() - in.left - in.right, ch = w.rect.height() - in.top - in.bottom;
  return {0, 0, cw > 0 ? cw : 0, ch > 0 ? ch : 0};
}

// The part of the top-level image a window's client area may draw on.
Rect client_bounds_in_image(const Window& w) {
  const Point o = client_origin_in_image(w);
  // Cut by each ancestor in turn, so a grandchild cannot draw outside its grandparent's client
  // area.
  Rect r = client_size(w).offset(o.x, o.y);
  if (is_child(w)) {
    if (const Window* parent = find(w.parent)) r = intersect(r, client_bounds_in_image(*parent));
  }
  return r;
}

// The frame and caption change (size, caption text, activation): drawn
// again when the screen is composed next.
void paint_frame(Window& w) {
  w.frame_stale = true;
  g_layout_changed = true;
}

void draw_frame(Window& w) {
  w.frame_stale = false;
  if (!w.image) return;
  Surface& s = *w.image;
  const Rect in = non_client_insets(w.style);
  const Rect all = s.bounds();
  const Rect client = client_size(w).offset(in.left, in.top);
  // Everything outside the client area.
  s.fill({0, 0, all.right, client.top}, kFrameGrey);
  s.fill({0, client.bottom, all.right, all.bottom}, kFrameGrey);
  s.fill({0, client.top, client.left, client.bottom}, kFrameGrey);
  s.fill({client.right, client.top, all.right, client.bottom}, kFrameGrey);
  if (in.left > 0) {
    DeviceContext dc(s, {0, 0}, all);
    dc.frame_rect(all, Brush{false, kBlack});
    if (w.style & kWsThickFrame) dc.frame_rect({3, 3, all.right - 3, all.bottom - 3}, Brush{false, kBlack});
  }
  if ((w.style & kWsCaption) == kWsCaption) {
    const int frame = (w.style & kWsThickFrame) ? 4 : 1;
    const int caption = get_system_metrics(kSmCyCaption);
    // The bar stops one pixel short of the caption height to leave room for the black line below
    // it: with a frame of 4 it fills rows 4 to 22, the line is row 23 and the client area starts
    // at 24.
    const Rect bar{frame, frame, all.right - frame, frame + caption - 1};
    const bool active = g_active == w.handle;
    s.fill(bar, active ? kActiveCaption : kWhite);
    s.fill({frame, bar.bottom, all.right - frame, bar.bottom + 1}, kBlack);
    DeviceContext dc(s, {0, 0}, bar);
    dc.set_background_mode(BackgroundMode::kTransparent);
    dc.set_text_colour(active ? kWhite : kBlack);
    const Size ext = dc.text_extent(w.caption);
    dc.text_out(bar.left + (bar.width() - ext.cx) / 2, bar.top + (bar.height() - ext.cy) / 2, w.caption);
  }
}

// Replaces the image with one of the size of w.rect. The old pixels are gone, so create_window and
// move_window mark the client area invalid afterwards.
void make_image(Window& w) {
  if (is_child(w)) return;
  w.image = std::make_unique<Surface>(w.rect.width(), w.rect.height());
  if (w.cls->background) w.image->fill(w.image->bounds(), *w.cls->background);
  paint_frame(w);
}

void raise_to_top(Hwnd h) {
  std::erase(g_z_order, h);
  g_z_order.push_back(h);
  g_layout_changed = true;
}

void compose_area(Surface& screen, const Rect& area) {
  // Painted from the bottom up: the desktop, then each window in g_z_order over those below it, so
  // no visible region has to be worked out.
  screen.fill(area, kDesktop);
  for (Hwnd h : g_z_order) {
    const Window* w = find(h);
    if (!w || !w->visible || w->iconic || !w->image) continue;
    const Rect part = intersect(area, w->rect);
    if (part.empty()) continue;
    // Screen to image coordinates: for a window at (100, 50), a part starting at (120, 60) is read
    // from (20, 10).
    screen.copy_from(*w->image, part.offset(-w->rect.left, -w->rect.top), part.left, part.top);
  }
}

std::optional<Rect> caret_on_screen() {
  const std::optional<Rect> r = caret_rect();
  Window* owner = find(caret_owner());
  if (!r || !owner) return std::nullopt;
  Window* top = top_level_of(owner);
  if (!top || !top->visible || top->iconic) return std::nullopt;
  const Point o = client_origin_in_image(*owner);
  // Cut to what the owner may draw on, so a caret placed outside its client area does not show.
  const Rect in_image = intersect(r->offset(o.x, o.y), client_bounds_in_image(*owner));
  if (in_image.empty()) return std::nullopt;
  return in_image.offset(top->rect.left, top->rect.top);
}

}  // namespace

// --- Classes ------------------------------------------------------------------

bool register_class(const WindowClass& c) {
  // A second registration under a name is refused, as overwriting the entry would change the class
  // under windows that already point to it.
  if (!c.procedure || c.name.empty() || g_classes.count(c.name)) return false;
  g_classes[c.name] = c;
  return true;
}

bool unregister_class(const std::string& name) {
  for (const auto& [h, w] : g_windows) {
    if (w->cls->name == name) return false;
  }
  return g_classes.erase(name) > 0;
}

int set_class_cursor(Hwnd hwnd, int cursor) {
  Window* w = find(hwnd);
  if (!w) return 0;
  // Written through the map because the window's own pointer is const; the change holds for every
  // window of the class.
  WindowClass& c = g_classes[w->cls->name];
  const int old = c.cursor;
  c.cursor = cursor;
  return old;
}

const WindowClass* find_class(const std::string& name) {
  auto it = g_classes.find(name);
  return it == g_classes.end() ? nullptr : &it->second;
}

// --- Windows ------------------------------------------------------------------

Rect non_client_insets(unsigned style) {
  int frame = 0;
  if (style & kWsThickFrame)
    frame = get_system_metrics(kSmCxFrame);
  else if (style & kWsDlgFrame && !(style & kWsBorder))
    frame = get_system_metrics(kSmCxDlgFrame);
  else if (style & kWsBorder)
    frame = get_system_metrics(kSmCxBorder);
  int top = frame;
  // All caption bits have to be set, since kWsCaption shares its bits with the border and dialog
  // frame styles. A thick frame with caption gives {4, 24, 4, 4}, a bordered caption {1, 21, 1,
  // 1}.
  if ((style & kWsCaption) == kWsCaption) top += get_system_metrics(kSmCyCaption);
  return {frame, top, frame, frame};
}

Hwnd create_window(const CreateParams& p) {
  const WindowClass* cls = find_class(p.class_name);
  if (!cls) return 0;
  if ((p.style & kWsChild) && !find(p.parent)) return 0;
  auto w = std::make_unique<Window>();
  w->handle = g_next_handle++;
  w->cls = cls;
  w->caption = p.caption;
  w->style = p.style;
  w->rect = p.rect;
  w->parent = p.parent;
  w->extra.assign(static_cast<size_t>(cls->extra_bytes > 0 ? cls->extra_bytes : 0), 0);
  w->visible = (p.style & kWsVisible) != 0;
  w->iconic = (p.style & kWsMinimize) != 0;
  Window& ref = *w;
  // In the map before kWmCreate is sent, because send_message finds the window there and the
  // procedure may already use the handle.
  g_windows[ref.handle] = std::move(w);
  make_image(ref);
  if (is_child(ref))
    find(ref.parent)->children.push_back(ref.handle);
  else
    g_z_order.push_back(ref.handle);
  ref.invalid = client_size(ref);
  ref.erase = true;
  g_layout_changed = true;
  // Copied out before kWmCreate, whose procedure may destroy the window and leave ref dangling; a
  // result of -1 from it refuses the creation.
  const Hwnd h = ref.handle;
  if (send_message(h, kWmCreate) == -1) {
    destroy_window(h);
    return 0;
  }
  return h;
}

bool destroy_window(Hwnd hwnd) {
  Window* w = find(hwnd);
  if (!w) return false;
  // A copy, since each child takes itself out of w->children as it is destroyed.
  const std::vector<Hwnd> children = w->children;
  for (Hwnd c : children) destroy_window(c);
  send_message(hwnd, kWmDestroy);
  // Looked up again because the procedure ran in between; if the window is gone already, the job
  // is done.
  w = find(hwnd);
  if (!w) return true;
  if (Window* parent = find(w->parent); parent && is_child(*w)) std::erase(parent->children, hwnd);
  std::erase(g_z_order, hwnd);
  // Timers, caret, focus, activation and capture refer to the window by handle and are let go
  // here; focus and activation do not pass on to another window.
  kill_window_timers(hwnd);
  forget_caret_of(hwnd);
  if (g_focus == hwnd) g_focus = 0;
  if (g_active == hwnd) g_active = 0;
  if (g_capture == hwnd) g_capture = 0;
  g_windows.erase(hwnd);
  g_layout_changed = true;
  return true;
}

bool is_window(Hwnd hwnd) {
  return find(hwnd) != nullptr;
}

LResult send_message(Hwnd hwnd, unsigned message, WParam wparam, LParam lparam) {
  Window* w = find(hwnd);
  if (!w) return 0;
  const WndProc proc = w->cls->procedure;  // a copy: the window may go away
  return proc(hwnd, message, wparam, lparam);
}

LResult dispatch_message(const Msg& m) {
  return send_message(m.hwnd, m.message, m.wparam, m.lparam);
}

LResult def_window_proc(Hwnd hwnd, unsigned message, WParam wparam, LParam lparam) {
  Window* w = find(hwnd);
  if (!w) return 0;
  switch (message) {
    case kWmClose: destroy_window(hwnd); return 0;
    case kWmEraseBkgnd:
      if (w->cls->background) {
        DeviceContext dc = get_dc(hwnd);
        dc.fill_rect(get_client_rect(hwnd), Brush{false, *w->cls->background});
        return 1;
      }
      return 0;
    case kWmPaint: {
      PaintStruct ps;
      // Nothing is drawn beyond the background, but begin_paint clears the invalid area; otherwise
      // window_needing_paint would name this window again and again.
      begin_paint(hwnd, ps);
      end_paint(hwnd, ps);
      return 0;
    }
    case kWmSysCommand:
      // The low four bits are masked off before comparing, so 0xF063 counts as 0xF060.
      switch (wparam & 0xFFF0) {
        case kScClose: send_message(hwnd, kWmClose); return 0;
        case kScMinimize:
          if (!w->iconic) {
            w->iconic = true;
            g_layout_changed = true;
            send_message(hwnd, kWmSize, kSizeMinimized, 0);
          }
          return 0;
        case kScRestore:
          if (w->iconic) {
            w->iconic = false;
            g_layout_changed = true;
            const Rect c = client_size(*w);
            send_message(hwnd, kWmSize, kSizeRestored, make_lparam(c.width(), c.height()));
            invalidate_rect(hwnd, nullptr, true);
          }
          return 0;
        default: return 0;
      }
    case kWmSetCursor:
      if (w->cls->cursor) set_cursor(w->cls->cursor);
      return 1;
    case kWmMouseActivate: return kMaActivate;
    case kWmSetText: set_window_text(hwnd, lparam ? reinterpret_cast<const char*>(lparam) : ""); return 1;
    default: (void)lparam; return 0;
  }
}

// --- Words and attributes -----------------------------------------------------

int get_window_word(Hwnd hwnd, int offset) {
  Window* w = find(hwnd);
  // Both bytes have to lie within the extra bytes: with 4 of them, offsets 0 to 2 pass and 3 reads
  // as 0.
  if (!w || offset < 0 || offset + 2 > static_cast<int>(w->extra.size())) return 0;
  // Low byte first, then sign extended: the bytes 0xFE 0xFF give -2.
  return static_cast<int16_t>(w->extra[static_cast<size_t>(offset)] |
                              (w->extra[static_cast<size_t>(offset) + 1] << 8));
}

int set_window_word(Hwnd hwnd, int offset, int value) {
  Window* w = find(hwnd);
  if (!w || offset < 0 || offset + 2 > static_cast<int>(w->extra.size())) return 0;
  const int old = get_window_word(hwnd, offset);
  w->extra[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
  w->extra[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(value >> 8);
  return old;
}

long get_window_long(Hwnd hwnd, int offset) {
  // Through uint16_t, or a low word with its top bit set would fill the high half: words 0xFFFE
  // and 0x0001 give 0x0001FFFE.
  const uint32_t low = static_cast<uint16_t>(get_window_word(hwnd, offset));
  const uint32_t high = static_cast<uint16_t>(get_window_word(hwnd, offset + 2));
  Window* w = find(hwnd);
  if (!w || offset < 0 || offset + 4 > static_cast<int>(w->extra.size())) return 0;
  return static_cast<int32_t>(low | (high << 16));
}

long set_window_long(Hwnd hwnd, int offset, long value) {
  Window* w = find(hwnd);
  if (!w || offset < 0 || offset + 4 > static_cast<int>(w->extra.size())) return 0;
  const long old = get_window_long(hwnd, offset);
  set_window_word(hwnd, offset, static_cast<int>(value & 0xFFFF));
  set_window_word(hwnd, offset + 2, static_cast<int>((static_cast<unsigned long>(value) >> 16) & 0xFFFF));
  return old;
}

void* get_window_data(Hwnd hwnd, int index) {
  Window* w = find(hwnd);
  if (!w || index < 0 || index >= static_cast<int>(w->data.size())) return nullptr;
  return w->data[static_cast<size_t>(index)];
}

void set_window_data(Hwnd hwnd, int index, void* data) {
  Window* w = find(hwnd);
  if (w && index >= 0 && index < static_cast<int>(w->data.size())) w->data[static_cast<size_t>(index)] = data;
}

bool set_window_text(Hwnd hwnd, const std::string& text) {
  Window* w = find(hwnd);
  if (!w) return false;
  w->caption = text;
  paint_frame(*w);
  return true;
}

std::string get_window_text(Hwnd hwnd) {
  Window* w = find(hwnd);
  return w ? w->caption : std::string();
}

unsigned get_window_style(Hwnd hwnd) {
  Window* w = find(hwnd);
  return w ? w->style : 0;
}

Hwnd get_parent(Hwnd hwnd) {
  Window* w = find(hwnd);
  return w ? w->parent : 0;
}

std::string get_class_name(Hwnd hwnd) {
  Window* w = find(hwnd);
  return w ? w->cls->name : std::string();
}

// --- Geometry -------------------------------------------------------------------

Rect get_window_rect(Hwnd hwnd) {
  Window* w = find(hwnd);
  if (!w) return {};
  if (!is_child(*w)) return w->rect;
  const Point o = client_to_screen(w->parent, {w->rect.left, w->rect.top});
  return {o.x, o.y, o.x + w->rect.width(), o.y + w->rect.height()};
}

Rect get_client_rect(Hwnd hwnd) {
  Window* w = find(hwnd);
  return w ? client_size(*w) : Rect{};
}

Point client_to_screen(Hwnd hwnd, Point p) {
  Window* w = find(hwnd);
  Window* top = top_level_of(w);
  if (!w || !top) return p;
  const Point o = client_origin_in_image(*w);
  return {p.x + o.x + top->rect.left, p.y + o.y + top->rect.top};
}

Point screen_to_client(Hwnd hwnd, Point p) {
  const Point o = client_to_screen(hwnd, {0, 0});
  return {p.x - o.x, p.y - o.y};
}

bool move_window(Hwnd hwnd, const Rect& rect, bool repaint) {
  Window* w = find(hwnd);
  if (!w) return false;
  const bool moved = rect.left != w->rect.left || rect.top != w->rect.top;
  const bool sized = rect.width() != w->rect.width() || rect.height() != w->rect.height();
  w->rect = rect;
  g_layout_changed = true;
  if (sized) {
    make_image(*w);
    w->invalid = {};
    // A resized top-level window has a fresh image, so it is painted again even when repaint is
    // false; a child has no image and follows repaint.
    if (repaint || w->image) invalidate_rect(hwnd, nullptr, true);
  }
  if (moved) send_message(hwnd, kWmMove, 0, make_lparam(rect.left, rect.top));
  if (sized) {
    // Asked by handle, since the procedure may have destroyed the window during kWmMove; the
    // rectangle is then empty and send_message does nothing.
    const Rect c = get_client_rect(hwnd);
    send_message(hwnd, kWmSize, kSizeRestored, make_lparam(c.width(), c.height()));
  }
  return true;
}

bool show_window(Hwnd hwnd, bool show) {
  Window* w = find(hwnd);
  if (!w) return false;
  const bool was = w->visible;
  if (was != show) {
    w->visible = show;
    g_layout_changed = true;
    send_message(hwnd, kWmShowWindow, show ? 1 : 0);
    if (show) invalidate_rect(hwnd, nullptr, true);
  }
  return was;
}

bool is_window_visible(Hwnd hwnd) {
  Window* w = find(hwnd);
  return w && w->visible;
}

bool is_iconic(Hwnd hwnd) {
  Window* w = find(hwnd);
  return w && w->iconic;
}

Hwnd window_from_point(Point screen) {
  for (auto it = g_z_order.rbegin(); it != g_z_order.rend(); ++it) {
    Window* w = find(*it);
    if (!w || !w->visible || w->iconic || !w->rect.contains(screen)) continue;
    // The deepest visible child under the point.
    Hwnd found = w->handle;
    // Each round goes one level down, trying the newest child first; the loop ends when no visible
    // child of found contains the point.
    for (bool descended = true; descended;) {
      descended = false;
      Window* cur = find(found);
      for (auto c = cur->children.rbegin(); c != cur->children.rend(); ++c) {
        Window* child = find(*c);
        if (child && child->visible && get_window_rect(*c).contains(screen)) {
          found = *c;
          descended = true;
          break;
        }
      }
    }
    return found;
  }
  return 0;
}

// --- Focus and activation ---------------------------------------------------------

Hwnd set_focus(Hwnd hwnd) {
  if (hwnd && !find(hwnd)) return 0;
  const Hwnd old = g_focus;
  if (old == hwnd) return old;
  // Set before the messages, so a procedure that asks get_focus sees the new window.
  g_focus = hwnd;
  if (old && find(old)) send_message(old, kWmKillFocus, static_cast<WParam>(hwnd));
  // The old window's procedure may have moved the focus again during kWmKillFocus; then this
  // window is not told that it has it.
  if (hwnd && g_focus == hwnd) send_message(hwnd, kWmSetFocus, static_cast<WParam>(old));
  return old;
}

Hwnd get_focus() {
  return g_focus;
}

Hwnd set_active_window(Hwnd hwnd) {
  Window* w = find(hwnd);
  // A child stands for its top-level window. An unknown handle, 0 included, gives 0 and leaves the
  // activation as it was.
  if (w) w = top_level_of(w);
  if (!w) return 0;
  const Hwnd old = g_active;
  if (old == w->handle) return old;
  g_active = w->handle;
  raise_to_top(w->handle);
  if (Window* o = find(old)) {
    paint_frame(*o);
    send_message(old, kWmActivate, kWaInactive, static_cast<LParam>(w->handle));
  }
  paint_frame(*w);
  send_message(w->handle, kWmActivate, kWaActive, static_cast<LParam>(old));
  if (g_active == w->handle) {
    Window* focus = find(g_focus);
    if (!focus || top_level_of(focus) != w) set_focus(w->handle);
  }
  return old;
}

Hwnd get_active_window() {
  return g_active;
}

Hwnd set_capture(Hwnd hwnd) {
  const Hwnd old = g_capture;
  g_capture = find(hwnd) ? hwnd : 0;
  return old;
}

Hwnd get_capture() {
  return g_capture;
}

// --- Painting -------------------------------------------------------------------

void invalidate_rect(Hwnd hwnd, const Rect* rect, bool erase) {
  Window* w = find(hwnd);
  if (!w) return;
  const Rect client = client_size(*w);
  const Rect r = rect ? intersect(*rect, client) : client;
  if (r.empty()) return;
  w->invalid = unite(w->invalid, r);
  w->erase = w->erase || erase;
}

void validate_rect(Hwnd hwnd, const Rect* rect) {
  Window* w = find(hwnd);
  if (!w) return;
  // Only a rectangle that covers the invalid area validates it.
  if (!rect || (rect->left <= w->invalid.left && rect->top <= w->invalid.top &&
                rect->right >= w->invalid.right && rect->bottom >= w->invalid.bottom)) {
    w->invalid = {};
    w->erase = false;
  }
}

bool update_window(Hwnd hwnd) {
  Window* w = find(hwnd);
  if (!w || w->invalid.empty()) return false;
  send_message(hwnd, kWmPaint);
  if (Window* again = find(hwnd)) again->invalid = {};  // a procedure that does not paint
  return true;
}

Hwnd window_needing_paint() {
  // The map runs in order of handle, and a parent has a lower one than its children, so it is
  // painted before them.
  for (const auto& [h, w] : g_windows) {
    if (w->invalid.empty()) continue;
    const Window* top = top_level_of(w.get());
    if (top && top->visible && !top->iconic) return h;
  }
  return 0;
}

DeviceContext begin_paint(Hwnd hwnd, PaintStruct& ps) {
  Window* w = find(hwnd);
  ps = PaintStruct{};
  if (!w) {
    static Surface nowhere(1, 1);
    return DeviceContext(nowhere, {0, 0}, {});
  }
  ps.paint = w->invalid;
  ps.erase = w->erase;
  // Cleared before kWmEraseBkgnd goes out, so that an area the procedure invalidates meanwhile is
  // kept for the next paint.
  w->invalid = {};
  w->erase = false;
  if (ps.erase && !ps.paint.empty()) send_message(hwnd, kWmEraseBkgnd);
  DeviceContext dc = get_dc(hwnd);
  dc.intersect_clip_rect(ps.paint);
  return dc;
}

void end_paint(Hwnd, const PaintStruct&) {}

DeviceContext get_dc(Hwnd hwnd) {
  Window* w = find(hwnd);
  Window* top = top_level_of(w);
  if (!w || !top || !top->image) {
    // Callers get a context even without a window: its surface is one pixel that is shown nowhere,
    // and its clip has no area.
    static Surface nowhere(1, 1);
    return DeviceContext(nowhere, {0, 0}, {});
  }
  return DeviceContext(*top->image, client_origin_in_image(*w), client_bounds_in_image(*w));
}

// --- Composition ------------------------------------------------------------------

Surface& virtual_screen() {
  if (!g_screen) {
    // The metrics are read once, here; a later set_screen_size has no effect until
    // reset_window_system drops the screen.
    g_screen = std::make_unique<Surface>(get_system_metrics(kSmCxScreen), get_system_metrics(kSmCyScreen));
    g_layout_changed = true;
  }
  return *g_screen;
}

std::vector<Rect> compose_screen_parts(Surface& screen) {
  // Frames come first: drawing them adds damage to the images, which is collected below.
  for (Hwnd h : g_z_order) {
    if (Window* w = find(h); w && w->frame_stale) draw_frame(*w);
  }
  std::vector<Rect> parts;
  const auto add = [&](const Rect& r) {
    Rect part = intersect(r, screen.bounds());
    if (part.empty()) return;
    // Parts that overlap become one, so that no pixel is composed twice.
    for (size_t i = 0; i < parts.size();) {
      if (intersect(parts[i], part).empty()) {
        ++i;
        continue;
      }
      part = unite(part, parts[i]);
      parts.erase(parts.begin() + static_cast<ptrdiff_t>(i));
      // The larger rectangle may now touch parts already passed, so the check starts over. With
      // {0,0,10,10} and {20,0,30,30} listed, adding {5,20,25,30} joins the second to {5,0,30,30},
      // which then takes in the first: {0,0,30,30}.
      i = 0;
    }
    parts.push_back(part);
  };
  if (g_layout_changed) {
    add(screen.bounds());
    for (Hwnd h : g_z_order) {
      // The whole screen is redrawn, so the collected damage is dropped, or the next composition
      // would copy it a second time.
      if (Window* w = find(h); w && w->image) w->image->take_damage();
    }
  } else {
    for (Hwnd h : g_z_order) {
      Window* w = find(h);
      if (!w || !w->image) continue;
      // Taken from hidden and minimized windows too; showing or restoring one sets
      // g_layout_changed, and the whole screen is redrawn then.
      const Rect d = w->image->take_damage();
      if (!d.empty() && w->visible && !w->iconic) add(d.offset(w->rect.left, w->rect.top));
    }
  }
  // The caret is inverted on the composed pixels: where it moved, both its
  // places are composed again; where a part composed again touches it, the
  // whole of it is, so that it is inverted once.
  const std::optional<Rect> caret = caret_on_screen();
  if (caret != g_last_caret) {
    if (g_last_caret) add(*g_last_caret);
    if (caret) add(*caret);
  } else if (caret) {
    for (const Rect& r : parts) {
      if (!intersect(r, *caret).empty()) {
        add(*caret);
        // Leaving at once also matters because add changes the vector being walked.
        break;
      }
    }
  }
  for (const Rect& r : parts) compose_area(screen, r);
  if (caret) {
    for (const Rect& r : parts) {
      if (!intersect(r, *caret).empty()) {
        // A second inversion would restore the pixels and hide the caret, hence the break after
        // the first match.
        screen.invert(*caret);
        break;
      }
    }
  }
  g_last_caret = caret;
  g_layout_changed = false;
  return parts;
}

Rect compose_screen(Surface& screen) {
  Rect changed;
  for (const Rect& r : compose_screen_parts(screen)) changed = unite(changed, r);
  return changed;
}

void reset_window_system() {
  // Handles start again at 1 below, so a timer left over would fire at a new window with the same
  // number. No kWmDestroy is sent.
  for (const auto& [h, w] : g_windows) kill_window_timers(h);
  g_windows.clear();
  g_z_order.clear();
  g_classes.clear();
  g_focus = g_active = g_capture = 0;
  g_next_handle = 1;
  g_screen.reset();
  g_layout_changed = true;
  g_last_caret.reset();
  destroy_caret();
}

namespace {
Hwnd g_main_window = 0;
}  // namespace

void set_main_window(Hwnd hwnd) {
  g_main_window = hwnd;
}

Hwnd get_main_window() {
  // The handle is kept after its window is destroyed, so it is checked on each call.
  return is_window(g_main_window) ? g_main_window : 0;
}

}  // namespace kor::win
