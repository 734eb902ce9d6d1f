#include "runtime/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/trace.h"

namespace rt {

namespace {
constexpr int kFirstChannels = 16;
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    trace(std::string("[runtime] no audio output: ") + SDL_GetError());
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    trace(std::string("[runtime] no audio output: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int rate = 0, channels = 0;
  uint16_t format = 0;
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
  frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
  owner_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
}

SdlAudioBackend::~SdlAudioBackend() {
  Mix_HaltChannel(-1);
  for (auto& [id, v] : voices_)
    if (v.offsetChunk) Mix_FreeChunk(v.offsetChunk);
  for (auto& [key, c] : converted_)
    if (c.chunk) Mix_FreeChunk(c.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SdlAudioBackend::Levels SdlAudioBackend::levels(double volume, double pan, double mixVolume,
                                                double mixPan) {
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

  Converted c;
  c.asset = asset;
  const size_t srcBytes = asset->pcm.size() * sizeof(int16_t);
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(asset->channels),
                                      asset->rate, format_, static_cast<Uint8>(channels_), rate_);
  if (built < 0) {
    trace("[runtime] sound not playable (" + asset->file + "): " + SDL_GetError());
    return nullptr;
  }
  if (built == 0) {
    c.pcm.resize(srcBytes);
    if (srcBytes) std::memcpy(c.pcm.data(), asset->pcm.data(), srcBytes);
  } else {
    cvt.len = static_cast<int>(srcBytes);
    c.pcm.resize(srcBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    if (srcBytes) std::memcpy(c.pcm.data(), asset->pcm.data(), srcBytes);
    cvt.buf = c.pcm.data();
    if (srcBytes && SDL_ConvertAudio(&cvt) != 0) {
      trace("[runtime] sound not playable (" + asset->file + "): " + SDL_GetError());
      return nullptr;
    }
    c.pcm.resize(srcBytes ? static_cast<size_t>(cvt.len_cvt) : 0);
  }
  // Whole frames only.
  c.pcm.resize(c.pcm.size() / static_cast<size_t>(frameBytes_) * static_cast<size_t>(frameBytes_));
  if (!c.pcm.empty()) {
    c.chunk = Mix_QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
    if (!c.chunk) {
      trace("[runtime] sound not playable (" + asset->file + "): " + Mix_GetError());
      return nullptr;
    }
  }
  return &converted_.emplace(asset.get(), std::move(c)).first->second;
}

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
    owner_[static_cast<size_t>(it->second.mixerChannel)] = 0;
    it = voices_.erase(it);
  }
  std::vector<const SoundAsset*> gone;
  for (auto& [key, c] : converted_)
    if (c.asset.expired()) gone.push_back(key);
  for (auto* key : gone) dropAsset(key);
}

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
  collect();
  Converted* c = convert(asset);
  if (!c || !c->chunk) return;

  Mix_Chunk* chunk = c->chunk;
  Mix_Chunk* offsetChunk = nullptr;
  if (startMs > 0) {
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
  Voice v{ch, asset.get(), volume, pan, offsetChunk};
  // Levels first, so the first mixed block already has them.
  apply(v);
  if (Mix_PlayChannel(ch, chunk, std::max(passes, 1) - 1) < 0) {
    if (offsetChunk) Mix_FreeChunk(offsetChunk);
    return;
  }
  owner_[static_cast<size_t>(ch)] = id;
  voices_[id] = v;
}

void SdlAudioBackend::stop(uint64_t id) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  release(it->second, true);
  owner_[static_cast<size_t>(it->second.mixerChannel)] = 0;
  voices_.erase(it);
}

void SdlAudioBackend::setVolume(uint64_t id, double volume, double pan) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  it->second.volume = volume;
  it->second.pan = pan;
  if (Mix_Playing(it->second.mixerChannel)) apply(it->second);
}

void SdlAudioBackend::setMix(double volume, double pan) {
  mixVolume_ = volume;
  mixPan_ = pan;
  for (auto& [id, v] : voices_)
    if (Mix_Playing(v.mixerChannel)) apply(v);
}

bool SdlAudioBackend::audible(uint64_t id) const {
  auto it = voices_.find(id);
  return it != voices_.end() && Mix_Playing(it->second.mixerChannel);
}

}  // namespace rt
