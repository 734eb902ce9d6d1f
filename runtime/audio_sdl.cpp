/*
 * Turns start, stop and volume requests into SDL_mixer calls, with decoding and format conversion
 * kept off the caller's path where possible. start() sends a long sound to a streamer that the
 * mixer's audio thread drains through an effect hook, and other sounds to a cache of converted
 * buffers. A single-pass sound still in its file goes to a worker thread: ask() queues it, work()
 * converts it, and update() must then be called to take the result in and start the voices that
 * waited. Only the job queue, the results and their flags are shared with the worker, under
 * workMutex_; voices, cache and waiting list belong to the game thread. Mixer chunks point into
 * the cached buffers without owning them, so voices are halted and chunks freed before a buffer
 * goes.
 */
#include "runtime/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/sound_file.h"
#include "runtime/trace.h"

namespace rt {

namespace {

// The starting pool, not a limit: freeMixerChannel() doubles it when every channel is taken, so it
// goes 16, 32, 64 and so on.
constexpr int kFirstChannels = 16;

constexpr long kStreamPiece = 2048;  // frames read from the file at a time
// The device's buffer: 46 ms at 44.1 kHz. Half of that woke the mixer twice as often for
// little gain in how soon a sound is heard.
constexpr int kDeviceFrames = 2048;

// The mixer's effect hook for a streaming voice: the carrier chunk it is given is silence, and
// the sound takes its place before panning and volume are applied.
void fillFromFile(int, void* stream, int len, void* udata) {
  static_cast<SoundStreamer*>(udata)->fill(static_cast<uint8_t*>(stream), len);
}

// Called by the mixer when the voice ends or is halted.
void dropStream(int, void* udata) { delete static_cast<SoundStreamer*>(udata); }

// While the audio output opens, the sound system's own complaints (a machine without a sound
// card prints several lines of them) go nowhere: the console shows our one line instead.
class QuietStderr {
 public:
  QuietStderr() {
    // Text buffered before the switch is pushed out first, so it still reaches the console rather
    // than /dev/null.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    // Redirected only when the old descriptor was saved; without it the destructor would have
    // nothing to put back and stderr would stay silent.
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    // Flushed while stderr still points to /dev/null, so complaints left in the buffer vanish
    // instead of appearing after the restore.
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() {
  std::string failed;
  {
    // This guard lives only in the inner block, so stderr is back before the trace further down is
    // written.
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failed = SDL_GetError();
    } else if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kDeviceFrames) != 0) {
      failed = Mix_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (!failed.empty()) {
    trace("[runtime] no audio output: " + failed);
    return nullptr;
  }
  int rate = 0, channels = 0;
  uint16_t format = 0;
  // The device may have been opened with other values than those asked for, so the rate, format
  // and channel count are read back, and every later conversion and offset uses these.
  if (!Mix_QuerySpec(&rate, &format, &channels)) {
    trace(std::string("[runtime] no audio output: ") + Mix_GetError());
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(rate, format, channels));
}

SdlAudioBackend::SdlAudioBackend(int rate, uint16_t format, int channels)
    : rate_(rate), format_(format), channels_(channels) {
  // Milliseconds from an arbitrary starting point: only differences between two readings mean
  // anything. setClock() can replace it.
  now_ = [] {
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
  };
  // Bytes of one sample for every channel: 16-bit stereo gives 16 / 8 * 2 = 4. Buffer sizes and
  // start offsets are multiples of this.
  frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
  owner_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
  // Silence is zero in every format but unsigned 8-bit, where it is the middle value.
  carrier_.assign(static_cast<size_t>(rate_) * static_cast<size_t>(frameBytes_),
                  format_ == AUDIO_U8 ? 0x80 : 0);
  // The chunk refers to carrier_'s memory and does not copy it, so carrier_ must keep its size and
  // outlive the chunk.
  carrierChunk_ = Mix_QuickLoad_RAW(carrier_.data(), static_cast<Uint32>(carrier_.size()));
}

// The order matters. The worker is joined first, finishing at most the conversion it has in hand,
// since it uses members of this object. Then every channel is halted, which also makes the mixer
// free the streamers, and only after that are the chunks freed and the device closed.
SdlAudioBackend::~SdlAudioBackend() {
  {
    std::lock_guard<std::mutex> lock(workMutex_);
    quitting_ = true;
    jobs_.clear();
  }
  workCv_.notify_all();
  if (worker_.joinable()) worker_.join();
  Mix_HaltChannel(-1);
  for (auto& [id, v] : voices_)
    if (v.offsetChunk) Mix_FreeChunk(v.offsetChunk);
  for (auto& [key, c] : converted_)
    if (c.chunk) Mix_FreeChunk(c.chunk);
  if (carrierChunk_) Mix_FreeChunk(carrierChunk_);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<SoundStreamer> SoundStreamer::open(const std::string& file, double startMs,
                                                   int passes, int rate, uint16_t format,
                                                   int channels, std::string* error) {
  std::unique_ptr<SoundStreamer> s(new SoundStreamer());
  s->reader_ = SoundReader::open(file, error);
  if (!s->reader_) return nullptr;
  const SoundFormat& f = s->reader_->format();
  // The position in the file's own frames, rounded down: 1500 ms at 22050 Hz is frame 33075. Each
  // further pass seeks back to this frame, not to the beginning of the file.
  s->startFrame_ = static_cast<int64_t>(std::floor(std::max(0.0, startMs) * f.rate / 1000.0));
  if (s->startFrame_ >= f.frames || !s->reader_->seek(s->startFrame_)) {
    if (error) *error = "sound " + file + ": nothing to play from " + std::to_string(startMs) + " ms";
    return nullptr;
  }
  s->convert_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(f.channels), f.rate, format,
                                   static_cast<Uint8>(channels), rate);
  if (!s->convert_) {
    if (error) *error = "sound " + file + ": " + SDL_GetError();
    return nullptr;
  }
  s->passesLeft_ = std::max(passes, 1);
  s->silence_ = format == AUDIO_U8 ? 0x80 : 0;
  s->piece_.resize(static_cast<size_t>(kStreamPiece) * static_cast<size_t>(f.channels));
  return s;
}

SoundStreamer::~SoundStreamer() {
  if (convert_) SDL_FreeAudioStream(convert_);
}

// Runs on the audio thread and always writes exactly `len` bytes. Each turn first takes what the
// converter has ready, and only when that is dry reads another piece of the file into it. A sound
// that ends within the block leaves its remainder to be filled with silence.
void SoundStreamer::fill(uint8_t* out, int len) {
  int filled = 0;
  const long channels = reader_->format().channels;
  while (filled < len) {
    const int got = SDL_AudioStreamGet(convert_, out + filled, len - filled);
    if (got > 0) {
      filled += got;
      continue;
    }
    // Zero bytes means the converter wants more input. Once ended_ is set there is none to give,
    // so the loop must leave here or it would spin forever.
    if (got < 0 || ended_) break;
    const long n = reader_->read(piece_.data(), kStreamPiece);
    if (n > 0) {
      SDL_AudioStreamPut(convert_, piece_.data(),
                         static_cast<int>(n * channels * static_cast<long>(sizeof(int16_t))));
    } else if (n == 0 && --passesLeft_ > 0 && reader_->seek(startFrame_)) {
      // passesLeft_ drops by one at each end of file: with 2 passes the first end leaves 1 and
      // seeks back, the second leaves 0 and ends the sound. The converter is not flushed between
      // passes, so they join without a gap.
      continue;  // the next pass
    } else {
      // The end of the last pass, or a body that breaks off: what is converted, then silence.
      ended_ = true;
      // Releases the last frames the resampler holds back; the next turns of the loop collect them
      // before ended_ stops it.
      SDL_AudioStreamFlush(convert_);
    }
  }
  if (filled < len) std::memset(out + filled, silence_, static_cast<size_t>(len - filled));
}

// With volume 0.5 and mix volume 0.5 the product 0.25 becomes 32 of 128. With pan 0.5 and mix pan
// 0.25 the sum 0.75 leaves the right at 255 and lowers the left to 0.25 * 255, rounded to 64.
SdlAudioBackend::Levels SdlAudioBackend::levels(double volume, double pan, double mixVolume,
                                                double mixPan) {
  // A NaN would pass through std::clamp unchanged and make the later rounding meaningless, so
  // anything not finite counts as 0: silence for a volume, centre for a pan.
  auto clean = [](double v, double lo, double hi) {
    return std::clamp(std::isfinite(v) ? v : 0.0, lo, hi);
  };
  const double v = clean(volume, 0, 1) * clean(mixVolume, 0, 1);
  const double p = std::clamp(clean(pan, -1, 1) + clean(mixPan, -1, 1), -1.0, 1.0);
  const double l = p > 0 ? 1 - p : 1, r = p < 0 ? 1 + p : 1;
  Levels out;
  out.volume = static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
  out.left = static_cast<uint8_t>(std::lround(l * 255));
  out.right = static_cast<uint8_t>(std::lround(r * 255));
  return out;
}

// Called from both the worker and the game thread, so it reads only members fixed at construction
// and writes only to its arguments and the asset. The caller must have checked that the asset's
// channels and rate are above zero, because both are used as divisors.
bool SdlAudioBackend::convertSamples(const SoundAsset& asset, std::vector<uint8_t>* pcm,
                                     std::string* why) const {
  const std::vector<int16_t>* samples = asset.samples(why);
  if (!samples) return false;
  const size_t channels = static_cast<size_t>(asset.channels);
  const size_t frames = samples->size() / channels;
  // Through a stream, into a buffer of exactly the converted length: a one-shot conversion
  // would want up to 16 times the source's size to work in. The stream's filter holds back
  // its last output frames; silence after the line pushes them out, and is cut off again.
  const size_t want = static_cast<size_t>(
      std::llround(static_cast<double>(frames) * rate_ / static_cast<double>(asset.rate)));
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(asset.channels),
                                               asset.rate, format_, static_cast<Uint8>(channels_),
                                               rate_);
  if (!stream) {
    *why = "sound " + asset.file + " cannot be converted: " + SDL_GetError();
    return false;
  }
  bool ok = true;
  // An empty sound is not an error: nothing is put in, `bytes` is 0, and the result is a success
  // with an empty buffer.
  if (frames) {
    // A tenth of a second plus 64 frames of silence, at the source's rate: 2269 frames for 22050
    // Hz.
    const std::vector<int16_t> tail(static_cast<size_t>(asset.rate / 10 + 64) * channels, 0);
    ok = SDL_AudioStreamPut(stream, samples->data(),
                            static_cast<int>(frames * channels * sizeof(int16_t))) == 0 &&
         SDL_AudioStreamPut(stream, tail.data(), static_cast<int>(tail.size() * sizeof(int16_t))) == 0 &&
         SDL_AudioStreamFlush(stream) == 0;
  }
  // One second of a 22050 Hz sound on a 44100 Hz device with 4-byte frames makes 44100 frames, or
  // 176400 bytes. What the tail adds beyond that is never fetched.
  const size_t bytes = want * static_cast<size_t>(frameBytes_);
  pcm->assign(bytes, format_ == AUDIO_U8 ? 0x80 : 0);
  if (ok && bytes) {
    // All of it at once, or in the few pieces the stream hands out.
    size_t got = 0;
    while (got < bytes) {
      const int n = SDL_AudioStreamGet(stream, pcm->data() + got, static_cast<int>(bytes - got));
      if (n <= 0) {
        ok = n == 0;  // 0: the stream is dry (the rest stays silent)
        break;
      }
      got += static_cast<size_t>(n);
    }
  }
  if (!ok) *why = "sound " + asset.file + " cannot be converted: " + SDL_GetError();
  SDL_FreeAudioStream(stream);
  if (!ok) return false;
  asset.releaseSamples();  // the converted copy is what plays
  return true;
}

// The caller must have dropped any older entry under this address, because emplace() would keep
// that one and discard the new. The returned pointer stays valid until the entry is erased, as a
// std::map does not move its elements.
SdlAudioBackend::Converted* SdlAudioBackend::adopt(const std::shared_ptr<const SoundAsset>& asset,
                                                   std::vector<uint8_t> pcm, bool ok,
                                                   const std::string& why) {
  Converted c;
  c.asset = asset;
  c.fromFile = asset->fromHeader;
  c.lastUsed = now_();
  if (!ok) {
    // Kept without a chunk, so the sound stays silent without being decoded again.
    silent(*asset, why);
    return &converted_.emplace(asset.get(), std::move(c)).first->second;
  }
  c.pcm = std::move(pcm);
  if (!c.pcm.empty()) {
    // The chunk points into c.pcm. Moving `c` into the map below hands over the same heap buffer,
    // so the pointer stays right; resizing pcm later would break it.
    c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
    if (!c.chunk) {
      trace("[runtime] sound not playable (" + asset->file + "): " + Mix_GetError());
      // Nothing is stored in this case, unlike a sound that fails to decode, so a later play tries
      // again.
      return nullptr;
    }
  }
  return &converted_.emplace(asset.get(), std::move(c)).first->second;
}

SdlAudioBackend::Converted* SdlAudioBackend::convert(
    const std::shared_ptr<const SoundAsset>& asset) {
  // collect() has run, so a conversion found here belongs to this very asset unless the
  // asset was replaced at the same address meanwhile; drop such a stale one.
  auto it = converted_.find(asset.get());
  if (it != converted_.end()) {
    if (it->second.asset.lock() == asset) return &it->second;
    dropAsset(asset.get());
  }
  if (asset->channels <= 0 || asset->rate <= 0) return nullptr;
  bool onWorker;
  {
    std::lock_guard<std::mutex> lock(workMutex_);
    // True from ask() until update() takes the result in, so it also covers a conversion that is
    // finished but not yet adopted.
    onWorker = asked_.count(asset.get()) > 0;
  }
  if (onWorker) {
    // The worker is at it (it lets go of the decoded samples when done): take its result.
    finishConversions();
    update();
    // update() can add and erase entries, so the earlier iterator is not reused. If no matching
    // entry turns up, the conversion is done right here.
    it = converted_.find(asset.get());
    if (it != converted_.end() && it->second.asset.lock() == asset) return &it->second;
  }
  std::vector<uint8_t> pcm;
  std::string why;
  const bool ok = convertSamples(*asset, &pcm, &why);
  return adopt(asset, std::move(pcm), ok, why);
}

void SdlAudioBackend::ask(const std::shared_ptr<const SoundAsset>& asset) {
  if (asset->channels <= 0 || asset->rate <= 0) return;
  std::lock_guard<std::mutex> lock(workMutex_);
  // An asset already queued, being converted or awaiting update() is not queued twice.
  if (!asked_.insert(asset.get()).second) return;
  jobs_.push_back(asset);
  // The thread is created with the first job. It begins by locking workMutex_, which is held here,
  // so it cannot look at the queue before this call returns.
  if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  workCv_.notify_one();
}

void SdlAudioBackend::work() {
  std::unique_lock<std::mutex> lock(workMutex_);
  for (;;) {
    workCv_.wait(lock, [this] { return quitting_ || !jobs_.empty(); });
    if (quitting_) return;
    auto asset = std::move(jobs_.front());
    jobs_.pop_front();
    // Set under the same lock as the removal from the queue; otherwise finishConversions() could
    // see an empty queue and an idle worker while a job is still in hand.
    working_ = true;
    // Converting without the lock lets the game thread queue more jobs and collect results
    // meanwhile. The local shared pointer keeps the asset alive throughout.
    lock.unlock();
    Done d;
    d.ok = convertSamples(*asset, &d.pcm, &d.why);
    d.asset = std::move(asset);
    lock.lock();
    done_.push_back(std::move(d));
    working_ = false;
    doneCv_.notify_all();
  }
}

// Only waits until the worker is idle; the results stay in done_ until update() is called. With
// nothing queued it returns at once.
void SdlAudioBackend::finishConversions() {
  std::unique_lock<std::mutex> lock(workMutex_);
  doneCv_.wait(lock, [this] { return jobs_.empty() && !working_; });
}

void SdlAudioBackend::prepare(const std::shared_ptr<const SoundAsset>& asset) {
  if (!asset || asset->streamed() || !asset->fromHeader) return;
  auto it = converted_.find(asset.get());
  if (it != converted_.end() && it->second.asset.lock() == asset) return;
  ask(asset);
}

// A conversion the worker has already begun is not interrupted: its asset is no longer in jobs_,
// and update() will still adopt the result.
void SdlAudioBackend::releasePrepared(const std::shared_ptr<const SoundAsset>& asset) {
  if (!asset || !asset->fromHeader) return;
  for (auto& [id, v] : voices_)
    if (v.asset == asset.get() && Mix_Playing(v.mixerChannel)) return;
  for (auto& w : waiting_)
    if (w.asset == asset) return;
  {
    std::lock_guard<std::mutex> lock(workMutex_);
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
      if (*it == asset) {
        jobs_.erase(it);
        // Must go together with the job: if the address stayed in asked_, a later ask() would take
        // the asset for queued and its voices would wait for nothing.
        asked_.erase(asset.get());
        break;
      }
  }
  // Taking out the last job can complete what finishConversions() waits for, and the worker sends
  // no signal for a job it never ran.
  doneCv_.notify_all();
  auto it = converted_.find(asset.get());
  if (it != converted_.end() && it->second.fromFile) dropAsset(asset.get());
}

void SdlAudioBackend::dropIdle() {
  const double now = now_();
  std::vector<const SoundAsset*> idle;
  for (auto& [key, c] : converted_) {
    // lastUsed is set when a sound is adopted and at each start, not when it ends. A copy last
    // started at 5000 ms becomes a candidate at 25000 ms, and the check below spares it if a voice
    // is still playing it.
    if (!c.fromFile || c.lastUsed + kIdleKeepMs > now) continue;
    bool used = false;
    for (auto& [id, v] : voices_) used = used || (v.asset == key && Mix_Playing(v.mixerChannel));
    if (!used) idle.push_back(key);
  }
  // Dropped in a second loop because dropAsset() erases from converted_, which would invalidate
  // the iteration above.
  for (auto* key : idle) dropAsset(key);
}

void SdlAudioBackend::update() {
  if (now_() - lastSweep_ >= 1000) {
    lastSweep_ = now_();
    collect();
    dropIdle();
  }
  std::vector<Done> done;
  {
    std::lock_guard<std::mutex> lock(workMutex_);
    if (done_.empty()) return;
    // The results are swapped out under the lock and adopted after it is released, so the worker
    // is not held up by the mixer calls.
    done.swap(done_);
    for (auto& d : done) asked_.erase(d.asset.get());
  }
  collect();
  for (auto& d : done) {
    auto it = converted_.find(d.asset.get());
    if (it != converted_.end()) {
      if (it->second.asset.lock() == d.asset) continue;  // converted at once meanwhile
      dropAsset(d.asset.get());
    }
    Converted* c = adopt(d.asset, std::move(d.pcm), d.ok, d.why);
    // The voices that waited, from where they have got to by now.
    for (auto w = waiting_.begin(); w != waiting_.end();) {
      if (w->asset != d.asset) {
        ++w;
        continue;
      }
      if (c && c->chunk) {
        // A voice asked for at 1000 ms from position 200, whose samples arrive at 1150, starts at
        // 350. If the sound would be over by then, startConverted() starts nothing. The single
        // pass is right because start() lets only such voices wait.
        const double at = w->startMs + std::max(0.0, now_() - w->askedAt);
        startConverted(w->id, w->asset.get(), c, at, 1, w->volume, w->pan);
      }
      w = waiting_.erase(w);
    }
  }
}

double SdlAudioBackend::startedFromMs(uint64_t id) const {
  // Only startConverted() records a position, so streaming voices also give -1.
  auto it = startedFrom_.find(id);
  return it == startedFrom_.end() ? -1 : it->second;
}

// Frees what the voice owns but leaves the bookkeeping to the caller, which must also clear the
// channel in owner_ and erase the voice.
void SdlAudioBackend::release(Voice& v, bool halt) {
  if (halt) Mix_HaltChannel(v.mixerChannel);
  if (v.offsetChunk) Mix_FreeChunk(v.offsetChunk);  // also halts it if it still plays
  v.offsetChunk = nullptr;
}

void SdlAudioBackend::collect() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (Mix_Playing(it->second.mixerChannel)) {
      ++it;
      continue;
    }
    release(it->second, false);
    // From here freeMixerChannel() may hand the channel out again; a finished voice keeps it
    // reserved until this sweep.
    owner_[static_cast<size_t>(it->second.mixerChannel)] = 0;
    startedFrom_.erase(it->first);
    it = voices_.erase(it);
  }
  std::vector<const SoundAsset*> gone;
  for (auto& [key, c] : converted_)
    if (c.asset.expired()) gone.push_back(key);
  for (auto* key : gone) dropAsset(key);
}

