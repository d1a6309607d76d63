// Small .x files the 3D object tests write into their game folder.
#pragma once
#include <string>
#include <vector>

namespace charatest {

// A two-face quad 2 wide, 4 high and 1 deep (box (0,0,0)-(2,4,1)) with one material a
// face, textured by the given names ("" for none).
inline std::string QuadX(const std::string& texture0, const std::string& texture1 = "") {
  auto material = [](const char* rgb, const std::string& tex) {
    std::string s = std::string(" Material { ") + rgb + ";1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;";
    if (!tex.empty()) s += " TextureFilename { \"" + tex + "\"; }";
    return s + " }\n";
  };
  return "xof 0303txt 0032\nMesh Quad {\n 4;\n 0.0;0.0;0.0;, 2.0;0.0;0.0;, 0.0;4.0;0.0;, 2.0;4.0;1.0;;\n 2;\n"
         " 3;0,2,1;, 3;1,2,3;;\n MeshMaterialList { 2; 2; 0,1;;\n" +
         material("1.0;0.0;0.0", texture0) + material("0.0;0.0;1.0", texture1) +
         " }\n MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 0.0;1.0;, 1.0;1.0;; }\n}\n";
}

// A triangle, to tell a file read again from the one read before.
inline const char kTriangleX[] = R"(xof 0303txt 0032
Mesh Tri {
 3;
 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;
 1;
 3;0,2,1;;
}
)";

// A tree whose root has the first child A; A has the sibling B and the first child C;
// B has the first child D. D holds a mesh.
inline const char kNumberingTreeX[] = R"(xof 0303txt 0032
Frame Root {
 Frame A {
  Frame C { }
 }
 Frame B {
  Frame D {
   Mesh Tri {
    3;
    0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;
    1;
    3;0,2,1;;
   }
  }
 }
}
)";

// One bone frame and a skin that also names "Ghost", which the tree lacks.
inline const char kGhostBoneX[] = R"(xof 0303txt 0032
Frame Root {
 Frame Bone1 { FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,3.0,0.0,1.0;; } }
 Frame Body {
  Mesh Strip {
   4;
   0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;1.0;0.0;;
   2;
   3;0,2,1;, 3;1,2,3;;
   XSkinMeshHeader { 1; 1; 2; }
   SkinWeights { "Bone1"; 2; 0,1; 1.0,1.0;
    1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
   SkinWeights { "Ghost"; 2; 2,3; 1.0,1.0;
    1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  }
 }
}
)";

// A one-bone model with the named sets (each a key on Bone1), in this order.
inline std::string SetsX(const std::vector<std::string>& sets) {
  std::string s = R"(xof 0303txt 0032
Frame Root {
 Frame Bone1 { }
 Frame Body {
  Mesh Tri {
   3;
   0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;;
   1;
   3;0,2,1;;
   XSkinMeshHeader { 1; 1; 1; }
   SkinWeights { "Bone1"; 3; 0,1,2; 1.0,1.0,1.0;
    1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }
  }
 }
}
)";
  for (size_t i = 0; i < sets.size(); ++i)
    s += "AnimationSet " + sets[i] + " {\n Animation {\n  { Bone1 }\n  AnimationKey { 2; 2; 0;3;0.0," +
         std::to_string(i) + ".0,0.0;;, 60;3;0.0," + std::to_string(i) + ".0,0.0;;; }\n }\n}\n";
  return s;
}

}  // namespace charatest
