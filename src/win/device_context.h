// Device contexts: drawing on a surface in a window's coordinates.
//
// A context has an origin (where its 0, 0 lies on the surface), a clip
// rectangle, and the selected objects: text and background colours, the
// background mode, a pen, a brush and a font.  save() and restore() keep a
// stack of that whole state.
//
// Conventions of every call here:
//   - a rectangle holds its left and top edges but not its right and bottom
//     ones;
//   - frame_rect draws a frame one pixel wide inside its rectangle;
//   - line_to draws from the current position up to, not including, the end
//     point; a dotted pen draws 3 pixels on, 3 off, counted along the line;
//   - ext_text_out draws cells opaque unless the background mode is
//     transparent and no opaque rectangle is asked for.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "win/colour.h"
#include "win/font.h"
#include "win/geometry.h"
#include "win/surface.h"

namespace kor::win {

enum class PenStyle { kSolid, kDot, kNull };
struct Pen {
  PenStyle style = PenStyle::kSolid;
  int width = 1;
  Colour colour = kBlack;
};

struct Brush {
  bool null = false;
  Colour colour = kWhite;
};

enum class BackgroundMode { kTransparent = 1, kOpaque = 2 };

// ext_text_out options.
inline constexpr unsigned kEtoOpaque = 0x0002;
inline constexpr unsigned kEtoClipped = 0x0004;

// get_device_caps indexes.
inline constexpr int kHorzRes = 8;
inline constexpr int kVertRes = 10;
inline constexpr int kNumColors = 24;
inline constexpr int kLogPixelsX = 88;
inline constexpr int kLogPixelsY = 90;

struct Size {
  int cx = 0, cy = 0;
  bool operator==(const Size&) const = default;
};

class DeviceContext {
 public:
  // Draws on the surface with (0, 0) at origin, never outside bounds
  // (surface coordinates).
  DeviceContext(Surface& surface, Point origin, Rect bounds);

  Surface& surface() { return *surface_; }
  Point origin() const { return origin_; }

  Colour set_text_colour(Colour c);
  Colour set_background_colour(Colour c);
  BackgroundMode set_background_mode(BackgroundMode m);
  Colour text_colour() const { return state_.text; }
  Colour background_colour() const { return state_.background; }
  Pen select_pen(const Pen& p);
  Brush select_brush(const Brush& b);
  std::shared_ptr<Font> select_font(std::shared_ptr<Font> f);
  const std::shared_ptr<Font>& font() const { return state_.font; }

  // Pushes the state; returns the new depth.
  int save();
  // Pops back to a depth (-1: one level).  False when there is no such
  // level.
  bool restore(int depth = -1);
  // Narrows the clip rectangle (window coordinates).
  void intersect_clip_rect(const Rect& r);
  // The clip rectangle in window coordinates.
  Rect clip_box() const;

  void ext_text_out(int x, int y, unsigned options, const Rect* rect, std::string_view text);
  void text_out(int x, int y, std::string_view text) { ext_text_out(x, y, 0, nullptr, text); }
  Size text_extent(std::string_view text) const;
  TextMetrics text_metrics() const;

  void fill_rect(const Rect& r, const Brush& b);
  void frame_rect(const Rect& r, const Brush& b);
  void invert_rect(const Rect& r);
  // Outline with the pen (inside the rectangle for pens wider than one
  // pixel), interior with the brush.
  void rectangle(const Rect& r);
  void move_to(int x, int y);
  void line_to(int x, int y);
  Point position() const { return state_.position; }

  // Moves the pixels of scroll (the clip box when null) by dx, dy, within
  // clip (the clip box when null); returns the part of the scrolled
  // rectangle that was uncovered and is left for the caller to paint.
  Rect scroll_dc(int dx, int dy, const Rect* scroll, const Rect* clip);

  Colour pixel(int x, int y) const;
  int device_caps(int index) const;

 private:
  struct State {
    Rect clip;  // surface coordinates
    Colour text = kBlack;
    Colour background = kWhite;
    BackgroundMode mode = BackgroundMode::kOpaque;
    Pen pen;
    Brush brush;
    std::shared_ptr<Font> font;
    Point position;
  };
  Rect to_device(const Rect& r) const { return r.offset(origin_.x, origin_.y); }
  void fill_device(const Rect& r, Colour c);
  void plot(int x, int y, Colour c);  // window coordinates, clipped
  void draw_cell_text(int x, int y, const CellFont& f, std::string_view text, const Rect& clip);
  void draw_face_text(int x, int y, const Font& f, std::string_view text, const Rect& clip);

  Surface* surface_;
  Point origin_;
  State state_;
  std::vector<State> saved_;
};

// The settings a presenter gives every device context.
struct DisplayCaps {
  int num_colors = 16;  // below 3: monochrome
  int log_pixels = 96;
};
DisplayCaps& display_caps();

}  // namespace kor::win
