#include "platform/movie/movie_stream.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/movie/ffmpeg_library.h"
#include "platform/movie/movie_pixels.h"
#include "platform/open_log.h"
#include "platform/sound/sound_device.h"

namespace movie {
namespace {

std::atomic<bool> g_decodeOnCaller{false};

// The FFmpeg functions; only called once Stream::Open has loaded them.
const FfmpegLibrary& Av() { return *Ffmpeg(nullptr); }

// Sound is decoded this far ahead of the clock, so the output never runs dry between
// two frames of the game.
constexpr double kSoundLead = 0.3;
// Pictures decoded ahead and waiting for their time, at most (a file whose sound lies
// far from its pictures must not fill memory).
constexpr size_t kMaxWaitingPictures = 32;
// On its own threads a movie keeps this many pictures decoded ahead of the clock, and
// at most this many converted and waiting for their time.
constexpr size_t kPicturesAhead = 3;
constexpr size_t kConvertedAhead = 2;
// Sound is handed to the output in blocks of at least this many frames.
constexpr int kSoundBlockFrames = 2048;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  Av().av_strerror(code, text, sizeof text);
  return text;
}

double Seconds(int64_t ts, AVRational base) { return ts == AV_NOPTS_VALUE ? 0.0 : double(ts) * av_q2d(base); }

// Helpers that each convert one band of a picture while the decoder's thread converts
// the first: the colour conversion costs about as much as the decoding, and a thread
// alone would halve the pictures a second.
class BandPool {
 public:
  explicit BandPool(int bands) {
    for (int k = 1; k < bands; ++k) workers_.emplace_back([this, k] { Work(k); });
  }
  ~BandPool() {
    {
      std::lock_guard<std::mutex> g(lock_);
      quit_ = true;
    }
    start_.notify_all();
    for (std::thread& t : workers_) t.join();
  }
  int Bands() const { return int(workers_.size()) + 1; }
  // Runs job(band) for every band, band 0 on the calling thread; returns when all ended.
  void Run(const std::function<void(int)>& job) {
    {
      std::lock_guard<std::mutex> g(lock_);
      job_ = &job;
      ++generation_;
      pending_ = int(workers_.size());
    }
    start_.notify_all();
    job(0);
    std::unique_lock<std::mutex> g(lock_);
    done_.wait(g, [this] { return pending_ == 0; });
    job_ = nullptr;
  }

 private:
  void Work(int band) {
    uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job;
      {
        std::unique_lock<std::mutex> g(lock_);
        start_.wait(g, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
        job = job_;
      }
      (*job)(band);
      std::lock_guard<std::mutex> g(lock_);
      if (--pending_ == 0) done_.notify_one();
    }
  }
  std::vector<std::thread> workers_;
  std::mutex lock_;
  std::condition_variable start_, done_;
  const std::function<void(int)>* job_ = nullptr;
  uint64_t generation_ = 0;
  int pending_ = 0;
  bool quit_ = false;
};

// Sets the alpha byte of n words, four at a time (a plain loop is left a word at a time
// by the compiler, and then costs a third of the colour conversion itself).
void MakeOpaque(uint32_t* words, size_t n) {
  typedef uint32_t Quad __attribute__((vector_size(16)));
  const Quad alpha = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Quad q;
    std::memcpy(&q, words + i, sizeof q);
    q |= alpha;
    std::memcpy(words + i, &q, sizeof q);
  }
  for (; i < n; ++i) words[i] |= 0xFF000000u;
}

// Bands for a picture of that height: up to four, none smaller than 64 rows.
int BandsFor(int height) {
  int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(std::min(cores / 2, height / 64), 1, 4);
}

}  // namespace

int DecoderThreads() {
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(cores / 4, 1, 4);
}

void SetDecodeOnCaller(bool on) { g_decodeOnCaller = on; }
bool DecodeOnCaller() { return g_decodeOnCaller; }

