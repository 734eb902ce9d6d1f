#include "runtime/filters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

constexpr double kMaxBlur = 255;
constexpr int kMaxPasses = 15;

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

int passesOf(const Filter& f) { return std::clamp(f.quality, 0, kMaxPasses); }

// Pixels one pass of a box of this width reaches on each side.
int reach(double width) {
  width = std::min(width, kMaxBlur);
  if (width <= 1) return 0;
  return static_cast<int>(std::ceil((width - 1) / 2 - 1e-9));
}

// A box blur of a (possibly fractional) width along one line, transparent beyond both ends.
// The window is centred: whole pixels within (width - 1) / 2 on each side and the fraction left
// over on the two next pixels, so even widths stay symmetric.
void blurLine(float* line, int n, double width, std::vector<double>& prefix, std::vector<float>& out) {
  double r = (width - 1) / 2;
  int whole = static_cast<int>(std::floor(r));
  double frac = r - whole;
  prefix.resize(n + 1);
  out.resize(n);
  prefix[0] = 0;
  for (int i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + line[i];
  double inv = 1.0 / width;
  for (int x = 0; x < n; ++x) {
    int lo = x - whole, hi = x + whole;
    double sum = prefix[std::clamp(hi + 1, 0, n)] - prefix[std::clamp(lo, 0, n)];
    if (frac > 0) {
      if (lo - 1 >= 0 && lo - 1 < n) sum += frac * line[lo - 1];
      if (hi + 1 >= 0 && hi + 1 < n) sum += frac * line[hi + 1];
    }
    out[x] = static_cast<float>(sum * inv);
  }
  std::copy(out.begin(), out.end(), line);
}

struct Image {
  unsigned char* data;
  int w, h, stride;
  unsigned char* px(int x, int y) const { return data + y * stride + x * 4; }
};

// Premultiplied ARGB32 in memory order on a little-endian machine: B, G, R, A.
struct Px {
  double b, g, r, a;
};
Px load(const unsigned char* p) { return {double(p[0]), double(p[1]), double(p[2]), double(p[3])}; }
unsigned char byte(double v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<unsigned char>(v + 0.5);
}
void store(unsigned char* p, const Px& v) {
  double a = std::clamp(v.a, 0.0, 255.0);
  p[3] = byte(a);
  // Premultiplied colour never exceeds alpha.
  p[0] = std::min(byte(v.b), p[3]);
  p[1] = std::min(byte(v.g), p[3]);
  p[2] = std::min(byte(v.r), p[3]);
}

std::vector<float> alphaPlane(const Image& im) {
  std::vector<float> a(static_cast<size_t>(im.w) * im.h);
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) a[static_cast<size_t>(y) * im.w + x] = im.px(x, y)[3] / 255.f;
  return a;
}

struct Rgb {
  double r, g, b;
};
Rgb rgbOf(uint32_t c) {
  return {double((c >> 16) & 0xFF), double((c >> 8) & 0xFF), double(c & 0xFF)};
}

// Puts a layer of colour `c` and coverage `la` (0..1) together with the source pixel: inside
// the source (over it, keeping its alpha) or outside it (under it), or alone for knockout.
void composite(unsigned char* p, const Rgb& c, double la, bool inner, bool knockout) {
  Px s = load(p);
  double sa = s.a / 255.0;
  Px o;
  if (inner) {
    double k = la * sa;
    if (knockout) {
      o = {c.b * k, c.g * k, c.r * k, 255 * k};
    } else {
      o = {c.b * k + s.b * (1 - la), c.g * k + s.g * (1 - la), c.r * k + s.r * (1 - la), s.a};
    }
  } else {
    double k = la * (1 - sa);
    if (knockout) {
      o = {c.b * k, c.g * k, c.r * k, 255 * k};
    } else {
      o = {s.b + c.b * k, s.g + c.g * k, s.r + c.r * k, s.a + 255 * k};
    }
  }
  store(p, o);
}

void applyGlow(const Image& im, const Filter& f) {
  std::vector<float> b = alphaPlane(im);
  boxBlur(b, im.w, im.h, f.blurX, f.blurY, passesOf(f));
  Rgb c = rgbOf(f.color);
  double ca = clamp01(f.alpha);
  for (int y = 0; y < im.h; ++y) {
    for (int x = 0; x < im.w; ++x) {
      double v = b[static_cast<size_t>(y) * im.w + x];
      double la = ca * clamp01((f.inner ? 1 - v : v) * f.strength);
      composite(im.px(x, y), c, la, f.inner, f.knockout);
    }
  }
}

