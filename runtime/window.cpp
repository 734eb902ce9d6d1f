#include "runtime/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/audio_sdl.h"
#include "runtime/frame_times.h"
#include "runtime/input.h"
#include "runtime/render.h"
#include "runtime/sound.h"
#include "runtime/store.h"
#include "runtime/surface.h"
#include "runtime/trace.h"

namespace rt {

namespace {

constexpr int kFrameW = 800, kFrameH = 480;
constexpr double kStandardGravity = 9.80665;

// Text safe for one trace line.
std::string printable(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return r;
}

// Key codes the game sees: the back key for Escape and the device back button, the usual
// codes for letters, digits, arrows and a few others, SDL's own code for the rest.
int keyCodeFor(const SDL_Keysym& k) {
  if (k.scancode == SDL_SCANCODE_ESCAPE || k.scancode == SDL_SCANCODE_AC_BACK ||
      k.sym == SDLK_AC_BACK)
    return KEY_BACK;
  switch (k.sym) {
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_SPACE: return 32;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    default: break;
  }
  if (k.sym >= SDLK_a && k.sym <= SDLK_z) return 'A' + (k.sym - SDLK_a);
  if (k.sym >= SDLK_0 && k.sym <= SDLK_9) return '0' + (k.sym - SDLK_0);
  return static_cast<int>(k.sym);
}

// Copies an SDL-readable ARGB buffer into an opaque surface.
void copyInto(Surface& dst, const uint8_t* src, int pitch) {
  cairo_surface_t* cs = dst.cairo();
  cairo_surface_flush(cs);
  uint8_t* d = cairo_image_surface_get_data(cs);
  const int stride = cairo_image_surface_get_stride(cs);
  const size_t row = static_cast<size_t>(dst.width()) * 4;
  for (int y = 0; y < dst.height(); ++y)
    std::memcpy(d + static_cast<size_t>(y) * stride, src + static_cast<size_t>(y) * pitch, row);
  dst.markChanged();
}

// The one pointer fed from mouse and touch.
class PointerFeed {
 public:
  explicit PointerFeed(Input& in) : in_(in) {}

  void mouseMove(Point p) {
    if (finger_) return;  // the finger owns the pointer
    pendingMove_ = p;
  }
  void mouseButton(bool down, Point p) {
    if (finger_) return;
    flush();
    down ? in_.press(p.x, p.y) : in_.release(p.x, p.y);
  }
  void fingerDown(SDL_TouchID t, SDL_FingerID f, Point p) {
    if (finger_) return;  // another finger is the pointer
    finger_ = {t, f};
    pendingMove_.reset();
    in_.press(p.x, p.y);
  }
  void fingerMove(SDL_TouchID t, SDL_FingerID f, Point p) {
    if (!isFinger(t, f)) return;
    pendingMove_ = p;
  }
  void fingerUp(SDL_TouchID t, SDL_FingerID f, Point p) {
    if (!isFinger(t, f)) return;
    pendingMove_.reset();
    in_.release(p.x, p.y);
    finger_.reset();
  }
  // Moves arrive many times a frame; only the latest one before a press, a release, a key
  // or the end of the frame's events is passed on.
  void flush() {
    if (!pendingMove_) return;
    in_.moveTo(pendingMove_->x, pendingMove_->y);
    pendingMove_.reset();
  }