struct Stream::Impl {
  // A converted picture waiting for its time.
  struct Converted {
    double time = 0.0;
    std::vector<uint32_t> words;
  };

  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int videoIndex = -1, audioIndex = -1;
  SwsContext* scalers[4] = {};
  std::unique_ptr<BandPool> pool;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  std::deque<AVFrame*> waiting;  // decoded pictures whose time has not come
  std::unique_ptr<snd::QueuedStream> sound;
  std::vector<int16_t> pcm;      // resampled sound not yet handed to the output
  int64_t soundFrames = 0;       // handed to the output since the start
  int soundRate = 44100;
  double startOffset = 0.0;      // the first time stamp of the file
  double frameSeconds = 1.0 / 25.0;
  double lastPicture = 0.0;      // the time of the picture decoded last
  bool havePicture = false;
  int width = 0, height = 0;
  bool readAll = false;          // the file is read and the decoders drained
  std::vector<uint32_t> scratch; // the same as the texture's words, being made

  // Shared with the owner's thread.
  mutable std::mutex lock;
  std::vector<uint32_t> ready;
  bool fresh = false;
  uint64_t handed = 0;
  double statedStop = -1.0;      // the file's own length, or -1
  double lastEnd = 0.0;          // end of the last picture or sound decoded
  bool finished = false;         // nothing is left to decode or show

  std::function<uint32_t()> clock;
  uint32_t startMs = 0;
  bool onCaller = false;
  std::thread thread;
  std::atomic<bool> quit{false};
  bool nudged = false;  // under wakeLock
  // The converting thread, the pictures given to it and those it has converted.
  std::thread converter;
  std::mutex convLock;
  std::condition_variable convWake;
  std::deque<AVFrame*> toConvert;
  std::deque<Converted> done;
  std::vector<std::vector<uint32_t>> spare;
  bool converting = false, convQuit = false;
  std::mutex wakeLock;
  std::condition_variable wake;
  std::condition_variable pictureDue;  // with convLock: a picture converted or handed over

  ~Impl() {
    if (thread.joinable()) {
      {
        std::lock_guard<std::mutex> g(wakeLock);
        quit = true;
      }
      wake.notify_all();
      thread.join();
    }
    if (converter.joinable()) {
      {
        std::lock_guard<std::mutex> g(convLock);
        convQuit = true;
      }
      convWake.notify_all();
      converter.join();
      for (AVFrame* f : toConvert) Av().av_frame_free(&f);
    }
    sound.reset();
    for (AVFrame* f : waiting) Av().av_frame_free(&f);
    Av().av_frame_free(&frame);
    Av().av_packet_free(&packet);
    pool.reset();
    for (SwsContext* c : scalers) Av().sws_freeContext(c);
    Av().swr_free(&resampler);
    Av().avcodec_free_context(&video);
    Av().avcodec_free_context(&audio);
    Av().avformat_close_input(&format);
  }

  double Elapsed() const { return double(uint32_t(clock() - startMs)) / 1000.0; }

  // Decoded pictures carry their time in microseconds from the start in pts (see
  // StampPicture), so the queue needs no time base.
  static double PictureTime(const AVFrame* f) { return double(f->pts) / 1e6; }

  // A picture without a time stamp (the last of an MPEG-1 program stream has none) comes
  // one picture after the one before it, rather than at once.
  void StampPicture(AVFrame* f) {
    int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    double t = ts == AV_NOPTS_VALUE ? lastPicture + frameSeconds
                                    : Seconds(ts, format->streams[videoIndex]->time_base) - startOffset;
    if (havePicture && t < lastPicture) t = lastPicture;  // never back in time
    havePicture = true;
    lastPicture = t;
    f->pts = int64_t(std::llround(t * 1e6));
  }

  void NoteEnd(double end) {
    std::lock_guard<std::mutex> g(lock);
    lastEnd = std::max(lastEnd, end);
  }

  void FlushSound(bool all) {
    if (!sound) {
      pcm.clear();
      return;
    }
    int frames = int(pcm.size() / 2);
    if (frames == 0 || (!all && frames < kSoundBlockFrames)) return;
    sound->Write(pcm.data(), frames);
    soundFrames += frames;
    pcm.clear();
    NoteEnd(double(soundFrames) / soundRate);
  }

