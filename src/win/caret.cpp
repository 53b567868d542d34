/*
 * Keeps the caret as one global record in which an owner of 0 means that none exists; destroying,
 * moving, showing or hiding it then returns false. A caller creates it, places it and shows it,
 * after which caret_rect gives the block to paint. Creating another replaces the old one, position
 * and hide count included.
 */
#include "win/caret.h"

#include "win/cell_font.h"

namespace kor::win {

namespace {

struct Caret {
  Hwnd owner = 0;
  int width = 1, height = 16;
  Point pos;
  int hide_count = 1;
};
Caret g_caret;

}  // namespace

bool create_caret(Hwnd owner, int width, int height) {
  if (!owner) return false;
  g_caret = Caret{};
  g_caret.owner = owner;
  g_caret.width = width > 0 ? width : 1;
  g_caret.height = height > 0 ? height : CellFont::stock(StockFont::kSystemFixed).height();
  return true;
}

bool destroy_caret() {
  if (!g_caret.owner) return false;
  g_caret = Caret{};
  return true;
}

bool set_caret_pos(int x, int y) {
  if (!g_caret.owner) return false;
  g_caret.pos = {x, y};
  return true;
}

Point get_caret_pos() {
  return g_caret.pos;
}

bool show_caret(Hwnd hwnd) {
  if (!g_caret.owner || (hwnd && hwnd != g_caret.owner)) return false;
  // The count stops at 0, so surplus shows are not saved up, while two hides need two shows.
  if (g_caret.hide_count > 0) --g_caret.hide_count;
  return true;
}

bool hide_caret(Hwnd hwnd) {
  if (!g_caret.owner || (hwnd && hwnd != g_caret.owner)) return false;
  ++g_caret.hide_count;
  return true;
}

Hwnd caret_owner() {
  return g_caret.owner;
}

std::optional<Rect> caret_rect() {
  if (!g_caret.owner || g_caret.hide_count > 0) return std::nullopt;
  return Rect{g_caret.pos.x, g_caret.pos.y, g_caret.pos.x + g_caret.width, g_caret.pos.y + g_caret.height};
}

void forget_caret_of(Hwnd hwnd) {
  if (g_caret.owner == hwnd) g_caret = Caret{};
}

}  // namespace kor::win
