// Pictures in direct colour for the tests and benchmarks of their rendition on
// the palette display, made by code: photo-like (sky, clouds, a textured
// hillside, shaded spheres with highlights, grain), flat (twelve colours in
// areas with hard edges) and ramps (grey, red, green, blue, a hue circle and
// a mixed ramp across the width). The same size always gives the same pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace picturetest {

using Pixels = std::vector<uint32_t>;  // 0x00RRGGBB, top row first

Pixels PhotoPicture(int width, int height);
Pixels FlatPicture(int width, int height);
Pixels RampPicture(int width, int height);

// The mean absolute difference of two pictures of the same size, per channel
// and pixel.
double MeanChannelError(const Pixels& a, const Pixels& b);
// The same after a light blur of both (a 3 x 3 binomial filter, twice): the
// error that an eye averaging over a few pixels sees, with dithering's grain
// smoothed away and its bands kept.
double MeanBlurredError(const Pixels& a, const Pixels& b, int width, int height);

}  // namespace picturetest