// Voices go first: their chunks, including those made for an offset, point into the converted
// buffer that the last step frees.
void SdlAudioBackend::dropAsset(const SoundAsset* key) {
  for (auto v = voices_.begin(); v != voices_.end();) {
    if (v->second.asset != key) {
      ++v;
      continue;
    }
    release(v->second, true);
    owner_[static_cast<size_t>(v->second.mixerChannel)] = 0;
    v = voices_.erase(v);
  }
  auto it = converted_.find(key);
  if (it == converted_.end()) return;
  if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
  converted_.erase(it);
}

int SdlAudioBackend::freeMixerChannel() {
  for (size_t ch = 0; ch < owner_.size(); ++ch)
    if (owner_[ch] == 0 && !Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
  const size_t old = owner_.size();
  // With 16 channels all taken this asks for 32 and returns 16, the first new index. If the mixer
  // grants no more, owner_ keeps its size and the result is -1.
  const int got = Mix_AllocateChannels(static_cast<int>(old * 2));
  owner_.resize(static_cast<size_t>(std::max(got, static_cast<int>(old))), 0);
  return owner_.size() > old ? static_cast<int>(old) : -1;
}

void SdlAudioBackend::apply(const Voice& v) const {
  const Levels l = levels(v.volume, v.pan, mixVolume_, mixPan_);
  Mix_Volume(v.mixerChannel, l.volume);
  Mix_SetPanning(v.mixerChannel, l.left, l.right);
}

void SdlAudioBackend::start(uint64_t id, const std::shared_ptr<const SoundAsset>& asset,
                            double startMs, int passes, double volume, double pan) {
  if (!asset) return;
  // Returns finished channels to the pool and removes entries whose asset has died, before the
  // cache is searched by address.
  collect();
  if (asset->streamed()) {
    startStream(id, asset, startMs, passes, volume, pan);
    return;
  }
  // Samples still in the file: converted on the worker, the voice waits for them.
  auto known = converted_.find(asset.get());
  const bool ready = known != converted_.end() && known->second.asset.lock() == asset;
  if (!ready && asset->fromHeader && passes <= 1) {
    ask(asset);
    // The entry holds a shared pointer, so the asset lives at least until its samples arrive or
    // stop() removes the voice. It has no pass count, which is why sounds of several passes take
    // the other path.
    waiting_.push_back({id, asset, startMs, now_(), volume, pan});
    return;
  }
  Converted* c = convert(asset);
  if (!c || !c->chunk) return;
  startConverted(id, asset.get(), c, startMs, passes, volume, pan);
}

void SdlAudioBackend::startConverted(uint64_t id, const SoundAsset* key, Converted* c,
                                     double startMs, int passes, double volume, double pan) {
  c->lastUsed = now_();
  Mix_Chunk* chunk = c->chunk;
  Mix_Chunk* offsetChunk = nullptr;
  if (startMs > 0) {
    // Rounded down to a whole frame before it becomes bytes, so playback never begins in the
    // middle of a sample or on the wrong channel: 10 ms at 44100 Hz is frame 441, byte 1764 with
    // 4-byte frames.
    const double frame = std::floor(startMs * rate_ / 1000.0);
    const size_t offset = static_cast<size_t>(frame) * static_cast<size_t>(frameBytes_);
    if (offset >= c->pcm.size()) return;  // starts at the very end: nothing to hear
    offsetChunk = Mix_QuickLoad_RAW(c->pcm.data() + offset,
                                    static_cast<Uint32>(c->pcm.size() - offset));
    if (!offsetChunk) return;
    chunk = offsetChunk;
  }

  const int ch = freeMixerChannel();
  if (ch < 0) {
    if (offsetChunk) Mix_FreeChunk(offsetChunk);
    return;
  }
  Voice v{ch, key, volume, pan, offsetChunk};
  // Levels first, so the first mixed block already has them.
  apply(v);
  // The mixer counts repeats after the first play: 1 pass is 0, 3 passes are 2. The lower bound
  // matters because 0 passes would give -1, which means looping forever.
  if (Mix_PlayChannel(ch, chunk, std::max(passes, 1) - 1) < 0) {
    if (offsetChunk) Mix_FreeChunk(offsetChunk);
    return;
  }
  // Recorded only once the mixer has accepted the chunk, so a failed start leaves the channel
  // free.
  owner_[static_cast<size_t>(ch)] = id;
  voices_[id] = v;
  startedFrom_[id] = startMs;
}

bool SdlAudioBackend::startStream(uint64_t id, const std::shared_ptr<const SoundAsset>& asset,
                                  double startMs, int passes, double volume, double pan) {
  if (!carrierChunk_ || startMs >= asset->lengthMs) return false;
  std::string why;
  auto streamer = SoundStreamer::open(asset->file, startMs, passes, rate_, format_, channels_, &why);
  if (!streamer) {
    silent(*asset, why);
    return false;
  }
  const int ch = freeMixerChannel();
  if (ch < 0) return false;
  SoundStreamer* raw = streamer.release();  // the mixer frees it when the voice ends
  // Registered before apply() sets the panning, since effects run in the order they were added and
  // panning must work on the real sound, not on the carrier's silence.
  if (!Mix_RegisterEffect(ch, fillFromFile, dropStream, raw)) {
    delete raw;
    return false;
  }
  Voice voice{ch, asset.get(), volume, pan, nullptr, true};
  apply(voice);
  // The carrier loops under the voice for exactly as long as the passes last.
  const double totalMs = std::max(passes, 1) * (asset->lengthMs - std::max(0.0, startMs));
  // Two passes of a 90000 ms sound from 30000 ms last 120000 ms. The upper bound keeps the value
  // within an int; the lower keeps it positive, as otherwise the mixer would set no time limit on
  // the endless carrier.
  const int ticks = static_cast<int>(std::clamp(std::ceil(totalMs), 1.0, 2e9));
  if (Mix_PlayChannelTimed(ch, carrierChunk_, -1, ticks) < 0) {
    Mix_UnregisterEffect(ch, fillFromFile);  // frees the streamer
    return false;
  }
  owner_[static_cast<size_t>(ch)] = id;
  voices_[id] = voice;
  return true;
}

void SdlAudioBackend::silent(const SoundAsset& asset, const std::string& why) {
  // Remembered by file name rather than by asset, so the same file loaded again does not repeat
  // the line.
  if (std::find(silentFiles_.begin(), silentFiles_.end(), asset.file) != silentFiles_.end()) return;
  silentFiles_.push_back(asset.file);
  trace("[runtime] " + why + "; it plays silence for its " +
        std::to_string(static_cast<long long>(std::llround(asset.lengthMs))) + " ms");
}

int SdlAudioBackend::streamingVoices() const {
  int n = 0;
  // voices_ can still hold voices that ended since the last collect(), so the mixer is asked as
  // well.
  for (auto& [id, v] : voices_) n += v.streamed && Mix_Playing(v.mixerChannel);
  return n;
}

void SdlAudioBackend::stop(uint64_t id) {
  // A voice still waiting has no mixer channel yet; without this removal update() would start it
  // after it was stopped.
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                [id](const Waiting& w) { return w.id == id; }),
                 waiting_.end());
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  release(it->second, true);
  owner_[static_cast<size_t>(it->second.mixerChannel)] = 0;
  startedFrom_.erase(id);
  voices_.erase(it);
}

void SdlAudioBackend::setVolume(uint64_t id, double volume, double pan) {
  // A waiting voice takes the new levels too, because it is started later with whatever is stored
  // here.
  for (auto& w : waiting_)
    if (w.id == id) w.volume = volume, w.pan = pan;
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.volume = volume;
  it->second.pan = pan;
  if (Mix_Playing(it->second.mixerChannel)) apply(it->second);
}

// Voices started afterwards pick the new mix up through apply(); those already playing have to be
// told now.
void SdlAudioBackend::setMix(double volume, double pan) {
  mixVolume_ = volume;
  mixPan_ = pan;
  for (auto& [id, v] : voices_)
    if (Mix_Playing(v.mixerChannel)) apply(v);
}

bool SdlAudioBackend::audible(uint64_t id) const {
  auto it = voices_.find(id);
  // False for a voice that still waits for its samples, as it enters voices_ only when it starts.
  return it != voices_.end() && Mix_Playing(it->second.mixerChannel);
}

}  // namespace rt
