/*
 * Computes test pictures pixel by pixel from fixed formulas, and measures how far apart two
 * pictures are. The photo's clouds, hillside and horizon come from layered noise whose only
 * randomness is a hash of lattice coordinates and a seed, so no state is kept between calls.
 * Floating-point colours pass through one rounding and clamping step into packed pixels. The
 * blurred comparison smooths both pictures and then hands them to the plain one.
 */
#include "image/picture_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace picturetest {

namespace {

uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// A value from 0 to 1 at a lattice point.
double Lattice(int x, int y, uint32_t seed) {
    // Unsigned arithmetic lets negative coordinates wrap in a defined way; the low 16 bits of the
    // hash become the fraction.
    return (Hash(uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ seed) & 0xFFFF) / 65535.0;
}

double SmoothNoise(double x, double y, uint32_t seed) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    double fx = x - xi, fy = y - yi;
    // The curve is flat at 0 and 1, so neighbouring cells join without visible creases along the
    // lattice lines.
    auto ease = [](double t) { return t * t * (3 - 2 * t); };
    double a = Lattice(xi, yi, seed), b = Lattice(xi + 1, yi, seed);
    double c = Lattice(xi, yi + 1, seed), d = Lattice(xi + 1, yi + 1, seed);
    double u = ease(fx), v = ease(fy);
    return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}

// Five octaves of smooth noise: a texture between 0 and 1.
double Texture(double x, double y, uint32_t seed) {
    // The amplitudes 0.5, 0.25 and so on add up to 0.96875, so the sum stays below 1. Each octave
    // has its own seed, which keeps the layers from sharing lattice values.
    double total = 0, amplitude = 0.5, frequency = 1;
    for (uint32_t i = 0; i < 5; ++i) {
        total += amplitude * SmoothNoise(x * frequency, y * frequency, seed + i);
        frequency *= 2;
        amplitude *= 0.5;
    }
    return total;
}

uint32_t Pack(double r, double g, double b) {
    // Clamping matters because glow, highlights and grain can push a channel outside 0 to 255,
    // which would spill into its neighbours.
    auto level = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
    return level(r) << 16 | level(g) << 8 | level(b);
}

// Signed, so that the difference of two channels can be negative before its absolute value is
// taken.
int Channel(uint32_t c, int shift) { return int(c >> shift) & 0xFF; }

Pixels Blur(const Pixels& p, int width, int height) {
    Pixels out = p, tmp = p;
    // Weights 1, 2, 1 along one direction, with edge pixels repeated outside the picture. The
    // source and target must be different buffers, since each pixel needs its neighbours
    // unblurred.
    auto pass = [&](const Pixels& in, Pixels& o, int dx, int dy) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t a = in[size_t(std::clamp(y - dy, 0, height - 1)) * width + std::clamp(x - dx, 0, width - 1)];
                uint32_t m = in[size_t(y) * width + x];
                uint32_t b = in[size_t(std::clamp(y + dy, 0, height - 1)) * width + std::clamp(x + dx, 0, width - 1)];
                uint32_t v = 0;
                // Adding 2 rounds to nearest: 10, 11, 11 gives 45 / 4 = 11, not 10.
                for (int s = 0; s < 24; s += 8)
                    v |= uint32_t((Channel(a, s) + 2 * Channel(m, s) + Channel(b, s) + 2) / 4) << s;
                o[size_t(y) * width + x] = v;
            }
    };
    for (int i = 0; i < 2; ++i) {
        pass(out, tmp, 1, 0);
        pass(tmp, out, 0, 1);
    }
    return out;
}

}  // namespace