  void Resample(const AVFrame* in) {
    if (!resampler) return;
    int room = Av().swr_get_out_samples(resampler, in ? in->nb_samples : 0);
    if (room <= 0) return;
    size_t had = pcm.size();
    pcm.resize(had + size_t(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data() + had);
    int got = Av().swr_convert(resampler, &out, room, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                          in ? in->nb_samples : 0);
    pcm.resize(had + size_t(std::max(got, 0)) * 2);
  }

  void DrainVideo() {
    while (Av().avcodec_receive_frame(video, frame) == 0) {
      AVFrame* kept = Av().av_frame_clone(frame);
      Av().av_frame_unref(frame);
      if (!kept) continue;
      StampPicture(kept);
      double t = PictureTime(kept);
      NoteEnd(t + frameSeconds);
      waiting.push_back(kept);
    }
  }

  void DrainAudio() {
    while (Av().avcodec_receive_frame(audio, frame) == 0) {
      Resample(frame);
      Av().av_frame_unref(frame);
    }
    FlushSound(false);
  }

  // Reads one packet into its decoder; at the end of the file drains both decoders.
  void ReadOne() {
    int r = Av().av_read_frame(format, packet);
    if (r < 0) {
      Av().avcodec_send_packet(video, nullptr);
      DrainVideo();
      if (audio) {
        Av().avcodec_send_packet(audio, nullptr);
        DrainAudio();
        Resample(nullptr);
      }
      FlushSound(true);
      readAll = true;
      return;
    }
    // Each decoder is drained after every packet, so it always takes the next one; a
    // packet it refuses (damaged) is passed over.
    if (packet->stream_index == videoIndex) {
      Av().avcodec_send_packet(video, packet);
      DrainVideo();
    } else if (audio && packet->stream_index == audioIndex) {
      Av().avcodec_send_packet(audio, packet);
      DrainAudio();
    }
    Av().av_packet_unref(packet);
  }

  double SoundDecoded() const { return double(soundFrames + int64_t(pcm.size() / 2)) / soundRate; }

  // The picture as the texture's words: what a video renderer of the system's makes of
  // it, the sample of blue, green, red rows at the padded pitch, bottom row first, each
  // row then copied in its stored order into words (movie_pixels.h). The scaler makes
  // those words in one step: its blue-green-red-alpha output is the same conversion as
  // its blue-green-red one with a fourth byte, made opaque here, so the rows in between
  // need not be written and read again (the same words, byte for byte, on mpeg1, mpeg4,
  // wmv2 and theora clips of odd and even sizes). It runs in bands,
  // each starting on a row the chroma planes start on too, so the colour conversion
  // does not take the decoder's time alone.
  bool Convert(const AVFrame* f) {
    const int w = f->width, h = f->height;
    const AVPixFmtDescriptor* desc = Av().av_pix_fmt_desc_get(AVPixelFormat(f->format));
    if (w <= 0 || h <= 0 || !desc) return false;
    scratch.resize(size_t(w) * h);
    // A palette is no plane of rows, so such a picture is converted whole.
    const int bands = (desc->flags & AV_PIX_FMT_FLAG_PAL) ? 1 : std::min(pool ? pool->Bands() : 1, BandsFor(h));
    const int step = ((h / bands) >> desc->log2_chroma_h) << desc->log2_chroma_h;
    std::atomic<bool> ok{true};
    auto band = [&](int k) {
      if (k >= bands) return;
      const int y0 = k * step, y1 = k == bands - 1 ? h : y0 + step;
      if (y1 <= y0) return;
      SwsContext*& c = scalers[k];
      c = Av().sws_getCachedContext(c, w, y1 - y0, AVPixelFormat(f->format), w, y1 - y0, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                               nullptr, nullptr);
      if (!c) {
        ok = false;
        return;
      }
      const uint8_t* src[4] = {};
      for (int p = 0; p < 4 && f->data[p]; ++p) {
        const int rows = (p == 1 || p == 2) ? y0 >> desc->log2_chroma_h : y0;
        src[p] = f->data[p] + std::ptrdiff_t(rows) * f->linesize[p];
      }
      // Written upward from the band's top row, so the picture's top lands in the last row.
      uint32_t* top = scratch.data() + size_t(w) * (h - 1 - y0);
      uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(top), nullptr, nullptr, nullptr};
      int dstPitch[4] = {-w * 4, 0, 0, 0};
      Av().sws_scale(c, src, f->linesize, 0, y1 - y0, dst, dstPitch);
      // The texture's words are opaque, whatever a source with alpha of its own holds (and
      // some of the scaler's paths leave the fourth byte of a row's last pixels unset).
      MakeOpaque(scratch.data() + size_t(w) * (h - y1), size_t(w) * (y1 - y0));
    };
    if (bands > 1) pool->Run(band);
    else band(0);
    return ok;
  }

