/*
 * Collects coloured, textured triangles in one vertex array and sends them to the GL as a single
 * draw call for as long as texture and scissor stay the same. BeginFrame opens the frame and sets
 * its target; shapes then pass through UseTexture and Push into the shared state g, and EndFrame
 * sends the rest. Flush discards what it cannot draw, and the GL objects are made on first use and
 * made again when the context has changed.
 */
#include "engine/render/Draw2D.h"

#include "engine/render/GL.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

namespace Engine::Draw2D {

namespace {
struct State {
    bool active = false;
    int width = 1, height = 1;
    unsigned fbo = 0;
    std::vector<float> verts;  // x, y, u, v, r, g, b, a
    // Texture of the batched vertices, held here so it outlives the caller's reference until they
    // are drawn; null means plain white.
    std::shared_ptr<Texture> texture;
    bool scissor = false;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    // The generation tells which context made vao and vbo.
    unsigned vao = 0, vbo = 0, generation = 0;
} g;

// Names from an earlier context are overwritten, not deleted, because they died with it. The
// buffer must be bound before the attribute pointers are set, as each pointer records the buffer
// bound at that moment.
void Ensure() {
    if (g.vao && g.generation == RenderGL::ContextGeneration()) return;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    g.generation = RenderGL::ContextGeneration();
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // Attribute locations of the engine prelude: 0 position, 2 uv, 3 colour.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
}

void Push(const Vertex& v) {
    g.verts.insert(g.verts.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a});
}

void UseTexture(const std::shared_ptr<Texture>& t) {
    // Has to run before the switch, because Flush draws the waiting vertices with g.texture.
    if (t != g.texture) Flush();
    g.texture = t;
}
}  // namespace

void BeginFrame(int width, int height, unsigned fbo) {
    g.active = true;
    g.width = std::max(1, width), g.height = std::max(1, height), g.fbo = fbo;
    g.scissor = false;
    g.verts.clear();
    g.texture.reset();
}

// Flush comes first: once active is false it would drop the last batch instead of drawing it.
void EndFrame() {
    Flush();
    g.active = false;
    g.texture.reset();
}

void Release() {
    // Deletes only names that the current context made; in a newer context the same numbers could
    // belong to other objects.
    if (g.vao && g.generation == RenderGL::ContextGeneration() && RenderGL::HasContext()) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
    }
    g = State{};
}

int ScreenWidth() { return g.width; }
int ScreenHeight() { return g.height; }
bool IsActive() { return g.active; }

std::shared_ptr<Texture2D> CreateTexture(int width, int height, const std::vector<Color32>& pixels, bool bilinear) {
    auto t = std::make_shared<Texture2D>(width, height, true, false);
    t->SetWrapMode(TextureWrapMode::Clamp);
    t->SetFilterMode(bilinear ? FilterMode::Bilinear : FilterMode::Point);
    t->SetPixels32(pixels);
    return t;
}

void UpdateTexture(Texture2D& texture, const std::vector<Color32>& pixels) { texture.SetPixels32(pixels); }

// What is already batched is drawn under the previous clipping first. Negative sizes become 0,
// which clips everything, where glScissor would raise an error.
void SetScissor(int x, int y, int width, int height) {
    Flush();
    g.scissor = true;
    g.sx = x, g.sy = y, g.sw = std::max(0, width), g.sh = std::max(0, height);
}

void ClearScissor() {
    Flush();
    g.scissor = false;
}

void DrawRect(float x, float y, float w, float h, Color color) {
    DrawTexture(x, y, w, h, nullptr, color);
}

void DrawTexture(float x, float y, float w, float h, const std::shared_ptr<Texture>& texture, Color tint, Vector4 uv) {
    Vertex q[4] = {{{x, y}, {uv.x, uv.y}, tint},
                   {{x + w, y}, {uv.z, uv.y}, tint},
                   {{x + w, y + h}, {uv.z, uv.w}, tint},
                   {{x, y + h}, {uv.x, uv.w}, tint}};
    DrawQuad(q, texture);
}

// Splits the quad along the diagonal from corner 0 to corner 2, giving six vertices, or 48 floats.
void DrawQuad(const Vertex c[4], const std::shared_ptr<Texture>& texture) {
    if (!g.active) return;
    UseTexture(texture);
    Push(c[0]), Push(c[1]), Push(c[2]);
    Push(c[0]), Push(c[2]), Push(c[3]);
}

void DrawTriangles(const std::vector<Vertex>& vertices, const std::shared_ptr<Texture>& texture) {
    if (!g.active) return;
    UseTexture(texture);
    // Leftover vertices that do not fill a triangle are skipped: 7 vertices give two triangles.
    // Adding to i, not subtracting from size(), keeps the test right for an empty list.
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) Push(vertices[i]), Push(vertices[i + 1]), Push(vertices[i + 2]);
}

// Sets the target, viewport, program and state anew for each batch, so it does not rely on what
// other rendering left bound.
void Flush() {
    if (!g.active || g.verts.empty() || !RenderGL::HasContext()) {
        g.verts.clear();
        return;
    }
    ShaderProgram* p = RenderCore::BuiltinProgram(RenderCore::Builtin::Draw2D);
    if (!p) {
        g.verts.clear();
        return;
    }
    Ensure();
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glViewport(0, 0, g.width, g.height);
    glUseProgram(p->program);
    RenderState s;
    s.blend = BlendMode::Alpha;
    s.zTest = CompareFunction::Always;
    s.zWrite = false;
    // Corners may come in either winding, so neither side is culled.
    s.cull = CullMode::Off;
    RenderCore::ApplyState(s);
    GLint loc = glGetUniformLocation(p->program, "_ScreenSize");
    if (loc >= 0) glUniform2f(loc, float(g.width), float(g.height));
    Texture* t = g.texture.get();
    // Declared out here so that the white texture stays referenced until the draw call is done.
    std::shared_ptr<Texture2D> white;
    if (!t) {
        white = Texture2D::Builtin("white");
        t = white.get();
    }
    // The screen holds display values: a texture that samples as linear colour (an
    // sRGB image decoded by the GL) is encoded back, so an image's texels reach the
    // screen as they were authored.
    loc = glGetUniformLocation(p->program, "_EncodeSRGB");
    if (loc >= 0) glUniform1i(loc, t->samplesLinearColor() ? 1 : 0);
    for (auto& slot : p->slots)
        if (slot.unit >= 0) {
            glActiveTexture(GLenum(GL_TEXTURE0 + slot.unit));
            glBindTexture(GL_TEXTURE_2D, t->NativeTexture());
        }
    if (g.scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(g.sx, g.sy, g.sw, g.sh);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.verts.size() * sizeof(float)), g.verts.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(g.verts.size() / 8));
    // Scissoring also limits glClear, so leaving it on would clip later clears and draws
    // elsewhere.
    if (g.scissor) glDisable(GL_SCISSOR_TEST);
    // g.texture stays set, so further shapes with the same texture start the next batch directly.
    g.verts.clear();
}

}  // namespace Engine::Draw2D
