// Stand-in until the application object exists: it owns nothing yet, clears and
// presents the window each frame and keeps the one-frame input as the real object
// will (mouse position refreshed, triggers cleared after the update). The title scene
// it stands for is empty.
#pragma once

class C_GameProg {
 public:
  virtual ~C_GameProg();
  virtual int Init();
  virtual int Update();
  virtual int Render();
};

extern C_GameProg* g_GameProg;

// Stand-in for the graphics device start-up: a GL context on the window. False (after
// its message) when none can be made.
bool StandInInitDevice();
