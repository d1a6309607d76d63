// The pixel arithmetic of composed pictures and patch fades, over 32-bit texels
// 0xAARRGGBB in memory. The layers run it on locked textures; it knows nothing of
// devices, so it can be checked (and timed) on plain arrays.
//
// Every colour step is c + ((alpha * (o - c)) >> 8) with a signed difference and an
// arithmetic shift: the result always lies between the two colours, and a full alpha of
// 255 stops one short of the overlay (255 over 0 gives 254). The pictures were authored
// against exactly this rounding, so it is kept rather than "corrected" to / 255.
#pragma once
#include <cstddef>
#include <cstdint>

// A rectangle of texels: the first texel and the distance from one row to the next, in
// texels.
struct TexelRows {
  uint32_t* texels;
  size_t pitch;
};
struct ConstTexelRows {
  const uint32_t* texels;
  size_t pitch;
};

// One pass of a patch fade over width x height texels: each page texel becomes the backup
// texel with the overlay blended in at the overlay's alpha times progress (0..1,
// truncated). Texels whose backup alpha and scaled overlay alpha are both 0 are not
// written, so whatever the page holds there stays.
void BlendPatch(TexelRows page, ConstTexelRows backup, ConstTexelRows overlay, int32_t width, int32_t height,
                float progress);

// An overlay blended over a base at its own alpha: alpha is the saturated sum of both,
// colour the overlay's alpha step from the base towards the overlay.
void BlendOverlay(TexelRows base, ConstTexelRows overlay, int32_t width, int32_t height);

// A part blended over a base like BlendOverlay, except where both texels are transparent:
// there the alpha stays 0 and the colour comes from the part's first neighbour (above,
// below, left, right) that is not transparent and not pure white. Bilinear sampling of a
// composed picture mixes the colour of transparent texels into the edges of the visible
// ones; borrowing the part's own edge colour keeps a dark fringe (or a white halo from a
// white matte) off the outline.
void BlendPart(TexelRows base, ConstTexelRows part, int32_t width, int32_t height);
