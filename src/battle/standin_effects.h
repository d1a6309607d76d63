// Stand-in for the battle scene's effect pool until the battle exists: particle effects
// of several types at fixed points of the demo map, each started again when it has run
// out, so the battle stand-in shows the emitters working. The battle's pool of 128
// emitters and its effect requests replace it.
#pragma once
#include "world3d/fx_pty.h"

class C_StandInEffects : public C_BaseObject {
 public:
  ~C_StandInEffects() override;
  void Start();
  // One step of every emitter (the first starts them); an effect that has ended starts
  // again.
  void Update();
  // The battle's fixed-function effect pass: no lighting, no fog, no depth writes.
  void Draw();
  // Gives every atlas reference back.
  void Stop();

 private:
  static constexpr int kEffects = 7;
  C_FxPty emitters_[kEffects];
  bool started_ = false;
};

extern C_StandInEffects g_StandInEffects;
