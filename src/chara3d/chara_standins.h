// Stand-ins for the 3D objects the application object makes before they exist.
#pragma once

// Stand-in until the 3D objects exist: the ball prop is made as kind 1.
struct C_OtherCharaStandIn {
  void InitKind(int kind, int variant) { this->kind = kind; }
  int kind = 0;
};
extern C_OtherCharaStandIn* g_BallProp;
