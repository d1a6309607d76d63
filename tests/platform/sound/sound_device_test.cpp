/*
 * Plays known samples through a loopback device and compares the 16-bit stereo output that Render
 * returns with what went in. Time moves by the number of frames rendered, so positions, ends,
 * loops and ticks can be stated exactly instead of waited for. One-shot and looping buffers hold
 * their whole sound, while a stream buffer is a ring of two halves that the test refills behind
 * its cursor. Sizes, positions and cursors are in bytes, and render lengths are in frames. The
 * last test opens the default output and checks just that a buffer can be made and started there.
 */
#include "platform/sound/sound_device.h"

#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

using snd::Buffer;
using snd::Device;
using snd::PcmFormat;
using snd::StreamBuffer;

// Neighbouring samples differ, so a shifted, dropped or swapped sample shows in a comparison. With
// step 37 the values run -30000, -29963, -29926 and so on; the modulo wraps them before they pass
// 29999, which keeps them inside 16 bits.
std::vector<int16_t> Ramp(size_t samples, int step = 37) {
  std::vector<int16_t> v(samples);
  for (size_t i = 0; i < samples; ++i) v[i] = int16_t((int(i) * step) % 60000 - 30000);
  return v;
}

// The output is interleaved left and right, so a frame takes two samples: 400 frames fill 800
// values, with frame f at 2 * f and 2 * f + 1.
std::vector<int16_t> RenderFrames(Device& d, int frames) {
  std::vector<int16_t> out(size_t(frames) * 2);
  d.Render(out.data(), frames);
  return out;
}

TEST(SoundVolume, GainFollowsHundredthsOfADecibel) {
  struct Case { int v; float gain; };
  // The gain is 10 to the power v / 2000: -2000 gives 0.1 and -602 gives 0.49999. From -10000 down
  // it counts as silence, and values above 0 do not amplify.
  const Case cases[] = {{0, 1.f}, {-602, 0.5f}, {-2000, 0.1f}, {-4000, 0.01f}, {-10000, 0.f}, {-20000, 0.f}, {300, 1.f}};
  for (const auto& c : cases) EXPECT_NEAR(snd::GainFromVolume(c.v), c.gain, 0.0005f) << c.v;
}

TEST(SoundLoopback, StereoAndUpmixedMonoComeBackSampleForSample) {
  auto dev = Device::OpenLoopback(44100);
  ASSERT_TRUE(dev);
  std::vector<int16_t> stereo = Ramp(2000);
  // The length is passed in bytes: 2000 samples are 4000 bytes, or 1000 stereo frames. The 1200
  // frames rendered below therefore run past the end, and the comparison covers the first 1000.
  auto a = Buffer::Create(*dev, PcmFormat{2, 44100, 16}, stereo.data(), stereo.size() * 2);
  ASSERT_TRUE(a);
  a->Play(false);
  std::vector<int16_t> out = RenderFrames(*dev, 1200);
  EXPECT_TRUE(std::equal(stereo.begin(), stereo.end(), out.begin())) << "stereo is not passed through";
  a.reset();

  // A mono effect is as loud on each side as the sample itself.
  std::vector<int16_t> mono = Ramp(1000, 53);
  auto m = Buffer::Create(*dev, PcmFormat{1, 44100, 16}, mono.data(), mono.size() * 2);
  ASSERT_TRUE(m);
  m->Play(false);
  out = RenderFrames(*dev, 1000);
  for (size_t i = 0; i < mono.size(); ++i) {
    ASSERT_EQ(out[2 * i], mono[i]) << i;
    ASSERT_EQ(out[2 * i + 1], mono[i]) << i;
  }
}

TEST(SoundLoopback, VolumeScalesAndTheMinimumIsSilent) {
  auto dev = Device::OpenLoopback(44100);
  ASSERT_TRUE(dev);
  // A constant level makes the output equal 16000 times the gain wherever it is read. The 4000
  // frames outlast the 3000 rendered, so the frame checked, 2000, lies well inside the sound.
  std::vector<int16_t> pcm(2 * 4000, 16000);
  struct Case { int volume; double want; };
  for (const Case& c : {Case{0, 16000}, Case{-602, 8000}, Case{-2000, 1600}, Case{-10000, 0}}) {
    auto b = Buffer::Create(*dev, PcmFormat{2, 44100, 16}, pcm.data(), pcm.size() * 2);
    ASSERT_TRUE(b);
    b->SetVolume(c.volume);
    EXPECT_EQ(b->Volume(), c.volume);
    b->Play(false);
    std::vector<int16_t> out = RenderFrames(*dev, 3000);
    // After the first mixing steps the level is steady.
    EXPECT_NEAR(out[2 * 2000], c.want, 2 + c.want * 0.001) << c.volume;
    EXPECT_NEAR(out[2 * 2000 + 1], c.want, 2 + c.want * 0.001) << c.volume;
  }
}

