/*
 * Turns drawing calls in window coordinates into pixel work on one Surface. Filling, framing,
 * inverting, scrolling and text shift their rectangles by the origin and cut them to the clip in
 * state_, while lines go pixel by pixel through plot. Text takes one of two routes, direct pixel
 * writes for cell fonts or cairo for faces, after the background has been painted. The clip starts
 * inside the surface and is only narrowed or put back by restore(), and the direct writes depend
 * on that.
 */
#include "win/device_context.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "win/graphics_libraries.h"

namespace kor::win {

// One static object, built on first use and shared by every context, so a change made through the
// reference shows in the next device_caps() call.
DisplayCaps& display_caps() {
  static DisplayCaps caps;
  return caps;
}

// Keeps a pointer to the surface, which must outlive the context. The font is set here because a
// fresh State holds a null one, and the text calls dereference it untested.
DeviceContext::DeviceContext(Surface& surface, Point origin, Rect bounds)
    : surface_(&surface), origin_(origin) {
  state_.clip = intersect(bounds, surface.bounds());
  state_.font = Font::stock(StockFont::kSystemFixed);
}

// The swap leaves the former colour in the by-value parameter, which is then returned, so a caller
// can put it back later.
Colour DeviceContext::set_text_colour(Colour c) {
  std::swap(c, state_.text);
  return c;
}
Colour DeviceContext::set_background_colour(Colour c) {
  std::swap(c, state_.background);
  return c;
}
BackgroundMode DeviceContext::set_background_mode(BackgroundMode m) {
  std::swap(m, state_.mode);
  return m;
}
Pen DeviceContext::select_pen(const Pen& p) {
  Pen old = state_.pen;
  state_.pen = p;
  return old;
}
Brush DeviceContext::select_brush(const Brush& b) {
  Brush old = state_.brush;
  state_.brush = b;
  return old;
}
// Null selects the stock fixed font instead of clearing the selection, so the text calls need no
// null test.
std::shared_ptr<Font> DeviceContext::select_font(std::shared_ptr<Font> f) {
  if (!f) f = Font::stock(StockFont::kSystemFixed);
  std::swap(f, state_.font);
  return f;
}

int DeviceContext::save() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

bool DeviceContext::restore(int depth) {
  // Negative depths count from the top: with 3 levels saved, -1 becomes 3 and -3 becomes 1. Depth
  // 0 fails, and a failed call changes nothing.
  if (depth < 0) depth = static_cast<int>(saved_.size()) + depth + 1;
  if (depth < 1 || depth > static_cast<int>(saved_.size())) return false;
  state_ = saved_[static_cast<size_t>(depth) - 1];
  // Drops the restored level and those above it: restore(1) with 3 saved takes the oldest state
  // and empties the stack.
  saved_.resize(static_cast<size_t>(depth) - 1);
  return true;
}

// Can only shrink the clip; to widen it again, bracket the call with save() and restore().
void DeviceContext::intersect_clip_rect(const Rect& r) {
  state_.clip = intersect(state_.clip, to_device(r));
}

Rect DeviceContext::clip_box() const {
  return state_.clip.offset(-origin_.x, -origin_.y);
}

void DeviceContext::fill_device(const Rect& r, Colour c) {
  surface_->fill(intersect(r, state_.clip), c);
}

void DeviceContext::plot(int x, int y, Colour c) {
  const Point p{x + origin_.x, y + origin_.y};
  if (state_.clip.contains(p)) surface_->set_pixel(p.x, p.y, c);
}

// --- Text -------------------------------------------------------------------

void DeviceContext::draw_cell_text(int x, int y, const CellFont& f, std::string_view text, const Rect& clip) {
  const int w = f.width(), h = f.height();
  const uint32_t ink = pack(state_.text);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* g = f.glyph(static_cast<uint8_t>(text[i]));
    const int cx = x + static_cast<int>(i) * w;
    if (cx >= clip.right) break;
    // Skips cells wholly left of the clip; a cell across the edge is cut per pixel below. With x =
    // 10, w = 8 and clip.left = 20, the cell at 10 is skipped and the one at 18 draws from its
    // third column.
    if (cx + w <= clip.left) continue;
    for (int gy = 0; gy < h; ++gy) {
      const int py = y + gy;
      if (py < clip.top || py >= clip.bottom) continue;
      // The row test above must come first, as the row is written through a raw pointer.
      uint32_t* line = surface_->row(py);
      for (int gx = 0; gx < w; ++gx) {
        const int px = cx + gx;
        if (g[gy * w + gx] && px >= clip.left && px < clip.right) line[px] = ink;
      }
    }
  }
  // The pixels went straight into the rows, so the changed area is reported once, for the whole
  // run.
  surface_->damage(intersect({x, y, x + static_cast<int>(text.size()) * w, y + h}, clip));
}

