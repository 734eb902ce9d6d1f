#include "runtime/filters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The image's alpha as a plane of 0..1 values, in `a` (its room is reused).
void alphaPlane(const Image& im, std::vector<float>& a) {
  a.resize(static_cast<size_t>(im.w) * im.h);
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) a[static_cast<size_t>(y) * im.w + x] = im.px(x, y)[3] / 255.f;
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

// A pixel the layer leaves exactly as it is: where the layer has no coverage, inside an
// opaque pixel for an outer layer and outside the source for an inner one (unless knockout).
bool untouched(const unsigned char* p, double la, bool inner, bool knockout) {
  if (knockout) return false;
  if (la <= 0) return true;
  return inner ? p[3] == 0 : p[3] == 255;
}

// The glow over the image from its blurred input alpha `b`.
void paintGlow(const Image& im, const Filter& f, const std::vector<float>& b) {
  Rgb c = rgbOf(f.color);
  double ca = clamp01(f.alpha);
  for (int y = 0; y < im.h; ++y) {
    const float* row = &b[static_cast<size_t>(y) * im.w];
    for (int x = 0; x < im.w; ++x) {
      double v = row[x];
      double la = ca * clamp01((f.inner ? 1 - v : v) * f.strength);
      unsigned char* p = im.px(x, y);
      if (untouched(p, la, f.inner, f.knockout)) continue;
      composite(p, c, la, f.inner, f.knockout);
    }
  }
}

// Bilinear samples of a plane at one fixed offset from every pixel, transparent outside: the
// offset's whole part and its weights are the same for all pixels.
struct Shifted {
  const std::vector<float>& p;
  int w, h, ox, oy;
  double fx, fy;
  Shifted(const std::vector<float>& plane, int w_, int h_, double dx, double dy)
      : p(plane), w(w_), h(h_), ox(static_cast<int>(std::floor(dx))), oy(static_cast<int>(std::floor(dy))),
        fx(dx - std::floor(dx)), fy(dy - std::floor(dy)) {}
  double at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return p[static_cast<size_t>(y) * w + x];
  }
  double operator()(int x, int y) const {
    int x0 = x + ox, y0 = y + oy;
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
      const float* r0 = &p[static_cast<size_t>(y0) * w + x0];
      const float* r1 = r0 + w;
      return (r0[0] * (1 - fx) + r0[1] * fx) * (1 - fy) + (r1[0] * (1 - fx) + r1[1] * fx) * fy;
    }
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
           (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
  }
};

// The bevel over the image from its blurred input alpha `b`.
void paintBevel(const Image& im, const Filter& f, const std::vector<float>& b) {
  double rad = f.angle * M_PI / 180.0;
  double dx = std::cos(rad) * f.distance, dy = std::sin(rad) * f.distance;
  Rgb hi = rgbOf(f.highlight), sh = rgbOf(f.shadow);
  double hiA = clamp01(f.highlightAlpha), shA = clamp01(f.shadowAlpha);
  const Shifted ahead(b, im.w, im.h, dx, dy), behind(b, im.w, im.h, -dx, -dy);
  for (int y = 0; y < im.h; ++y) {
    for (int x = 0; x < im.w; ++x) {
      unsigned char* p = im.px(x, y);
      // Nothing of an inner bevel shows outside the source.
      if (f.inner && !f.knockout && p[3] == 0) continue;
      // The light side: where the alpha a step towards `angle` exceeds the alpha a step back.
      double d = ahead(x, y) - behind(x, y);
      double la = d > 0 ? hiA * clamp01(d * f.strength) : shA * clamp01(-d * f.strength);
      if (untouched(p, la, f.inner, f.knockout)) continue;
      composite(p, d > 0 ? hi : sh, la, f.inner, f.knockout);
    }
  }
}

// One box blur of width `width` down every column of a w by h plane at once: a running sum of
// whole rows, rows entering below and leaving above as the window moves down, and the
// fraction of the width on the two rows just outside it. Transparent beyond the ends.
void blurColumns(std::vector<float>& plane, int w, int h, double width) {
  thread_local std::vector<double> window;
  thread_local std::vector<float> src, zeros;
  const size_t W = static_cast<size_t>(w);
  double r = (width - 1) / 2;
  int whole = static_cast<int>(std::floor(r));
  const double frac = r - whole, inv = 1.0 / width;
  src.assign(plane.begin(), plane.end());
  window.assign(W, 0.0);
  zeros.assign(W, 0.f);
  // Rows beyond the plane are transparent.
  auto rowOf = [&](int y) -> const float* {
    return y >= 0 && y < h ? &src[static_cast<size_t>(y) * W] : zeros.data();
  };
  // Runs body(x) for every x, in blocks of eight the compiler can turn into vector code.
  auto each = [W](auto&& body) {
    size_t x = 0;
    for (; x + 8 <= W; x += 8)
      for (size_t k = 0; k < 8; ++k) body(x + k);
    for (; x < W; ++x) body(x);
  };
  double* win = window.data();
  for (int y = 0; y <= std::min(whole, h - 1); ++y) {
    const float* row = rowOf(y);
    each([&](size_t x) { win[x] += row[x]; });
  }
  for (int y = 0; y < h; ++y) {
    float* o = &plane[static_cast<size_t>(y) * W];
    const float* before = frac > 0 ? rowOf(y - whole - 1) : zeros.data();
    const float* after = frac > 0 ? rowOf(y + whole + 1) : zeros.data();
    const float* in = rowOf(y + whole + 1);
    const float* leave = rowOf(y - whole);
    each([&](size_t x) {
      o[x] = static_cast<float>((win[x] + frac * before[x] + frac * after[x]) * inv);
      win[x] += in[x];
      win[x] -= leave[x];
    });
  }
}