  // Decodes up to time t and hands over the newest picture due. Returns the time of the
  // next picture waiting, or a negative value when none is.
  // Puts a converted picture where the owner takes it.
  void Publish() {
    std::lock_guard<std::mutex> g(lock);
    ready.swap(scratch);
    fresh = true;
    ++handed;
  }

  // Decodes up to time t on the caller's thread and hands over the newest picture due
  // (also the first step of every movie, before its threads start). Returns the time of
  // the next picture waiting, or a negative value when none is.
  double Step(double t) {
    while (!readAll && waiting.size() < kMaxWaitingPictures &&
           (waiting.empty() || PictureTime(waiting.back()) <= t || (audio && SoundDecoded() < t + kSoundLead)))
      ReadOne();
    AVFrame* show = nullptr;
    while (!waiting.empty() && PictureTime(waiting.front()) <= t + 1e-6) {
      if (show) Av().av_frame_free(&show);
      show = waiting.front();
      waiting.pop_front();
    }
    if (show) {
      if (Convert(show)) Publish();
      Av().av_frame_free(&show);
    }
    if (readAll && waiting.empty()) {
      std::lock_guard<std::mutex> g(lock);
      finished = true;
    }
    return waiting.empty() ? -1.0 : PictureTime(waiting.front());
  }

  // ---- on threads of its own: decoding, converting and handing over overlap ----
  //
  // The decoding thread reads ahead and gives every picture to the converting thread;
  // converted pictures wait with their times, and the decoding thread hands over the
  // newest one due. So a picture's conversion is done before its time comes.

  void ConvertLoop() {
    for (;;) {
      AVFrame* f;
      {
        std::unique_lock<std::mutex> g(convLock);
        convWake.wait(g, [this] { return convQuit || (!toConvert.empty() && done.size() < kConvertedAhead); });
        if (convQuit) return;
        f = toConvert.front();
        toConvert.pop_front();
        converting = true;
      }
      const double t = PictureTime(f);
      const bool ok = Convert(f);
      Av().av_frame_free(&f);
      {
        std::lock_guard<std::mutex> g(convLock);
        if (ok) {
          Converted c;
          c.time = t;
          c.words.swap(scratch);
          if (!spare.empty()) {
            scratch.swap(spare.back());
            spare.pop_back();
          }
          done.push_back(std::move(c));
        }
        converting = false;
      }
      pictureDue.notify_all();
      // The decoding thread hands it over as soon as its time has come.
      WakeDecoder();
    }
  }

  // Under convLock: moves the newest converted picture due at t into `into`, passing
  // over the older ones due; their words and the vector `into` held go back as spares.
  // False when none is due.
  bool TakeDue(double t, std::vector<uint32_t>& into) {
    int pick = -1;
    for (size_t k = 0; k < done.size() && done[k].time <= t + 1e-6; ++k) pick = int(k);
    if (pick < 0) return false;
    for (int k = 0; k < pick; ++k) spare.push_back(std::move(done[size_t(k)].words));
    into.swap(done[size_t(pick)].words);
    spare.push_back(std::move(done[size_t(pick)].words));
    done.erase(done.begin(), done.begin() + pick + 1);
    return true;
  }

  // The owner takes the newest converted picture due straight from the converted ones,
  // so a picture whose time has come does not wait for the decoding thread to wake and
  // hand it over (on a loaded machine a wake-up can take longer than a picture's time).
  bool TakeConverted(std::vector<uint32_t>& xrgb) {
    const double t = Elapsed();
    {
      std::lock_guard<std::mutex> g(convLock);
      if (!TakeDue(t, xrgb)) return false;
      std::lock_guard<std::mutex> r(lock);
      // A picture handed over before is older than this one: it is passed over.
      fresh = false;
      ++handed;
    }
    convWake.notify_all();
    WakeDecoder();  // to read ahead again
    return true;
  }

  void WakeDecoder() {
    {
      std::lock_guard<std::mutex> g(wakeLock);
      nudged = true;
    }
    wake.notify_all();
  }

