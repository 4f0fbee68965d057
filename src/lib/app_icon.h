// The application icon compiled into the program, for its windows.
#pragma once

#include <array>
#include <cstddef>

namespace tolvane::app_icon {

inline constexpr int kSize = 32;
inline constexpr std::size_t kBytes = kSize * kSize * 4;  // RGBA, not premultiplied

extern const std::array<unsigned char, kBytes> kPixels;

}  // namespace tolvane::app_icon