 private:
  bool isFinger(SDL_TouchID t, SDL_FingerID f) const {
    return finger_ && finger_->first == t && finger_->second == f;
  }
  Input& in_;
  std::optional<std::pair<SDL_TouchID, SDL_FingerID>> finger_;
  std::optional<Point> pendingMove_;
};

SDL_SensorID findAccelerometer(SDL_Sensor** out) {
  *out = nullptr;
  if (SDL_WasInit(SDL_INIT_SENSOR) == 0) return -1;
  for (int i = 0; i < SDL_NumSensors(); ++i) {
    if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    if ((*out = SDL_SensorOpen(i))) return SDL_SensorGetInstanceID(*out);
  }
  return -1;
}

// An X display without DRI or the NVIDIA driver's GLX can only draw OpenGL in software (a
// virtual or remote display, such as a test machine's).
bool x11DisplayWithoutGpu(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // SDL has loaded Xlib already; take its query function from there.
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (!xlib) return false;
  using Query = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<Query>(SDL_LoadFunction(xlib, "XQueryExtension"));
  bool gpu = true;
  if (query) {
    gpu = false;
    for (const char* ext : {"DRI3", "DRI2", "NV-GLX"}) {
      int opcode = 0, event = 0, error = 0;
      if (query(info.info.x11.display, ext, &opcode, &event, &error)) gpu = true;
    }
  }
  SDL_UnloadObject(xlib);
  return !gpu;
}

// Whether an accelerated renderer draws through an OpenGL that runs on the processor.
bool drawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The renderer's context is current right after it was made.
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return false;
  std::string n = reinterpret_cast<const char*>(name);
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "gdi generic"})
    if (n.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pure mapping

Point windowToStage(double wx, double wy, int ww, int wh) {
  return {ww > 0 ? wx * kFrameW / ww : wx, wh > 0 ? wy * kFrameH / wh : wy};
}

Point touchToStage(double nx, double ny) { return {nx * kFrameW, ny * kFrameH}; }

double tiltFromAccel(double xMs2) {
  // SDL reports the reaction to gravity: at rest the axis pointing up reads +9.8. With the
  // device held the way the stage is shown, its x axis runs along the stage's width, so a
  // raised right edge gives a positive x reading, which is the sign the game wants.
  if (!std::isfinite(xMs2)) return 0;
  return xMs2 / kStandardGravity;
}

int TickPacer::ticksFor(uint64_t elapsed) {
  acc_ += elapsed * 60;
  int n = 0;
  while (n < kMaxTicksPerFrame && acc_ >= freq_) {
    acc_ -= freq_;
    ++n;
  }
  acc_ %= freq_;  // whatever is still due beyond the cap is dropped
  return n;
}

std::string prefDataDir(const std::string& appName) {
  char* p = SDL_GetPrefPath("", appName.c_str());
  if (!p) return {};
  std::string dir = p;
  SDL_free(p);
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

// ---------------------------------------------------------------------------------------------
// Platform services

SdlPlatform::SdlPlatform(SDL_Window* window, const Platform* previous) : window_(window) {
  if (previous) {
    keepAwake = previous->keepAwake;
    quality = previous->quality;
    cursorHand = previous->cursorHand;
    pointerHidden = previous->pointerHidden;
    openedLinks = previous->openedLinks;
  }
  if (window_) {
    arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  }
  // SDL turns the screensaver off for any window it opens; the game decides instead.
  setKeepAwake(keepAwake);
  setPointerHidden(pointerHidden);
  setCursorHand(cursorHand);
}

SdlPlatform::~SdlPlatform() {
  if (window_) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
  }
  if (arrow_) SDL_FreeCursor(arrow_);
  if (hand_) SDL_FreeCursor(hand_);
}

void SdlPlatform::setKeepAwake(bool on) {
  keepAwake = on;
  if (!window_) return;
  on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
}

void SdlPlatform::setQuality(const std::string& q) {
  quality = q;
  if (onQuality) onQuality(q);
}

bool SdlPlatform::openLink(const std::string& url) {
  try {
    if (!permitLink(url)) return false;
    openedLinks.push_back(url);
    if (SDL_OpenURL(url.c_str()) != 0) {
      trace("[runtime] link failed: " + printable(url) + " (" + SDL_GetError() + ")");
      return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

void SdlPlatform::setCursorHand(bool hand) {
  cursorHand = hand;
  if (!window_ || shownHand_ == hand) return;
  shownHand_ = hand;
  if (SDL_Cursor* c = hand ? hand_ : arrow_) SDL_SetCursor(c);
}

void SdlPlatform::setPointerHidden(bool hidden) {
  pointerHidden = hidden;
  if (!window_) return;
  SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

// ---------------------------------------------------------------------------------------------
// The window and its frame loop

namespace {

class Window {
 public:
  Window(Runtime& R, const WindowOptions& o) : R_(R), o_(o), feed_(R.input()) {}
  ~Window() { close(); }

  bool open();
  void loop();
  void runScript();
  void close();

 private:
  void handle(const SDL_Event& e);
  void setActive(bool on) {
    R_.queueInput([&R = R_, on] { R.setActive(on); });
  }
  void toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    showAgain();
  }
  Point mouseToStage(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return windowToStage(x, y, ww, wh);
  }
  void applyQuality(const std::string& q) {
    renderer_->setQuality(q);
    if (texture_)
      SDL_SetTextureScaleMode(texture_, renderer_->quality() == Quality::Medium
                                            ? SDL_ScaleModeNearest
                                            : SDL_ScaleModeLinear);
  }
  SDL_Renderer* createRenderer();
  int runTicks();
  void drawFrame(FrameRecord& rec);
  void readEvents();
  void scriptTick();
  void finishFrame(FrameRecord& rec);
  void writeTimes(FrameRecord& rec);
  // Waits `counts` of the performance counter; input cuts the wait short where nothing needs
  // the events polled (a sensor would make SDL poll every millisecond).
  void restFor(uint64_t counts);
  // The next frame is presented even if nothing in it changed (the window lost its picture or
  // shows it anew).
  void showAgain() { needPresent_ = wholePresent_ = true; }

  Runtime& R_;
  const WindowOptions& o_;
  PointerFeed feed_;
  bool quit_ = false;
  bool left_ = false, right_ = false;
  // The keys changed since the input last heard of them: only then does the keyboard override
  // the arrow keys a script holds.
  bool arrowsChanged_ = false;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Sensor* accel_ = nullptr;
  SdlPlatform* platform_ = nullptr;
  Renderer* renderer_ = nullptr;
  std::unique_ptr<Renderer> ownRenderer_;
  std::unique_ptr<Surface> frame_;
  std::unique_ptr<Surface> windowShot_;
  bool audioInstalled_ = false;
  bool sdlUp_ = false;
  bool wasProgressive_ = false;
  bool drawn_ = false;        // the frame has been rendered at least once
  bool uploaded_ = false;     // the texture holds the whole frame
  bool needPresent_ = true;   // the window must show the frame again
  bool wholePresent_ = true;  // ... all of it (else only `presentArea_` changed)
  SDL_Rect presentArea_{0, 0, 0, 0};
  bool software_ = false;     // SDL's software renderer: it draws into the window's own surface
  bool hasContent_ = false;   // the frame holds more than the white background

  FrameTimes times_;
  std::optional<TickPacer> pacer_;
  StillRest rest_;
  uint64_t freq_ = 1, last_ = 0, nextFrame_ = 0;
  // New art not drawn yet: the frame's changed area kept back, and since when (ms; -1: none).
  static constexpr double kArtWaitMs = 100;
  Rect heldBox_;
  double waitingSince_ = -1;
  // A scripted run: the frame being gathered, and the frames shown so far.
  FrameRecord scripted_;
  uint64_t scriptFrames_ = 0;
};

namespace {
const char* const kNoDisplay =
    "[runtime] no display to open the window on (DISPLAY or WAYLAND_DISPLAY is not set); "
    "--headless runs the game without one";
}  // namespace

bool Window::open() {
  // The game decides about the screensaver; the back button comes to the game as a key; a
  // click that focuses the window also counts as a click; the stage is landscape.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  // Without a desktop to show it on, the game says so once and stops (SDL would otherwise
  // run on without a window, after the window systems' own complaints). A video driver
  // asked for by name is taken as it is.
  const bool driverAsked = std::getenv("SDL_VIDEODRIVER") != nullptr;
#if defined(__linux__) && !defined(__ANDROID__)
  if (!driverAsked && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    trace(kNoDisplay);
    return false;
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    trace(std::string("[runtime] no window: ") + SDL_GetError());
    return false;
  }
  sdlUp_ = true;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!driverAsked && (driver == "offscreen" || driver == "dummy")) {
    trace(kNoDisplay);
    return false;
  }
  SDL_InitSubSystem(SDL_INIT_SENSOR);  // no sensor: the arrow keys stand in

  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (o_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(R_.options().productName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(o_.width, 1), std::max(o_.height, 1), flags);
  if (!window_) {
    trace(std::string("[runtime] no window: ") + SDL_GetError());
    return false;
  }
  sdlRenderer_ = createRenderer();
  if (sdlRenderer_) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(sdlRenderer_, &info) == 0 && info.name &&
                std::strcmp(info.name, "software") == 0;
  }
  if (!sdlRenderer_) {
    trace(std::string("[runtime] no window renderer: ") + SDL_GetError());
    return false;
  }
  texture_ = SDL_CreateTexture(sdlRenderer_, SDL_PIXELFORMAT_ARGB8888,
                               SDL_TEXTUREACCESS_STREAMING, kFrameW, kFrameH);
  if (!texture_) {
    trace(std::string("[runtime] no window texture: ") + SDL_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);

  // One renderer per stage: keep the one already drawing this stage, if any.
  renderer_ = Renderer::current();
  if (!renderer_) {
    ownRenderer_ = std::make_unique<Renderer>();
    renderer_ = ownRenderer_.get();
  }
  frame_ = std::make_unique<Surface>(kFrameW, kFrameH, false, 0xFFFFFFFF);
  // Frames never wait for many new rasters at once (see Renderer::setProgressive).
  wasProgressive_ = renderer_->progressive();
  renderer_->setProgressive(true);
  renderer_->setReadAhead(true);

  auto platform = std::make_unique<SdlPlatform>(window_, &R_.platform());
  platform_ = platform.get();
  platform_->onQuality = [this](const std::string& q) { applyQuality(q); };
  applyQuality(platform_->quality);
  R_.setPlatform(std::move(platform));

  if (R_.options().dataDir.empty()) {
    std::string dir = prefDataDir(R_.options().appName);
    if (!dir.empty() && dir != R_.stores().dataDir()) R_.stores().setDataDir(dir);
  }

  if (o_.audio && dynamic_cast<NullAudioBackend*>(&R_.sound().backend())) {
    if (auto audio = SdlAudioBackend::open()) {
      R_.sound().setBackend(std::move(audio));
      audioInstalled_ = true;
    }
  }

  SDL_SensorID accelId = findAccelerometer(&accel_);
  if (accelId < 0) R_.input().setSensorReading(std::nullopt);

  if (!o_.frameTimesPath.empty() && !times_.open(o_.frameTimesPath))
    trace("[runtime] cannot write the frame times to " + o_.frameTimesPath);
  freq_ = std::max<uint64_t>(SDL_GetPerformanceFrequency(), 1);
  pacer_.emplace(freq_);
  last_ = nextFrame_ = SDL_GetPerformanceCounter();
  return true;
}

SDL_Renderer* Window::createRenderer() {
  const Uint32 vsync = o_.virtualTime ? 0 : SDL_RENDERER_PRESENTVSYNC;
  // A renderer asked for by name (SDL_RENDER_DRIVER) is SDL's business.
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (named && *named) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window_, -1, vsync)) return r;
    return SDL_CreateRenderer(window_, -1, 0);
  }
  // The accelerated renderer where a GPU draws it. Where it would only run on a software
  // rasteriser, SDL's own software renderer shows the same picture for less time and memory.
  if (!x11DisplayWithoutGpu(window_)) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync)) {
      if (!drawsInSoftware(r)) return r;
      SDL_DestroyRenderer(r);
    }
  }
  // Straight into the window's own framebuffer, without a test of OpenGL first.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
}

