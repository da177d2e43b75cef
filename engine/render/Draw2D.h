#pragma once
// Immediate 2D drawing onto the screen, for the UI: coloured and textured quads
// and triangles in screen pixels (origin at the bottom-left corner), with an
// optional scissor rectangle. Valid from the end of the render subsystem's
// Render (all cameras are drawn) until its EndFrame (the UI subsystem, order 400,
// draws in between); calls made at other times are ignored.
//
// Colours and texture texels are display (sRGB) values blended as they are, with
// straight alpha (src·a + dst·(1 − a)). Textures made with CreateTexture are
// stored linearly, so their texels reach the screen unchanged; an sRGB texture
// (an image asset) is decoded by the GL and encoded again, so its texels reach the
// screen as authored too.
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector.h"

namespace Engine {

class Texture;
class Texture2D;

namespace Draw2D {

struct Vertex {
    Vector2 position;  // pixels
    Vector2 uv;
    Color color = Color::white;
};

int ScreenWidth();
int ScreenHeight();
// True between the cameras and the end of the frame.
bool IsActive();

// An RGBA8 texture of width × height pixels, bottom row first (for UI images, fonts).
std::shared_ptr<Texture2D> CreateTexture(int width, int height, const std::vector<Color32>& pixels,
                                         bool bilinear = true);
// Replaces the pixels of a texture made by CreateTexture (same size).
void UpdateTexture(Texture2D& texture, const std::vector<Color32>& pixels);

// Limits drawing to a pixel rectangle until ClearScissor.
void SetScissor(int x, int y, int width, int height);
void ClearScissor();

void DrawRect(float x, float y, float width, float height, Color color);
// uv: (u0, v0, u1, v1) of the texture drawn on the rectangle; null texture draws white.
void DrawTexture(float x, float y, float width, float height, const std::shared_ptr<Texture>& texture,
                 Color tint = Color::white, Vector4 uv = {0, 0, 1, 1});
// Four corners in order around the quad (any winding).
void DrawQuad(const Vertex corners[4], const std::shared_ptr<Texture>& texture = nullptr);
// Triangles, three vertices each.
void DrawTriangles(const std::vector<Vertex>& vertices, const std::shared_ptr<Texture>& texture = nullptr);
// Sends what is batched (done automatically at the end of the frame).
void Flush();

}  // namespace Draw2D
}  // namespace Engine