TEST(SoundLoopback, OneShotEndsStopKeepsThePositionAndLoopsRepeat) {
  auto dev = Device::OpenLoopback(44100);
  ASSERT_TRUE(dev);
  std::vector<int16_t> pcm = Ramp(2 * 1000);
  auto b = Buffer::Create(*dev, PcmFormat{2, 44100, 16}, pcm.data(), pcm.size() * 2);
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->IsPlaying());
  b->Play(false);
  EXPECT_TRUE(b->IsPlaying());
  RenderFrames(*dev, 400);
  // The position counts bytes of the source, four to a 16-bit stereo frame, so 400 frames stand at
  // 1600.
  EXPECT_EQ(b->Position(), 400u * 4);
  b->Stop();
  EXPECT_FALSE(b->IsPlaying());
  std::vector<int16_t> quiet = RenderFrames(*dev, 300);
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int16_t s) { return s == 0; }));
  // Rendering went on for 300 frames while the buffer was stopped, yet its position must not move
  // with the device.
  EXPECT_EQ(b->Position(), 400u * 4);
  b->Play(false);  // resumes where it stopped
  std::vector<int16_t> rest = RenderFrames(*dev, 600);
  // The 400 frames already heard are 800 samples, so the rest starts at sample 800 and its 1200
  // samples fill the 600 frames rendered.
  EXPECT_TRUE(std::equal(pcm.begin() + 800, pcm.end(), rest.begin()));
  // The 600 frames above use up the last source frame exactly; these few more carry the device
  // past the end before the status is read.
  RenderFrames(*dev, 10);
  EXPECT_FALSE(b->IsPlaying()) << "the playing status falls at the natural end";
  EXPECT_EQ(b->Position(), 0u);
  b->Play(false);  // after its end a one-shot plays from the start again
  std::vector<int16_t> again = RenderFrames(*dev, 100);
  EXPECT_TRUE(std::equal(again.begin(), again.end(), pcm.begin()));

  // Playing a playing buffer does not rewind it.
  b->Play(false);
  RenderFrames(*dev, 100);
  // 100 frames from the restart and 100 after the second Play make 200; a rewind would have left
  // 100.
  EXPECT_EQ(b->Position(), 200u * 4);
  b->Stop();

  // Just the first 100 frames (400 bytes) are handed over, so 350 rendered frames hold three and a
  // half rounds: output frame 250 must equal source frame 50.
  auto loop = Buffer::Create(*dev, PcmFormat{2, 44100, 16}, pcm.data(), 100 * 4);
  ASSERT_TRUE(loop);
  loop->Play(true);
  std::vector<int16_t> out = RenderFrames(*dev, 350);
  for (size_t f = 0; f < 350; ++f) ASSERT_EQ(out[2 * f], pcm[2 * (f % 100)]) << f;
  EXPECT_TRUE(loop->IsPlaying());
}

TEST(SoundLoopback, EightBitAndOtherRatesPlay) {
  auto dev = Device::OpenLoopback(44100);
  ASSERT_TRUE(dev);
  std::vector<uint8_t> u8 = {0x80, 0xC0, 0x40, 0xFF};
  std::vector<uint8_t> data;
  for (int i = 0; i < 100; ++i) data.insert(data.end(), u8.begin(), u8.end());
  auto b = Buffer::Create(*dev, PcmFormat{1, 44100, 8}, data.data(), data.size());
  ASSERT_TRUE(b);
  b->Play(false);
  std::vector<int16_t> out = RenderFrames(*dev, 4);
  // Eight-bit samples are unsigned around 0x80 and widen as (s - 128) * 256: 0xC0 becomes 64 * 256
  // = 16384, and 0xFF becomes 127 * 256 = 32512, not 32767.
  const int16_t want[] = {0, 16384, -16384, 32512};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[2 * i], want[i]) << i;
    EXPECT_EQ(out[2 * i + 1], want[i]) << i;
  }

  // 1000 frames at 22050 Hz last 2000 frames of 44.1 kHz output.
  std::vector<int16_t> pcm(2 * 1000, 1000);
  auto slow = Buffer::Create(*dev, PcmFormat{2, 22050, 16}, pcm.data(), pcm.size() * 2);
  ASSERT_TRUE(slow);
  slow->Play(false);
  // The checks stand 100 frames before and 100 frames after the expected end at 2000, so the exact
  // frame on which the resampled sound stops does not matter.
  RenderFrames(*dev, 1900);
  EXPECT_TRUE(slow->IsPlaying());
  RenderFrames(*dev, 200);
  EXPECT_FALSE(slow->IsPlaying());
}