void Window::close() {
  if (platform_) {
    // Back to the recording platform: the runtime may outlive the window.
    auto plain = std::make_unique<Platform>();
    plain->keepAwake = platform_->keepAwake;
    plain->quality = platform_->quality;
    plain->cursorHand = platform_->cursorHand;
    plain->pointerHidden = platform_->pointerHidden;
    plain->openedLinks = platform_->openedLinks;
    platform_ = nullptr;
    R_.setPlatform(std::move(plain));
  }
  if (audioInstalled_) {
    R_.sound().setBackend(nullptr);
    audioInstalled_ = false;
  }
  if (accel_) {
    SDL_SensorClose(accel_);
    accel_ = nullptr;
    R_.input().setSensorReading(std::nullopt);
  }
  if (renderer_) {
    renderer_->setProgressive(wasProgressive_);
    renderer_->setArtBudget(false);
    renderer_->setReadAhead(false);
  }
  ownRenderer_.reset();
  renderer_ = nullptr;
  if (texture_) SDL_DestroyTexture(texture_);
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr, sdlRenderer_ = nullptr, window_ = nullptr;
  if (sdlUp_) {
    SDL_QuitSubSystem(SDL_INIT_SENSOR);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sdlUp_ = false;
  }
}

void Window::handle(const SDL_Event& e) {
  rest_.input();
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_APP_TERMINATING:
      R_.stores().flushAll();
      quit_ = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      // The system may end a background process without notice: write the stores now.
      R_.stores().flushAll();
      setActive(false);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      setActive(true);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          left_ = right_ = false;
          arrowsChanged_ = true;
          setActive(false);
          showAgain();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          setActive(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          setActive(true);
          showAgain();
          break;
        case SDL_WINDOWEVENT_RESTORED:
          // Also sent when a maximised window gets its old size back; only a window that has
          // the focus is back in the foreground.
          if (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) setActive(true);
          showAgain();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          showAgain();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // The texture's contents may be gone: upload the whole frame again.
      uploaded_ = false;
      showAgain();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      const SDL_Keysym& k = e.key.keysym;
      if (k.scancode == SDL_SCANCODE_LEFT) left_ = down, arrowsChanged_ = true;
      if (k.scancode == SDL_SCANCODE_RIGHT) right_ = down, arrowsChanged_ = true;
      if (!down || e.key.repeat) break;
      if (k.sym == SDLK_F11 ||
          ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT))) {
        toggleFullscreen();
        break;
      }
      feed_.flush();
      R_.input().keyDown(keyCodeFor(k));
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // already seen as a finger
      feed_.mouseMove(mouseToStage(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      feed_.mouseButton(e.type == SDL_MOUSEBUTTONDOWN, mouseToStage(e.button.x, e.button.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // a mouse posing as a finger
      const Point p = touchToStage(e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERDOWN) feed_.fingerDown(e.tfinger.touchId, e.tfinger.fingerId, p);
      else if (e.type == SDL_FINGERMOTION)
        feed_.fingerMove(e.tfinger.touchId, e.tfinger.fingerId, p);
      else feed_.fingerUp(e.tfinger.touchId, e.tfinger.fingerId, p);
      break;
    }
    default:
      break;
  }
}

int Window::runTicks() {
  if (o_.virtualTime) {
    R_.step();
    return 1;
  }
  const uint64_t now = SDL_GetPerformanceCounter();
  const int n = pacer_->ticksFor(now - last_);
  last_ = now;
  int ran = 0;
  for (int i = 0; i < n && !R_.exitRequested(); ++i, ++ran) R_.step();
  return ran;
}

void Window::drawFrame(FrameRecord& rec) {
  const bool minimized = SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED;
  if (minimized && o_.screenshotPath.empty()) return;
  double t = realMs();
  // New art is drawn a few milliseconds a frame once the window shows a picture; meanwhile it
  // keeps showing the last complete frame, for at most kArtWaitMs, after which the frame is
  // drawn complete whatever it costs. Headless runs and screenshots always draw it complete.
  renderer_->setArtBudget(uploaded_);
  renderer_->render(R_.stage(), *frame_);
  Rect box = heldBox_;
  for (const Rect& r : renderer_->damage()) box = box.united(r);
  if (renderer_->incomplete()) {
    if (waitingSince_ < 0) waitingSince_ = t;
    if (realMs() - waitingSince_ >= kArtWaitMs) {
      renderer_->setArtBudget(false);
      renderer_->render(R_.stage(), *frame_);
      for (const Rect& r : renderer_->damage()) box = box.united(r);
    }
  }
  drawn_ = true;
  rec.renderMs = realMs() - t;
  if (renderer_->incomplete()) {
    heldBox_ = box;  // uploaded with the complete frame
    rec.waited = true;
    rec.content = hasContent_;
    return;
  }
  heldBox_ = Rect{};
  waitingSince_ = -1;
  // Upload only the part that changed (all of it the first time).
  t = realMs();
  if (!uploaded_) box = Rect::of(0, 0, kFrameW, kFrameH);
  if (!box.empty) {
    const int x0 = std::clamp(static_cast<int>(std::floor(box.left())), 0, kFrameW);
    const int y0 = std::clamp(static_cast<int>(std::floor(box.top())), 0, kFrameH);
    const int x1 = std::clamp(static_cast<int>(std::ceil(box.right())), 0, kFrameW);
    const int y1 = std::clamp(static_cast<int>(std::ceil(box.bottom())), 0, kFrameH);
    if (x1 > x0 && y1 > y0) {
      cairo_surface_t* cs = frame_->cairo();
      cairo_surface_flush(cs);
      const int stride = cairo_image_surface_get_stride(cs);
      const uint8_t* px = cairo_image_surface_get_data(cs) + static_cast<size_t>(y0) * stride +
                          static_cast<size_t>(x0) * 4;
      SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
      SDL_UpdateTexture(texture_, &area, px, stride);
      if (needPresent_ && !wholePresent_) SDL_UnionRect(&presentArea_, &area, &presentArea_);
      else if (!needPresent_) presentArea_ = area;
    }
    uploaded_ = true;
    needPresent_ = true;
    if (times_.isOpen()) hasContent_ = hasContent(*frame_);
  }
  rec.uploadMs = realMs() - t;
  rec.content = hasContent_;
  // A frame in which nothing changed is not shown again: the window keeps its picture.
  if (minimized || !needPresent_) return;
  t = realMs();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
  // The software renderer draws into the window's own surface, which keeps the rest of the
  // picture: only the changed rectangle is copied and sent to the window.
  const bool partial = software_ && !wholePresent_ && ow == kFrameW && oh == kFrameH &&
                       presentArea_.w > 0 && presentArea_.h > 0;
  if (partial) {
    SDL_RenderCopy(sdlRenderer_, texture_, &presentArea_, &presentArea_);
  } else {
    SDL_RenderClear(sdlRenderer_);
    SDL_RenderCopy(sdlRenderer_, texture_, nullptr, nullptr);  // stretched over the window
  }
  if (!o_.windowShotPath.empty() && ow > 0 && oh > 0) {
    if (!windowShot_ || windowShot_->width() != ow || windowShot_->height() != oh)
      windowShot_ = std::make_unique<Surface>(ow, oh, false, 0xFFFFFFFF);
    std::vector<uint8_t> buf(static_cast<size_t>(ow) * oh * 4);
    if (SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, buf.data(),
                             ow * 4) == 0)
      copyInto(*windowShot_, buf.data(), ow * 4);
  }
  if (partial) {
    SDL_RenderFlush(sdlRenderer_);
    SDL_UpdateWindowSurfaceRects(window_, &presentArea_, 1);
  } else {
    SDL_RenderPresent(sdlRenderer_);
  }
  needPresent_ = wholePresent_ = false;
  presentArea_ = SDL_Rect{0, 0, 0, 0};
  rec.presentMs = realMs() - t;
  rec.presented = true;
}

