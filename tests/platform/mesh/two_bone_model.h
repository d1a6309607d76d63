// A small skinned model the mesh tests write themselves: a strip of six vertices up the
// y axis, the lower pair on "Bone1", the middle pair shared half and half, the upper pair
// on "Bone2", which sits 2 units above "Bone1". Two sets: "Swing" turns Bone2 about z
// by a quarter turn (+x towards -y) over 4800 ticks (one second at the format's default rate, as the
// file names no AnimTicksPerSecond); "Lift" moves Bone1 up by 1 and holds it.
#pragma once

inline const char kTwoBoneX[] = R"(xof 0303txt 0032
Frame Root {
 FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
 Frame Bone1 {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  Frame Bone2 {
   FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,2.0,0.0,1.0;; }
  }
 }
 Frame Body {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  Mesh Strip {
   6;
   -0.5;0.0;0.0;, 0.5;0.0;0.0;, -0.5;2.0;0.0;, 0.5;2.0;0.0;, -0.5;4.0;0.0;, 0.5;4.0;0.0;;
   4;
   3;0,2,1;, 3;1,2,3;, 3;2,4,3;, 3;3,4,5;;
   MeshMaterialList {
    1; 4; 0,0,0,0;;
    Material { 1.0;0.5;0.25;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
   }
   XSkinMeshHeader { 2; 2; 2; }
   SkinWeights {
    "Bone1"; 4; 0,1,2,3; 1.0,1.0,0.5,0.5;
    1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;;
   }
   SkinWeights {
    "Bone2"; 4; 2,3,4,5; 0.5,0.5,1.0,1.0;
    1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,-2.0,0.0,1.0;;
   }
  }
 }
}
AnimationSet Swing {
 Animation {
  { Bone2 }
  AnimationKey { 0; 2; 0;4;1.0,0.0,0.0,0.0;;, 4800;4;0.70710678,0.0,0.0,0.70710678;;; }
  AnimationKey { 2; 2; 0;3;0.0,2.0,0.0;;, 4800;3;0.0,2.0,0.0;;; }
 }
}
AnimationSet Lift {
 Animation {
  { Bone1 }
  AnimationKey { 2; 2; 0;3;0.0,1.0,0.0;;, 4800;3;0.0,1.0,0.0;;; }
 }
 Animation {
  { NoSuchFrame }
  AnimationKey { 2; 2; 0;3;9.0,9.0,9.0;;, 4800;3;9.0,9.0,9.0;;; }
 }
}
)";