Pixels PhotoPicture(int width, int height) {
    Pixels p(size_t(width) * height);
    struct Sphere {
        double cx, cy, radius, r, g, b;
    };
    const Sphere spheres[] = {{0.3, 0.65, 0.12, 200, 60, 50}, {0.55, 0.72, 0.09, 230, 180, 150},
                              {0.75, 0.6, 0.07, 80, 120, 200}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double u = double(x) / width, v = double(y) / height, r, g, b;
            // Stays between about 0.44 and 0.66, so neither division by horizon nor by 1 - horizon
            // can meet zero.
            double horizon = 0.55 + 0.08 * std::sin(u * 6.0) + 0.05 * (Texture(u * 4, 0.5, 7) - 0.5);
            if (v < horizon) {  // sky, clouds and the sun's glow
                double t = v / horizon;
                r = 40 + 150 * t, g = 90 + 120 * t, b = 200 + 50 * t;
                double cloud = Texture(u * 6, v * 10, 3);
                if (cloud > 0.55) {
                    // Clouds fade in from 0.55 and are fully opaque at 0.8.
                    double k = std::min(1.0, (cloud - 0.55) * 4);
                    r = r * (1 - k) + 245 * k, g = g * (1 - k) + 245 * k, b = b * (1 - k) + 250 * k;
                }
                double dx = u - 0.8, dy = v - 0.15, sun = std::exp(-(dx * dx + dy * dy) * 60);
                r += 120 * sun, g += 100 * sun, b += 40 * sun;
            } else {  // the hillside
                double t = (v - horizon) / (1 - horizon), n = Texture(u * 20, v * 20, 11);
                r = 60 + 50 * n + 40 * t, g = 90 + 70 * n - 20 * t, b = 30 + 30 * n;
            }
            for (const Sphere& s : spheres) {
                // Scaling by width / height measures both distances in picture heights, which
                // keeps the spheres round in any format.
                double dx = (u - s.cx) * width / height, dy = v - s.cy, d2 = dx * dx + dy * dy;
                if (d2 >= s.radius * s.radius) continue;
                // nx, ny and z form the unit surface normal; the test above keeps the root's
                // argument positive.
                double z = std::sqrt(s.radius * s.radius - d2) / s.radius, nx = dx / s.radius, ny = dy / s.radius;
                double light = std::max(0.0, -0.5 * nx - 0.6 * ny + 0.62 * z);
                double shine = 0.8 * 255 * std::pow(std::max(0.0, -0.3 * nx - 0.4 * ny + 0.87 * z), 30);
                r = s.r * (0.25 + 0.8 * light) + shine, g = s.g * (0.25 + 0.8 * light) + shine;
                b = s.b * (0.25 + 0.8 * light) + shine;
            }
            // Between -3 and 3, equal in all channels, so it alters brightness rather than hue.
            double grain = (Lattice(x, y, 99) - 0.5) * 6;
            p[size_t(y) * width + x] = Pack(r + grain, g + grain, b + grain);
        }
    return p;
}

Pixels FlatPicture(int width, int height) {
    const uint32_t colors[] = {0x2E4A62, 0xE8C547, 0xD9534F, 0x5CB85C, 0xF0AD4E, 0x8E44AD,
                               0x1ABC9C, 0xECF0F1, 0x34495E, 0xE67E22, 0x95A5A6, 0x7F3C1D};
    Pixels p(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Later tests overwrite earlier ones, so their order decides which area lies on top.
            uint32_t c = colors[0];
            if (x < width / 2 && y < height / 3) c = colors[1];
            if (x >= width / 3 && y > height / 2) c = colors[2];
            double dx = x - width * 0.6, dy = y - height * 0.35;
            if (dx * dx + dy * dy < (height * 0.2) * (height * 0.2)) c = colors[3];
            if ((x / 16 + y / 16) % 5 == 0 && y > height * 0.8) c = colors[4];
            // The row term runs from 0 to 6, reaching index 11, the last colour, at the bottom.
            if (x > width * 0.85) c = colors[5 + y * 7 / height];
            p[size_t(y) * width + x] = c;
        }
    return p;
}

Pixels RampPicture(int width, int height) {
    Pixels p(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The last column reaches exactly 1; a single column would otherwise divide by zero.
            double t = width > 1 ? double(x) / (width - 1) : 0, r = 0, g = 0, b = 0;
            switch (y * 6 / height) {
            case 0: r = g = b = 255 * t; break;
            case 1: r = 255 * t; break;
            case 2: g = 255 * t; break;
            case 3: b = 255 * t; break;
            case 4: {
                // At t = 0.25, h is 1.5, k is 1 and q is 0.5, giving 128, 255, 0. At t = 1 the
                // remainder brings k back to 0, closing the circle on red.
                double h = t * 6;
                int k = int(h) % 6;
                double f = h - std::floor(h), q = 1 - f;
                const double rr[] = {1, q, 0, 0, f, 1}, gg[] = {f, 1, 1, q, 0, 0}, bb[] = {0, 0, f, 1, 1, q};
                r = 255 * rr[k], g = 255 * gg[k], b = 255 * bb[k];
                break;
            }
            default: r = 255 * (0.5 + 0.5 * t), g = 200 * t + 30, b = 120; break;
            }
            p[size_t(y) * width + x] = Pack(r, g, b);
        }
    return p;
}

double MeanChannelError(const Pixels& a, const Pixels& b) {
    // Mismatched or empty pictures get a huge error, so they fail any sensible upper bound.
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int s = 0; s < 24; s += 8) sum += std::abs(Channel(a[i], s) - Channel(b[i], s));
    return sum / (3.0 * double(a.size()));
}

double MeanBlurredError(const Pixels& a, const Pixels& b, int width, int height) {
    // Blur indexes by width and height, so both sizes must match them before it runs.
    if (a.size() != b.size() || a.size() != size_t(width) * height) return 1e9;
    return MeanChannelError(Blur(a, width, height), Blur(b, width, height));
}

}  // namespace picturetest