void Window::readEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  feed_.flush();
  if (quit_) return;
  if (arrowsChanged_) {
    R_.input().setArrowKeys(left_, right_, true);  // gently, as a tilted device
    arrowsChanged_ = false;
  }
  if (accel_) {
    float v[3] = {0, 0, 0};
    if (SDL_SensorGetData(accel_, v, 3) == 0) R_.input().setSensorReading(tiltFromAccel(v[0]));
  }
}

void Window::finishFrame(FrameRecord& rec) {
  drawFrame(rec);
  rest_.frame(rec.presented || rec.waited);
  writeTimes(rec);
}

void Window::restFor(uint64_t counts) {
  const Uint32 ms = static_cast<Uint32>(counts * 1000 / freq_);
  if (ms == 0) return;
  if (accel_ || o_.script) {
    SDL_Delay(ms);
    return;
  }
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) {
    handle(e);  // the rest follow in order, in the frame that comes now
    nextFrame_ = SDL_GetPerformanceCounter();
  }
}

void Window::writeTimes(FrameRecord& rec) {
  if (!times_.isOpen()) return;
  rec.sinceStartMs = msSinceProcessStart();
  rec.pictureMb = static_cast<double>(Renderer::pictureCacheBytes()) / (1 << 20);
  if (auto* audio = dynamic_cast<SdlAudioBackend*>(&R_.sound().backend()))
    rec.soundMb = static_cast<double>(audio->convertedBytes()) / (1 << 20);
  times_.write(rec);
}

