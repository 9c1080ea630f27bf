// gawi's icon for the window's title bar and task switcher: the desktop
// icon's design at one size, drawn at build time by tools/icongen.
#pragma once

namespace pc::detail {

inline constexpr int kWindowIconSize = 64;
// Rows of straight (not premultiplied) R, G, B, A bytes.
extern const unsigned char kWindowIcon[kWindowIconSize * kWindowIconSize * 4];

}  // namespace pc::detail
