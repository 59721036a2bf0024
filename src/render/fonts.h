// The window font: "ＭＳ Ｐゴシック" where it exists, else IPA P Gothic, else
// any Japanese sans-serif font installed, at a size given in pixels.
#pragma once

#include <QFont>
#include <QStringList>

namespace qz1::ui {

// The family the window definitions name.
inline constexpr const char* kDesignFontFamily = "ＭＳ Ｐゴシック";

// The families to try, in order, among those installed.
QStringList ui_font_families();

// The window font with the given pixel height (12 for most windows, 15 for
// the temperature settings window).
QFont ui_font(int pixel_size);

}  // namespace qz1::ui