TEST(SoundLoopback, RefusesWhatItCannotPlay) {
  auto dev = Device::OpenLoopback(44100);
  ASSERT_TRUE(dev);
  int16_t pcm[8] = {};
  EXPECT_FALSE(Buffer::Create(*dev, PcmFormat{2, 44100, 16}, pcm, 0)) << "empty";
  EXPECT_FALSE(Buffer::Create(*dev, PcmFormat{2, 44100, 16}, pcm, 3)) << "less than a frame";
  EXPECT_FALSE(Buffer::Create(*dev, PcmFormat{6, 44100, 16}, pcm, sizeof pcm));
  EXPECT_FALSE(Buffer::Create(*dev, PcmFormat{2, 44100, 24}, pcm, sizeof pcm));
  EXPECT_FALSE(Buffer::Create(*dev, PcmFormat{2, 0, 16}, pcm, sizeof pcm));
  // Four bytes split into halves of two, less than one four-byte frame.
  EXPECT_FALSE(StreamBuffer::Create(*dev, PcmFormat{2, 44100, 16}, 4));
}

TEST(SoundStream, HalvesAreWholeFrames) {
  auto dev = Device::OpenLoopback(44100);
  ASSERT_TRUE(dev);
  struct Case { int channels, rate; uint32_t half; };
  // The half is the byte count divided by two and rounded down to a whole frame. Stereo at 11025
  // Hz has 44100 bytes a second; half is 22050, and the nearest multiple of 4 below is 22048. A
  // half that cut a frame would swap the channels from there on.
  const Case cases[] = {{1, 11025, 11024}, {2, 11025, 22048}, {1, 22050, 22050}, {2, 44100, 88200}, {2, 32000, 64000}};
  for (const auto& c : cases) {
    PcmFormat f{c.channels, c.rate, 16};
    auto s = StreamBuffer::Create(*dev, f, uint32_t(f.BytesPerSecond()));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->HalfBytes(), c.half) << c.channels << " x " << c.rate;
    EXPECT_EQ(s->HalfBytes() % uint32_t(f.BlockAlign()), 0u);
  }
}

TEST(SoundStream, CursorWalksBothHalvesAndRefillsPlayInOrder) {
  auto dev = Device::OpenLoopback(44100);
  ASSERT_TRUE(dev);
  PcmFormat f{2, 44100, 16};
  auto s = StreamBuffer::Create(*dev, f, 4000 * 4);  // halves of 2000 frames
  ASSERT_TRUE(s);
  ASSERT_EQ(s->HalfBytes(), 8000u);
  // Content k of the stream is the sample value k in every channel.
  auto half = [](int k) { return std::vector<int16_t>(4000, int16_t(k)); };
  std::vector<int16_t> first = half(1), second = half(2);
  first.insert(first.end(), second.begin(), second.end());
  // Both halves are filled before Play, so the refilling loop has one whole half of 2000 frames in
  // hand whenever it writes.
  ASSERT_TRUE(s->Write(0, first.data(), 16000));
  EXPECT_FALSE(s->Write(4, first.data(), 8000)) << "only whole halves";
  EXPECT_FALSE(s->Write(8000, first.data(), 16000)) << "past the end";
  s->SetVolume(0);
  s->Play();
  EXPECT_EQ(s->Cursor(), 0u);

  // A writer that refills the half the cursor has left, checked every 500 frames.
  std::vector<int16_t> out;
  // State 0 waits for the cursor to enter the second half and then refills the first; state 1
  // waits for it to wrap and refills the second. Values 1 and 2 are already in the halves, so the
  // refills start at 3.
  int next = 3, state = 0;
  std::vector<uint32_t> cursors;
  for (int step = 0; step < 40; ++step) {
    std::vector<int16_t> o = RenderFrames(*dev, 500);
    out.insert(out.end(), o.begin(), o.end());
    uint32_t c = s->Cursor();
    cursors.push_back(c);
    if (state == 0 && c >= 8000) {
      auto h = half(next++);
      s->Write(0, h.data(), 8000);
      state = 1;
    } else if (state == 1 && c < 8000) {
      auto h = half(next++);
      s->Write(8000, h.data(), 8000);
      state = 0;
    }
  }
  // After step i the stream has played (i + 1) * 500 frames of a 4000-frame ring. Step 3 gives
  // 2000 * 4 = 8000, the start of the second half, and step 7 wraps to 0.
  for (size_t i = 0; i < cursors.size(); ++i) EXPECT_EQ(cursors[i], ((i + 1) * 500 % 4000) * 4) << i;
  // 20000 frames: ten halves of 2000 frames, the values 1..10 in order without a gap.
  for (size_t f2 = 0; f2 < 20000; ++f2) ASSERT_EQ(out[2 * f2], int16_t(1 + f2 / 2000)) << f2;

  s->Stop();
  uint32_t at = s->Cursor();
  RenderFrames(*dev, 1000);
  EXPECT_EQ(s->Cursor(), at) << "a stopped stream keeps its cursor";
  EXPECT_FALSE(s->IsPlaying());
}