// One tick of a scripted run, paced by real time: tick k is due k/60 s after the first one.
void Window::scriptTick() {
  if (quit_) {
    R_.step();
    return;
  }
  const uint64_t period = freq_ / 60;
  if (scripted_.ticks == 0) {
    readEvents();
    scripted_.frame = scriptFrames_;
  }
  if (scriptFrames_ == 0 && scripted_.ticks == 0) nextFrame_ = SDL_GetPerformanceCounter();
  double t = realMs();
  R_.step();
  scripted_.tickMs += realMs() - t;
  ++scripted_.ticks;
  nextFrame_ += period;
  const uint64_t now = SDL_GetPerformanceCounter();
  // Behind real time: the next tick runs at once, without a picture between.
  if (now > nextFrame_ && scripted_.ticks < TickPacer::kMaxTicksPerFrame) return;
  finishFrame(scripted_);
  scripted_ = FrameRecord{};
  ++scriptFrames_;
  const uint64_t after = SDL_GetPerformanceCounter();
  // Resting, the next tick is due while asleep: it runs at once on waking, without a picture.
  const uint64_t wake = nextFrame_ + period * static_cast<uint64_t>(rest_.periods() - 1);
  if (after < wake) restFor(wake - after);
  else if (after - nextFrame_ > period) nextFrame_ = after;  // fell behind: start afresh
}