// Bilinear sample of a plane, transparent outside.
double sample(const std::vector<float>& p, int w, int h, double x, double y) {
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = x - x0, fy = y - y0;
  auto at = [&](int xx, int yy) -> double {
    if (xx < 0 || yy < 0 || xx >= w || yy >= h) return 0;
    return p[static_cast<size_t>(yy) * w + xx];
  };
  return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
         (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
}

void applyBevel(const Image& im, const Filter& f) {
  std::vector<float> b = alphaPlane(im);
  boxBlur(b, im.w, im.h, f.blurX, f.blurY, passesOf(f));
  double rad = f.angle * M_PI / 180.0;
  double dx = std::cos(rad) * f.distance, dy = std::sin(rad) * f.distance;
  Rgb hi = rgbOf(f.highlight), sh = rgbOf(f.shadow);
  double hiA = clamp01(f.highlightAlpha), shA = clamp01(f.shadowAlpha);
  for (int y = 0; y < im.h; ++y) {
    for (int x = 0; x < im.w; ++x) {
      // The light side: where the alpha a step towards `angle` exceeds the alpha a step back.
      double plus = sample(b, im.w, im.h, x + dx, y + dy);
      double minus = sample(b, im.w, im.h, x - dx, y - dy);
      double d = plus - minus;
      if (d > 0) {
        composite(im.px(x, y), hi, hiA * clamp01(d * f.strength), f.inner, f.knockout);
      } else {
        composite(im.px(x, y), sh, shA * clamp01(-d * f.strength), f.inner, f.knockout);
      }
    }
  }
}

}  // namespace

void boxBlur(std::vector<float>& plane, int w, int h, double blurX, double blurY, int passes) {
  blurX = std::min(blurX, kMaxBlur);
  blurY = std::min(blurY, kMaxBlur);
  std::vector<double> prefix, colPrefix;
  std::vector<float> out;
  for (int pass = 0; pass < passes; ++pass) {
    if (blurX > 1) {
      for (int y = 0; y < h; ++y) blurLine(plane.data() + static_cast<size_t>(y) * w, w, blurX, prefix, out);
    }
    if (blurY > 1) {
      // The same window down every column at once, row by row (sums of whole rows).
      double r = (blurY - 1) / 2;
      int whole = static_cast<int>(std::floor(r));
      double frac = r - whole, inv = 1.0 / blurY;
      size_t W = static_cast<size_t>(w);
      colPrefix.assign((static_cast<size_t>(h) + 1) * W, 0.0);
      for (int y = 0; y < h; ++y) {
        const double* up = &colPrefix[static_cast<size_t>(y) * W];
        double* down = &colPrefix[static_cast<size_t>(y + 1) * W];
        const float* row = &plane[static_cast<size_t>(y) * W];
        for (size_t x = 0; x < W; ++x) down[x] = up[x] + row[x];
      }
      std::vector<float> src(plane);
      for (int y = 0; y < h; ++y) {
        int lo = std::clamp(y - whole, 0, h), hi = std::clamp(y + whole + 1, 0, h);
        const double* a = &colPrefix[static_cast<size_t>(lo) * W];
        const double* b = &colPrefix[static_cast<size_t>(hi) * W];
        float* o = &plane[static_cast<size_t>(y) * W];
        const float* before = (frac > 0 && y - whole - 1 >= 0) ? &src[static_cast<size_t>(y - whole - 1) * W] : nullptr;
        const float* after = (frac > 0 && y + whole + 1 < h) ? &src[static_cast<size_t>(y + whole + 1) * W] : nullptr;
        for (size_t x = 0; x < W; ++x) {
          double sum = b[x] - a[x];
          if (before) sum += frac * before[x];
          if (after) sum += frac * after[x];
          o[x] = static_cast<float>(sum * inv);
        }
      }
    }
  }
}

FilterMargins filterMargins(const std::vector<Filter>& filters) {
  FilterMargins m;
  for (const Filter& f : filters) {
    int n = passesOf(f);
    int bx = n * reach(f.blurX), by = n * reach(f.blurY);
    if (f.kind == Filter::Kind::Glow) {
      if (f.inner) continue;  // an inner glow stays inside the content
      m.left += bx, m.right += bx, m.top += by, m.bottom += by;
    } else {
      if (f.inner) continue;
      double rad = f.angle * M_PI / 180.0;
      int sx = static_cast<int>(std::ceil(std::abs(std::cos(rad) * f.distance)));
      int sy = static_cast<int>(std::ceil(std::abs(std::sin(rad) * f.distance)));
      m.left += bx + sx, m.right += bx + sx, m.top += by + sy, m.bottom += by + sy;
    }
  }
  return m;
}

void applyFilters(cairo_surface_t* image, const std::vector<Filter>& filters) {
  if (filters.empty()) return;
  cairo_surface_flush(image);
  Image im{cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
           cairo_image_surface_get_height(image), cairo_image_surface_get_stride(image)};
  for (const Filter& f : filters) {
    if (f.kind == Filter::Kind::Glow) {
      applyGlow(im, f);
    } else {
      applyBevel(im, f);
    }
  }
  cairo_surface_mark_dirty(image);
}

}  // namespace rt