// A writer that falls behind by a whole half does not stop the music: as a looping
// buffer would, the stream plays on with what its halves still hold.
TEST(SoundStream, AStarvedStreamPlaysOnFromMemory) {
  auto dev = Device::OpenLoopback(44100);
  ASSERT_TRUE(dev);
  auto s = StreamBuffer::Create(*dev, PcmFormat{1, 44100, 16}, 2000 * 2);  // halves of 1000 frames
  ASSERT_TRUE(s);
  std::vector<int16_t> both(2000, 5);
  std::fill(both.begin() + 1000, both.end(), int16_t(9));
  ASSERT_TRUE(s->Write(0, both.data(), 4000));
  s->Play();
  std::vector<int16_t> out;
  // 5000 frames are two and a half rounds of the 2000-frame ring, with nothing written after the
  // start.
  for (int i = 0; i < 50; ++i) {
    std::vector<int16_t> o = RenderFrames(*dev, 100);
    out.insert(out.end(), o.begin(), o.end());
    s->Cursor();  // what the refill would look at
  }
  EXPECT_TRUE(s->IsPlaying());
  // The halves end on the checks here, so the replay follows without a gap.
  for (size_t f = 0; f < 5000; ++f) ASSERT_EQ(out[2 * f], (f / 1000) % 2 ? 9 : 5) << f;
}

TEST(SoundLoopback, TickersRunOnTheSampleClock) {
  auto dev = Device::OpenLoopback(44100);
  ASSERT_TRUE(dev);
  EXPECT_EQ(dev->TickFrames(), 705);
  std::vector<uint64_t> at;
  int calls = 0;
  // The ticker notes the device's frame count from inside the call. The values below are exact
  // multiples of 705 although the renders are 100, 1000, 7 and 3000 frames long, so a tick falls
  // on its own frame and not at the end of a render.
  int id = dev->AddTicker([&] {
    at.push_back(dev->RenderedFrames());
    return true;
  });
  // The return value decides whether a ticker stays: the third call yields 3 < 3, which is false,
  // so the count rests at 3 while the other ticker goes on to 5.
  dev->AddTicker([&] { return ++calls < 3; });  // removes itself after three ticks
  for (int n : {100, 1000, 7, 3000}) RenderFrames(*dev, n);  // 4107 frames: 5 ticks
  EXPECT_EQ(at, (std::vector<uint64_t>{705, 1410, 2115, 2820, 3525}));
  EXPECT_EQ(calls, 3);
  dev->RemoveTicker(id);
  // These frames bring the total to 6107, past three further ticks, so a ticker still registered
  // would have added entries.
  RenderFrames(*dev, 2000);
  EXPECT_EQ(at.size(), 5u);
}

TEST(SoundDevice, DefaultOutputOpensHeadless) {
  // ALSOFT_DRIVERS=null in the test environment gives OpenAL's null backend.
  auto dev = Device::OpenDefault();
  ASSERT_TRUE(dev);
  EXPECT_FALSE(dev->IsLoopback());
  int16_t pcm[400] = {};
  auto b = Buffer::Create(*dev, PcmFormat{2, 44100, 16}, pcm, sizeof pcm);
  ASSERT_TRUE(b);
  b->Play(false);
}

}  // namespace