void DeviceContext::draw_face_text(int x, int y, const Font& f, std::string_view text, const Rect& clip) {
  if (!f.face() || clip.empty()) return;
  const std::string utf8 = text_to_utf8(text, f.metrics().charset);
  const CairoFunctions* c = cairo_library();  // loaded: the face came from it
  cairo_surface_t* target = surface_->cairo();
  if (!target) return;
  surface_->begin_cairo();
  cairo_t* cr = c->cairo_create(target);
  c->cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
  c->cairo_clip(cr);
  c->cairo_set_font_face(cr, f.face());
  c->cairo_set_font_size(cr, f.pixel_size());
  c->cairo_set_source_rgb(cr, state_.text.red / 255.0, state_.text.green / 255.0, state_.text.blue / 255.0);
  // Cairo places text by its baseline, while y is the top of the cell, hence the added ascent.
  c->cairo_move_to(cr, x, y + f.metrics().ascent);
  c->cairo_show_text(cr, utf8.c_str());
  c->cairo_destroy(cr);
  surface_->end_cairo();
  surface_->damage(intersect({x, y, x + f.text_width(text) + 2, y + f.metrics().height}, clip));
}

// The background goes down before the glyphs. An opaque rectangle replaces the cell background, so
// text reaching beyond it gets none there; kEtoClipped also confines the glyphs to it.
void DeviceContext::ext_text_out(int x, int y, unsigned options, const Rect* rect, std::string_view text) {
  const Font& f = *state_.font;
  const Size extent = text_extent(text);
  Rect clip = state_.clip;
  if (rect && (options & kEtoClipped)) clip = intersect(clip, to_device(*rect));
  if (rect && (options & kEtoOpaque))
    fill_device(to_device(*rect), state_.background);
  else if (state_.mode == BackgroundMode::kOpaque)
    fill_device(intersect(to_device({x, y, x + extent.cx, y + extent.cy}), clip), state_.background);
  const int dx = x + origin_.x, dy = y + origin_.y;
  if (f.cell_font())
    draw_cell_text(dx, dy, *f.cell_font(), text, clip);
  else
    draw_face_text(dx, dy, f, text, clip);
}

Size DeviceContext::text_extent(std::string_view text) const {
  return {state_.font->text_width(text), state_.font->metrics().height};
}

TextMetrics DeviceContext::text_metrics() const {
  return state_.font->metrics();
}

// --- Rectangles ---------------------------------------------------------------

void DeviceContext::fill_rect(const Rect& r, const Brush& b) {
  if (!b.null) fill_device(to_device(r), b.colour);
}

void DeviceContext::frame_rect(const Rect& r, const Brush& b) {
  // Without the empty test, a rectangle with height but no width would still get a column painted.
  if (b.null || r.empty()) return;
  const Rect d = to_device(r);
  fill_device({d.left, d.top, d.right, d.top + 1}, b.colour);
  fill_device({d.left, d.bottom - 1, d.right, d.bottom}, b.colour);
  fill_device({d.left, d.top, d.left + 1, d.bottom}, b.colour);
  fill_device({d.right - 1, d.top, d.right, d.bottom}, b.colour);
}

void DeviceContext::invert_rect(const Rect& r) {
  surface_->invert(intersect(to_device(r), state_.clip));
}

void DeviceContext::rectangle(const Rect& r) {
  if (r.empty()) return;
  int inset = 0;
  if (state_.pen.style != PenStyle::kNull) {
    const Pen pen = state_.pen;
    // Pixels the outline takes on each side: a 10 by 10 rectangle with a solid pen of width 3
    // leaves the brush a 4 by 4 interior.
    inset = pen.width < 1 ? 1 : pen.width;
    if (pen.style == PenStyle::kDot) {
      inset = 1;
      // line_to moves the current position, so it is kept and put back. Each side leaves out its
      // end point, which the next side draws as its start.
      const Point keep = state_.position;
      move_to(r.left, r.top);
      line_to(r.right - 1, r.top);
      line_to(r.right - 1, r.bottom - 1);
      line_to(r.left, r.bottom - 1);
      line_to(r.left, r.top);
      state_.position = keep;
    } else {
      for (int i = 0; i < inset; ++i)
        frame_rect({r.left + i, r.top + i, r.right - i, r.bottom - i}, Brush{false, pen.colour});
    }
  }
  if (!state_.brush.null)
    fill_rect({r.left + inset, r.top + inset, r.right - inset, r.bottom - inset}, state_.brush);
}