  void Run() {
    for (;;) {
      if (quit) return;
      const double t = Elapsed();
      size_t queued;
      {
        std::lock_guard<std::mutex> g(convLock);
        queued = toConvert.size() + done.size() + (converting ? 1 : 0);
      }
      // Read ahead: a few pictures beyond the one due, and the sound a little ahead.
      while (!readAll && waiting.size() < kMaxWaitingPictures &&
             (waiting.size() + queued < kPicturesAhead || (audio && SoundDecoded() < t + kSoundLead)))
        ReadOne();
      double next = -1.0;
      bool idle, handedNow;
      {
        std::lock_guard<std::mutex> g(convLock);
        while (!waiting.empty() && toConvert.size() < kPicturesAhead) {
          toConvert.push_back(waiting.front());
          waiting.pop_front();
        }
        // The newest converted picture due is handed over; older ones are passed over.
        {
          std::lock_guard<std::mutex> r(lock);
          handedNow = TakeDue(t, ready);
          if (handedNow) {
            fresh = true;
            ++handed;
          }
        }
        if (!done.empty()) next = done.front().time;
        idle = readAll && waiting.empty() && toConvert.empty() && !converting && done.empty();
        convWake.notify_all();
      }
      if (idle) {
        {
          std::lock_guard<std::mutex> c(convLock);
          std::lock_guard<std::mutex> g(lock);
          finished = true;
        }
        pictureDue.notify_all();
        return;
      }
      if (handedNow) pictureDue.notify_all();
      // Wake for the next picture, when a conversion ends, or after at most 5 ms to keep
      // the sound ahead.
      const double wait = next < 0 ? 0.005 : std::clamp(next - Elapsed(), 0.0, 0.005);
      std::unique_lock<std::mutex> g(wakeLock);
      wake.wait_for(g, std::chrono::duration<double>(wait), [this] { return quit.load() || nudged; });
      nudged = false;
    }
  }
};

std::unique_ptr<Stream> Stream::Open(const std::string& path, const StreamOptions& options, std::string* error) {
  auto fail = [error](const std::string& why) -> std::unique_ptr<Stream> {
    if (error) *error = why;
    return nullptr;
  };
  std::string why;
  if (!Ffmpeg(&why)) return fail("cannot play " + path + ": " + why);
  Av().av_log_set_level(AV_LOG_QUIET);
  auto impl = std::make_unique<Impl>();
  Impl& m = *impl;
  m.clock = options.clock ? options.clock : std::function<uint32_t()>(sys::NowMs);
  m.onCaller = options.decodeOnCaller;
  sys::NoteOpen(path, sys::OpenUse::Read);
  int r = Av().avformat_open_input(&m.format, path.c_str(), nullptr, nullptr);
  if (r < 0) return fail("cannot open " + path + ": " + AvError(r));
  if ((r = Av().avformat_find_stream_info(m.format, nullptr)) < 0) return fail("cannot read " + path + ": " + AvError(r));
  const AVCodec* videoCodec = nullptr;
  m.videoIndex = Av().av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, &videoCodec, 0);
  if (m.videoIndex < 0 || !videoCodec) return fail(path + " holds no picture a decoder knows");
  AVStream* vs = m.format->streams[m.videoIndex];
  m.video = Av().avcodec_alloc_context3(videoCodec);
  if (!m.video || Av().avcodec_parameters_to_context(m.video, vs->codecpar) < 0) return fail("no decoder for " + path);
  m.video->thread_count = DecoderThreads();
  if ((r = Av().avcodec_open2(m.video, videoCodec, nullptr)) < 0) return fail("cannot decode " + path + ": " + AvError(r));
  m.width = m.video->width;
  m.height = m.video->height;
  if (m.width <= 0 || m.height <= 0) return fail(path + " has no picture size");
  if (BandsFor(m.height) > 1) m.pool = std::make_unique<BandPool>(BandsFor(m.height));
  AVRational rate = Av().av_guess_frame_rate(m.format, vs, nullptr);
  if (rate.num > 0 && rate.den > 0) m.frameSeconds = av_q2d(av_inv_q(rate));

  if (options.sound) {
    const AVCodec* audioCodec = nullptr;
    int a = Av().av_find_best_stream(m.format, AVMEDIA_TYPE_AUDIO, -1, m.videoIndex, &audioCodec, 0);
    if (a >= 0 && audioCodec) {
      AVCodecContext* ac = Av().avcodec_alloc_context3(audioCodec);
      if (ac && Av().avcodec_parameters_to_context(ac, m.format->streams[a]->codecpar) >= 0 &&
          Av().avcodec_open2(ac, audioCodec, nullptr) >= 0) {
        m.soundRate = options.sound->Rate();
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (Av().swr_alloc_set_opts2(&m.resampler, &stereo, AV_SAMPLE_FMT_S16, m.soundRate, &ac->ch_layout, ac->sample_fmt,
                                ac->sample_rate, 0, nullptr) >= 0 &&
            Av().swr_init(m.resampler) >= 0)
          m.sound = snd::QueuedStream::Create(*options.sound, m.soundRate);
        if (m.sound) {
          m.audio = ac;
          m.audioIndex = a;
          m.sound->SetVolume(snd::kVolumeFull);
        } else {
          // A sound track that cannot be played leaves the pictures to play alone.
          Av().avcodec_free_context(&ac);
          Av().swr_free(&m.resampler);
        }
      } else {
        Av().avcodec_free_context(&ac);
      }
    }
  }

  // Time stamps count from the file's first one (a program stream starts at half a second).
  if (m.format->start_time != AV_NOPTS_VALUE) m.startOffset = double(m.format->start_time) / AV_TIME_BASE;
  if (m.format->duration != AV_NOPTS_VALUE && m.format->duration > 0)
    m.statedStop = double(m.format->duration) / AV_TIME_BASE;
  else if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0)
    m.statedStop = Seconds(vs->duration, vs->time_base);

  m.packet = Av().av_packet_alloc();
  m.frame = Av().av_frame_alloc();
  if (!m.packet || !m.frame) return fail("out of memory opening " + path);

  // The first picture and the first of the sound, before the clock starts.
  m.startMs = m.clock();
  m.Step(0.0);
  bool any;
  {
    std::lock_guard<std::mutex> g(m.lock);
    any = m.handed > 0 || !m.waiting.empty();
  }
  if (!any) return fail(path + " holds no picture that decodes");
  m.startMs = m.clock();
  if (m.sound) m.sound->Play();
  if (!m.onCaller) {
    m.converter = std::thread([&m] { m.ConvertLoop(); });
    m.thread = std::thread([&m] { m.Run(); });
  }
  std::unique_ptr<Stream> s(new Stream);
  s->impl_ = std::move(impl);
  return s;
}

