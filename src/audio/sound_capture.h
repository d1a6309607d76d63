// The game's sound in headless runs (the harness, scenario checks): nothing reaches a
// real audio device. The player opens a loopback output instead, and the caller renders
// it by the game's own clock after every frame, keeping the mix in a wave file or
// discarding it. Since the music refill on a loopback output follows the rendered sample
// clock, the same run gives the same samples every time.
//
//   SoundCapture::UseLoopbackOutput();        // before start-up
//   StartUp(); capture.Begin("out.wav");      // after the player opened its output
//   for (...) { RunOneFrame(); capture.Advance(frameMs); }
//   capture.Finish(); ShutDown();             // while the output still exists
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_player.h"
#include "platform/sound/loopback_recorder.h"

class SoundCapture {
 public:
  static constexpr int kRate = 44100;

  // Makes the player open a loopback output at the rate rather than the system's output.
  static void UseLoopbackOutput(int rate = kRate);

  // Attaches to the output the player has opened. An empty path renders without keeping
  // anything; rendering must go on regardless, since effects end and music refills only
  // as sound is rendered. Without a player there is nothing to render and this succeeds
  // when no file is asked for. False, with the reason in Error(), when a file is asked for
  // but there is no loopback output, or when the file cannot be created; Advance and
  // Finish then fail too, so a caller that checks only the end still learns of it.
  bool Begin(const std::string& path);
  // Renders ms more milliseconds of the mix (after each frame's update, so that what a
  // frame started sounds from that frame's start time on). False when the file could not
  // be written.
  bool Advance(uint32_t ms);
  // Completes the file's header. Must run before the player releases its output.
  bool Finish();

  uint64_t RenderedFrames() const { return recorder_.RenderedFrames(); }
  const std::string& Error() const { return error_; }

 private:
  snd::LoopbackRecorder recorder_;
  bool attached_ = false;
  bool failed_ = false;
  std::string error_;
};

// What is sounding right now, for state dumps and checks.
struct SoundSnapshot {
  bool player = false;          // a sound player exists
  bool output = false;          // it has an output device
  bool bgmPlaying = false;      // music counts as playing
  std::string bgmName;          // the current piece (engine text)
  int bgmSlot = 0;              // the current music slot
  int bgmVolumes[kBgmSlotCount] = {};  // effective percentages of the music slots
  int bgmMasters[kBgmSlotCount] = {};  // the user's master volumes of the music slots
  std::vector<int> seMasters;          // the user's master volumes of the 30 effect slots
  int voiceFirst = -1, voiceEnd = -1;  // the voice range
  bool bgmSounding[kBgmSlotCount] = {};  // the slot's stream buffer is playing
  std::vector<int> sePlaying;   // effect slots whose buffer is playing
  std::vector<int> seVolumes;   // their effective percentages, in the same order
};
SoundSnapshot TakeSoundSnapshot();
