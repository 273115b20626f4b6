// Design units of the window: twips, 15 to a pixel at 96 dots per inch.
#pragma once

#include <QRect>

namespace ui {

inline constexpr int kTwipsPerPixel = 15;

// Twips to whole pixels, rounded to the nearest.
constexpr int Pixels(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

// A rectangle given in twips, in pixels.
inline QRect PixelRect(int left, int top, int width, int height)
{
    return QRect(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

} // namespace ui