// --- Lines --------------------------------------------------------------------

void DeviceContext::move_to(int x, int y) {
  state_.position = {x, y};
}

void DeviceContext::line_to(int x1, int y1) {
  const Pen pen = state_.pen;
  int x = state_.position.x, y = state_.position.y;
  // The position moves even when nothing gets drawn, with a null pen or outside the clip, and
  // keeps the unclamped end point.
  state_.position = {x1, y1};
  if (pen.style == PenStyle::kNull) return;
  // Coordinates are those of a 16-bit display: a line is walked at most
  // 65,536 steps, and one that cannot meet the clip box is not walked.
  auto clamp16 = [](int v) { return std::clamp(v, -32768, 32767); };
  x = clamp16(x);
  y = clamp16(y);
  x1 = clamp16(x1);
  y1 = clamp16(y1);
  const Rect clip = clip_box();
  const int reach = pen.width > 1 ? pen.width : 1;
  if (std::max(x, x1) + reach < clip.left || std::min(x, x1) - reach >= clip.right ||
      std::max(y, y1) + reach < clip.top || std::min(y, y1) - reach >= clip.bottom)
    return;
  const int width = pen.style == PenStyle::kDot || pen.width < 1 ? 1 : pen.width;
  const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
  const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
  const bool horizontal = dx >= -dy;
  // Error-term walk. From (0, 0) to (4, 2), err starts at 2 and the pixels are (0, 0), (1, 1), (2,
  // 1) and (3, 2). The clamping above also keeps 2 * err well within an int.
  int err = dx + dy;
  for (int i = 0; x != x1 || y != y1; ++i) {
    if (pen.style != PenStyle::kDot || i % 6 < 3) {
      // A wide pen: a run across the line, centred on it.
      for (int k = 0; k < width; ++k) {
        // Width 3 gives offsets -1, 0, 1; width 2 gives -1, 0.
        const int off = k - width / 2;
        horizontal ? plot(x, y + off, pen.colour) : plot(x + off, y, pen.colour);
      }
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// --- Scrolling ------------------------------------------------------------------

Rect DeviceContext::scroll_dc(int dx, int dy, const Rect* scroll, const Rect* clip) {
  const Rect area = scroll ? intersect(to_device(*scroll), state_.clip) : state_.clip;
  const Rect limit = clip ? intersect(to_device(*clip), state_.clip) : state_.clip;
  if (area.empty()) return {};
  // What is copied: the source part whose destination stays inside the
  // clip.
  const Rect dest = intersect(area.offset(dx, dy), limit);
  // Shifting the clipped destination back gives a source of the same size, so no pixel lands
  // outside the limit.
  const Rect src = dest.offset(-dx, -dy);
  if (!dest.empty()) surface_->copy_from(*surface_, src, dest.left, dest.top);
  // The part of the scrolled area that received nothing.
  Rect uncovered = intersect(area, limit);
  // Moved both ways, the uncovered part is an L whose bounds are the whole
  // area; moved one way, a strip along one edge.
  if (dx != 0 && dy != 0) return uncovered.offset(-origin_.x, -origin_.y);
  // With rows 0 to 100 and dy = -10, the strip is 90 to 100. A move longer than the area is held
  // at its edge by max and min, giving the whole area.
  if (dy < 0) uncovered.top = std::max(uncovered.top, uncovered.bottom + dy);
  if (dy > 0) uncovered.bottom = std::min(uncovered.bottom, uncovered.top + dy);
  if (dx < 0) uncovered.left = std::max(uncovered.left, uncovered.right + dx);
  if (dx > 0) uncovered.right = std::min(uncovered.right, uncovered.left + dx);
  if (dx == 0 && dy == 0) uncovered = {};
  if (uncovered.empty()) return {};
  return uncovered.offset(-origin_.x, -origin_.y);
}

// Reads without testing the clip, unlike the drawing calls.
Colour DeviceContext::pixel(int x, int y) const {
  return surface_->pixel(x + origin_.x, y + origin_.y);
}

// The resolution is that of the whole surface, not of the clip or the window. Unknown indexes give
// 0.
int DeviceContext::device_caps(int index) const {
  switch (index) {
    case kHorzRes: return surface_->width();
    case kVertRes: return surface_->height();
    case kNumColors: return display_caps().num_colors;
    case kLogPixelsX:
    case kLogPixelsY: return display_caps().log_pixels;
    default: return 0;
  }
}

}  // namespace kor::win
