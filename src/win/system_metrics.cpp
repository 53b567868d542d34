/*
 * Answers metric queries from fixed values, except for the screen size, which is held here and can
 * be replaced.
 */
#include "win/system_metrics.h"

namespace kor::win {

namespace {
int g_width = 800, g_height = 600;
}

void set_screen_size(int width, int height) {
  // Both dimensions have to be positive, or neither is taken: 1024 x 0 leaves 800 x 600.
  if (width > 0 && height > 0) {
    g_width = width;
    g_height = height;
  }
}

int get_system_metrics(int index) {
  switch (index) {
    case kSmCxScreen: return g_width;
    case kSmCyScreen: return g_height;
    case kSmCxVScroll:
    case kSmCyHScroll: return 17;
    case kSmCyCaption: return 20;
    case kSmCxBorder:
    case kSmCyBorder: return 1;
    case kSmCxDlgFrame:
    case kSmCyDlgFrame: return 4;
    case kSmCyMenu: return 18;
    case kSmCxFrame:
    case kSmCyFrame: return 4;
    case kSmCxDoubleClk:
    case kSmCyDoubleClk: return 4;
    default: return 0;
  }
}

}  // namespace kor::win