void Window::runScript() {
  o_.script([this] { scriptTick(); });
  if (!quit_ && scripted_.ticks > 0) finishFrame(scripted_);
  R_.stores().flushAll();
  if (!o_.screenshotPath.empty() && drawn_ && renderer_->incomplete()) {
    renderer_->setArtBudget(false);  // the screenshot shows the frame complete
    renderer_->render(R_.stage(), *frame_);
  }
  if (!o_.screenshotPath.empty() && drawn_ && !frame_->writePng(o_.screenshotPath))
    trace("[runtime] screenshot not written: " + o_.screenshotPath);
}

void Window::loop() {
  for (int frame = 0; !quit_; ++frame) {
    if (o_.onFrame) o_.onFrame(frame);
    readEvents();
    if (quit_) break;

    FrameRecord rec;
    rec.frame = static_cast<uint64_t>(frame);
    double t = realMs();
    if (frame == 0) {
      // The boot's first tick (the modules the root asked for arrive in it) comes before the
      // first picture, so the window never shows an empty frame; real time counts from here.
      R_.step();
      rec.ticks = 1;
      last_ = SDL_GetPerformanceCounter();
    } else {
      rec.ticks = runTicks();
    }
    rec.tickMs = realMs() - t;
    finishFrame(rec);
    if (R_.exitRequested()) break;
    if (o_.maxFrames > 0 && frame + 1 >= o_.maxFrames) break;

    if (!o_.virtualTime) {
      // About 60 frames a second even where presenting does not wait for the display.
      const uint64_t period = freq_ / 60;
      nextFrame_ += period * static_cast<uint64_t>(rest_.periods());
      const uint64_t now = SDL_GetPerformanceCounter();
      if (now < nextFrame_) restFor(nextFrame_ - now);
      else if (now - nextFrame_ > period) nextFrame_ = now;  // fell behind: start afresh
    }
  }
  R_.stores().flushAll();
  if (!o_.screenshotPath.empty() && drawn_ && renderer_->incomplete()) {
    renderer_->setArtBudget(false);  // the screenshot shows the frame complete
    renderer_->render(R_.stage(), *frame_);
  }
  if (!o_.screenshotPath.empty() && drawn_ && !frame_->writePng(o_.screenshotPath))
    trace("[runtime] screenshot not written: " + o_.screenshotPath);
  if (!o_.windowShotPath.empty() && windowShot_ && !windowShot_->writePng(o_.windowShotPath))
    trace("[runtime] screenshot not written: " + o_.windowShotPath);
}

}  // namespace

int runWindow(Runtime& R, const WindowOptions& options) {
  Window w(R, options);
  if (!w.open()) return 1;
  if (options.script) w.runScript();
  else w.loop();
  w.close();
  return 0;
}

}  // namespace rt
