// The progress dialog of long operations (packing, sorting, index
// building): a modeless popup without controls over the current output
// window, showing a title and a bar filled to value / total.
//
//   progress_dialog(title, 0, total)  total > 0: makes the dialog (value 0)
//                                     and gives the focus back to the window
//                                     that had it; a dialog already open is
//                                     replaced
//   progress_dialog({}, value, 0)     moves the bar to value (the total
//                                     stays); a non-zero total replaces it
//   progress_dialog({}, 0, 0)         destroys the dialog
//
// The window is repainted and the display brought up to date only when the
// whole percentage changes, so that an operation may report every record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "win/device_context.h"
#include "win/message.h"

namespace kor::win {

inline constexpr int kProgressBarInset = 21;   // bar from the left and right edges
inline constexpr int kProgressBarHeight = 28;  // the bar's black frame
inline constexpr int kProgressBorder = 4;      // raised and sunken borders
inline constexpr int kProgressTitleFont = 9;   // font slot of the title

inline constexpr Colour kProgressFace{192, 192, 192};
inline constexpr Colour kProgressShadow{128, 128, 128};
inline constexpr Colour kProgressBarEmpty{255, 255, 0};
inline constexpr Colour kProgressBarFilled{0, 0, 255};

void progress_dialog(std::string_view title, int64_t value, int64_t total);
// The dialog's window while one is open, else 0.
Hwnd progress_dialog_window();

// The percentage shown for a value: 0..100, value / total rounded down.
int progress_percent(int64_t value, int64_t total);
// The bar's black frame in a client area of the given size.
Rect progress_bar_rect(const Rect& client);
// Paints the whole client area (colour_display false: a 2-colour display,
// the bar hatched in the text colour on white).
void paint_progress(DeviceContext& dc, const Rect& client, std::string_view title, int64_t value,
                    int64_t total, bool colour_display);

// The dialog's procedure.
LResult PROGRESSDIALOG(Hwnd hwnd, unsigned message, WParam wparam, LParam lparam);

}  // namespace kor::win