void transpose(const std::vector<float>& in, int w, int h, std::vector<float>& out) {
  out.resize(in.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(x) * h + y] = in[static_cast<size_t>(y) * w + x];
}

// The blur of the image's alpha that filter f works from.
void blurredAlpha(const Image& im, const Filter& f, std::vector<float>& b) {
  alphaPlane(im, b);
  boxBlur(b, im.w, im.h, f.blurX, f.blurY, passesOf(f));
}

bool blursAlike(const Filter& a, const Filter& b) {
  return a.blurX == b.blurX && a.blurY == b.blurY && passesOf(a) == passesOf(b);
}

// Runs the filters over the image; planes[i] is reused where `reusable` says so, else made.
void runFilters(const Image& im, const std::vector<Filter>& filters,
                std::vector<std::vector<float>>* planes, size_t reusable) {
  std::vector<float> scratch;
  for (size_t i = 0; i < filters.size(); ++i) {
    const Filter& f = filters[i];
    std::vector<float>* b = &scratch;
    if (planes) {
      if (planes->size() <= i) planes->resize(i + 1);
      b = &(*planes)[i];
      if (i >= reusable) blurredAlpha(im, f, *b);
    } else {
      blurredAlpha(im, f, scratch);
    }
    if (f.kind == Filter::Kind::Glow) {
      paintGlow(im, f, *b);
    } else {
      paintBevel(im, f, *b);
    }
  }
  if (planes) planes->resize(filters.size());
}

Image imageOf(cairo_surface_t* image) {
  return Image{cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
               cairo_image_surface_get_height(image), cairo_image_surface_get_stride(image)};
}

}  // namespace

void boxBlur(std::vector<float>& plane, int w, int h, double blurX, double blurY, int passes) {
  blurX = std::min(blurX, kMaxBlur);
  blurY = std::min(blurY, kMaxBlur);
  // Rows are blurred as the columns of the transposed plane: the same window, with no long
  // chain of sums along a row. Scratch space is kept between calls.
  thread_local std::vector<float> turned;
  for (int pass = 0; pass < passes; ++pass) {
    if (blurX > 1) {
      transpose(plane, w, h, turned);
      blurColumns(turned, h, w, blurX);
      transpose(turned, h, w, plane);
    }
    if (blurY > 1) blurColumns(plane, w, h, blurY);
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

size_t FilterWork::bytes() const {
  size_t n = source.size() * sizeof(uint32_t);
  for (auto& p : planes) n += p.size() * sizeof(float);
  return n;
}

void applyFilters(cairo_surface_t* image, const std::vector<Filter>& filters, FilterWork* work) {
  if (filters.empty()) return;
  cairo_surface_flush(image);
  Image im = imageOf(image);
  if (work) {
    work->w = im.w, work->h = im.h;
    work->source.resize(static_cast<size_t>(im.w) * im.h);
    for (int y = 0; y < im.h; ++y)
      std::memcpy(&work->source[static_cast<size_t>(y) * im.w], im.px(0, y), static_cast<size_t>(im.w) * 4);
    work->filters = filters;
  }
  runFilters(im, filters, work ? &work->planes : nullptr, 0);
  cairo_surface_mark_dirty(image);
}

void rerunFilters(cairo_surface_t* image, const std::vector<Filter>& filters, FilterWork& work) {
  cairo_surface_flush(image);
  Image im = imageOf(image);
  if (im.w != work.w || im.h != work.h) return;
  for (int y = 0; y < im.h; ++y)
    std::memcpy(im.px(0, y), &work.source[static_cast<size_t>(y) * im.w], static_cast<size_t>(im.w) * 4);
  // Plane i holds while the filters before it are as they were and it blurs as before.
  size_t reusable = 0;
  while (reusable < filters.size() && reusable < work.filters.size() &&
         reusable < work.planes.size() && blursAlike(filters[reusable], work.filters[reusable])) {
    const bool same = filters[reusable] == work.filters[reusable];
    ++reusable;
    if (!same) break;
  }
  runFilters(im, filters, &work.planes, reusable);
  work.filters = filters;
  cairo_surface_mark_dirty(image);
}

}  // namespace rt