Stream::~Stream() = default;

int Stream::Width() const { return impl_->width; }
int Stream::Height() const { return impl_->height; }
bool Stream::HasSound() const { return impl_->sound != nullptr; }

double Stream::StopTime() const {
  std::lock_guard<std::mutex> g(impl_->lock);
  if (impl_->statedStop > 0) return impl_->statedStop;
  return impl_->finished ? impl_->lastEnd : std::numeric_limits<double>::max();
}

double Stream::Position() const {
  const double stop = StopTime();
  const double t = impl_->Elapsed();
  std::lock_guard<std::mutex> g(impl_->lock);
  if (impl_->finished && t >= impl_->lastEnd) return stop;
  // A file may say it is shorter than what it holds (an MPEG-1 program stream does): the
  // end waits for its last picture and sound, just short of the stop time.
  return std::min(t, std::nextafter(stop, 0.0));
}

void Stream::Pump() {
  if (!impl_->onCaller) return;
  bool done;
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    done = impl_->finished;
  }
  if (!done) impl_->Step(impl_->Elapsed());
}

bool Stream::TakeFrame(std::vector<uint32_t>& xrgb) {
  Impl& m = *impl_;
  if (!m.onCaller && m.TakeConverted(xrgb)) return true;
  std::lock_guard<std::mutex> g(m.lock);
  if (!m.fresh) return false;
  xrgb.swap(m.ready);
  m.fresh = false;
  return true;
}

void Stream::Nudge() { impl_->WakeDecoder(); }

void Stream::WaitForPicture(int maxMs) {
  Impl& m = *impl_;
  if (m.onCaller) return;
  std::unique_lock<std::mutex> g(m.convLock);
  m.pictureDue.wait_for(g, std::chrono::milliseconds(maxMs), [&m] {
    if (!m.done.empty() && m.done.front().time <= m.Elapsed() + 1e-6) return true;
    std::lock_guard<std::mutex> r(m.lock);
    return m.fresh || m.finished;
  });
}

uint64_t Stream::FramesHanded() const {
  std::lock_guard<std::mutex> g(impl_->lock);
  return impl_->handed;
}

}  // namespace movie
