/*
 * Records rendering work as a list of commands and plays it back in order through RenderCore, with
 * immediate drawing calls beside it that act at once. Recording touches no GL state; targets,
 * matrices and samples take effect only during playback, which leaves the list intact so that a
 * buffer can run again. A pool recycles buffers, and a frame profiler times named scopes, opened
 * either directly or by commands as they play back. The pool and the profiler keep their state in
 * unlocked statics shared by all callers.
 */
#include "engine/render/CommandBuffer.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "engine/render/GL.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Pipeline.h"
#include "engine/render/Profiling.h"
#include "engine/render/RenderInternal.h"
#include "engine/render/Texture.h"

namespace Engine {

// One flat record serves all commands, and kind decides which fields count. Meshes and materials
// are shared, so they live as long as the command, but target and source are raw pointers: those
// textures must outlive the last execution.
struct CommandBuffer::Command {
    enum Kind { Target, ClearTarget, ViewProj, Viewport, DrawMesh, Blit, Begin, End } kind;
    RenderTexture* target = nullptr;
    RenderTexture* source = nullptr;
    bool depth = false, color = false;
    Color clearColor;
    float depthValue = 1;
    Matrix4x4 a, b;
    int x = 0, y = 0, w = 0, h = 0;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    int subMesh = 0, pass = -1;
    MaterialPropertyBlock block;
    bool hasBlock = false;
    std::string name;
};

CommandBuffer::CommandBuffer(std::string name) : name_(std::move(name)) {}
// Defined here because destroying the command list needs the full Command type, which the header
// only declares.
CommandBuffer::~CommandBuffer() = default;

void CommandBuffer::SetRenderTarget(RenderTexture* target) {
    auto c = std::make_unique<Command>();
    c->kind = Command::Target;
    c->target = target;
    commands_.push_back(std::move(c));
}

void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color bg, float depth) {
    auto c = std::make_unique<Command>();
    c->kind = Command::ClearTarget;
    c->depth = clearDepth, c->color = clearColor, c->clearColor = bg, c->depthValue = depth;
    commands_.push_back(std::move(c));
}

void CommandBuffer::SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
    auto c = std::make_unique<Command>();
    c->kind = Command::ViewProj;
    c->a = view, c->b = projection;
    commands_.push_back(std::move(c));
}

void CommandBuffer::SetViewport(int x, int y, int width, int height) {
    auto c = std::make_unique<Command>();
    c->kind = Command::Viewport;
    c->x = x, c->y = y, c->w = width, c->h = height;
    commands_.push_back(std::move(c));
}

void CommandBuffer::DrawMesh(std::shared_ptr<Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<Material> material,
                             int subMeshIndex, int shaderPass, const MaterialPropertyBlock* properties) {
    auto c = std::make_unique<Command>();
    c->kind = Command::DrawMesh;
    c->mesh = std::move(mesh), c->material = std::move(material), c->a = matrix;
    c->subMesh = subMeshIndex, c->pass = shaderPass;
    // The properties are copied, so the caller may change or destroy its block as soon as this
    // returns.
    if (properties) c->block = *properties, c->hasBlock = true;
    commands_.push_back(std::move(c));
}

void CommandBuffer::Blit(RenderTexture* source, RenderTexture* dest, std::shared_ptr<Material> material) {
    auto c = std::make_unique<Command>();
    c->kind = Command::Blit;
    c->source = source, c->target = dest, c->material = std::move(material);
    commands_.push_back(std::move(c));
}

void CommandBuffer::BeginSample(const std::string& name) {
    auto c = std::make_unique<Command>();
    c->kind = Command::Begin;
    c->name = name;
    commands_.push_back(std::move(c));
}

void CommandBuffer::EndSample(const std::string& name) {
    auto c = std::make_unique<Command>();
    c->kind = Command::End;
    c->name = name;
    commands_.push_back(std::move(c));
}

void CommandBuffer::Clear() { commands_.clear(); }

namespace {
// Picks the pass to draw with. An index of 0 or more is taken literally and gives null when out of
// range, with no fallback; a negative one tries "Forward", then "Unlit", then pass 0. Null also
// comes back when the material has no shader or the shader has no passes.
ShaderPass* PassFor(Material& m, int index) {
    Shader* s = m.shader().get();
    if (!s || s->passCount() == 0) return nullptr;
    if (index >= 0) return index < s->passCount() ? s->pass(index) : nullptr;
    if (ShaderPass* p = s->FindPass("Forward")) return p;
    if (ShaderPass* p = s->FindPass("Unlit")) return p;
    return s->pass(0);
}
}  // namespace

void Graphics::ExecuteCommandBuffer(CommandBuffer& cmd) {
    // Without a GL context nothing runs, so recorded profiling samples are not taken either.
    if (!RenderGL::HasContext()) return;
    for (auto& up : cmd.commands()) {
        const CommandBuffer::Command& c = *up;
        switch (c.kind) {
            // Records the target as the active one as well as binding it, so a later ClearActive
            // acts on the same target.
            case CommandBuffer::Command::Target: RenderTexture::SetActive(c.target), RenderCore::BindTarget(c.target); break;
            case CommandBuffer::Command::ClearTarget:
                // The colour was stored as given in sRGB and becomes linear only here.
                RenderCore::Clear(c.depth, c.color, c.clearColor.linear(), c.depthValue);
                break;
            case CommandBuffer::Command::ViewProj: RenderCore::SetViewProjection(c.a, c.b); break;
            case CommandBuffer::Command::Viewport: glViewport(c.x, c.y, c.w, c.h); break;
            case CommandBuffer::Command::DrawMesh: {
                if (!c.mesh || !c.material) break;
                DrawItem item;
                item.mesh = c.mesh.get();
                item.material = c.material.get();
                item.subMesh = c.subMesh;
                item.model = c.a;
                // Points into the command itself, so the buffer must not be cleared while the draw
                // is using it.
                item.block = c.hasBlock ? &c.block : nullptr;
                RenderCore::Draw(item, PassFor(*c.material, c.pass));
                break;
            }
            case CommandBuffer::Command::Blit: {
                unsigned tex = c.source ? c.source->NativeTexture() : 0;
                // The target is switched before the source is checked, so a blit without a source
                // texture draws nothing but still leaves dest as the target for the commands that
                // follow.
                RenderTexture::SetActive(c.target);
                RenderCore::BindTarget(c.target);
                if (!tex) break;
                // The shared_ptr made below has an empty owner: it points at source without
                // keeping it alive or ever deleting it.
                if (c.material) {
                    // The material's own pass over a quad covering the target, sampling the source as _MainTex.
                    c.material->SetTexture("_MainTex", std::shared_ptr<Texture>(std::shared_ptr<Texture>(), c.source));
                    // Taken by value, because the next call replaces the view and projection that
                    // must be put back after the draw.
                    const FrameGlobals saved = RenderCore::Globals();
                    RenderCore::SetViewProjection(Matrix4x4::identity, Matrix4x4::identity);
                    DrawItem item;
                    item.mesh = Mesh::Builtin("Quad").get();
                    item.material = c.material.get();
                    // With identity matrices positions are already clip coordinates, so doubling a
                    // unit quad stretches it from -0.5..0.5 to -1..1, the whole target.
                    item.model = Matrix4x4::Scale({2, 2, 1});
                    RenderCore::Draw(item, PassFor(*c.material, -1));
                    // Drops the non-owning pointer, which would otherwise stay in the material and
                    // could outlast the source texture.
                    c.material->SetTexture("_MainTex", nullptr);
                    RenderCore::SetViewProjection(saved.view, saved.projection);
                } else {
                    RenderCore::BlitTexture(tex, false);
                }
                break;
            }
            case CommandBuffer::Command::Begin: FrameProfiler::Begin(c.name); break;
            case CommandBuffer::Command::End: FrameProfiler::End(c.name); break;
        }
    }
    // Playback also changes GL state directly, as with glViewport above, so cached state cannot be
    // relied on by whatever draws next.
    RenderCore::InvalidateStateCache();
}

void RenderContext::ExecuteCommandBuffer(CommandBuffer& cmd) { Graphics::ExecuteCommandBuffer(cmd); }

void Graphics::SetRenderTarget(RenderTexture* rt) {
    // The active target is remembered even without a context; only the binding is skipped.
    RenderTexture::SetActive(rt);
    if (RenderGL::HasContext()) RenderCore::BindTarget(rt);
}

void Graphics::ClearActive(bool clearDepth, bool clearColor, Color color, float depth) {
    if (!RenderGL::HasContext()) return;
    // Binds again first, so the clear reaches the active target even if something else was bound
    // in the meantime.
    RenderCore::BindTarget(RenderTexture::active());
    RenderCore::Clear(clearDepth, clearColor, color.linear(), depth);
}

void Graphics::SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection) {
    RenderCore::SetViewProjection(view, projection);
}

void Graphics::DrawMeshNow(const std::shared_ptr<Mesh>& mesh, const Matrix4x4& matrix,
                           const std::shared_ptr<Material>& material, int subMesh) {
    if (!mesh || !material || !RenderGL::HasContext()) return;
    DrawItem item;
    item.mesh = mesh.get();
    item.material = material.get();
    item.subMesh = subMesh;
    item.model = matrix;
    // Draws at once into whatever target and matrices are current, with the default pass choice of
    // PassFor.
    RenderCore::Draw(item, PassFor(*material, -1));
}

// ---- pool ----

namespace {
// Owns every pooled buffer and never shrinks. Growing the vector moves the unique_ptrs, not the
// buffers, so pointers already handed out stay valid.
std::vector<std::unique_ptr<CommandBuffer>>& Pool() {
    static std::vector<std::unique_ptr<CommandBuffer>> pool;
    return pool;
}
// Buffers ready for reuse, as plain pointers into what Pool() owns.
std::vector<CommandBuffer*>& FreeList() {
    static std::vector<CommandBuffer*> free;
    return free;
}
}  // namespace

// Reuses the most recently released buffer, emptied and renamed, and creates one only when none is
// free. The pool keeps ownership, so callers hand the buffer back with Release and do not delete
// it.
CommandBuffer* CommandBufferPool::Get(const std::string& name) {
    auto& f = FreeList();
    if (!f.empty()) {
        CommandBuffer* c = f.back();
        f.pop_back();
        c->Clear();
        c->SetName(name);
        return c;
    }
    Pool().push_back(std::make_unique<CommandBuffer>(name));
    return Pool().back().get();
}

// Pass only buffers that came from Get, since the free list keeps the bare pointer. Clearing here
// lets go of the meshes and materials the commands held.
void CommandBufferPool::Release(CommandBuffer* cmd) {
    if (!cmd) return;
    cmd->Clear();
    auto& f = FreeList();
    // A second release of the same buffer is ignored; listed twice, it would be handed to two
    // users at once.
    if (std::find(f.begin(), f.end(), cmd) == f.end()) f.push_back(cmd);
}

// ---- profiling ----

ProfilingScope::ProfilingScope(CommandBuffer* cmd, const ProfilingSampler& sampler) : cmd_(cmd), name_(sampler.name()) {
    // With a buffer the sample is only recorded, so it times the playback of the commands between
    // begin and end, not the code inside the scope. Without one, timing starts immediately. The
    // buffer must outlive the scope, as the destructor records the end into it.
    if (cmd_) cmd_->BeginSample(name_);
    else FrameProfiler::Begin(name_);
}

ProfilingScope::~ProfilingScope() {
    if (cmd_) cmd_->EndSample(name_);
    else FrameProfiler::End(name_);
}

namespace {
using Clock = std::chrono::steady_clock;
// A scope that has begun but not ended. It refers to its sample by index because g_current may
// reallocate as nested scopes add entries.
struct Open {
    std::string name;
    Clock::time_point start;
    size_t index;
};
std::vector<Open> g_open;
std::vector<ProfileSample> g_current, g_last;
}  // namespace

// Scopes of the same name and nesting depth share one sample per frame: begun twice for 2 ms and 3
// ms, it ends with count 2 and 5 ms. The parent is not compared, so equal names at equal depth
// under different parents are merged too.
void FrameProfiler::Begin(const std::string& name) {
    const int depth = int(g_open.size());
    size_t index = g_current.size();
    for (size_t i = 0; i < g_current.size(); ++i)
        if (g_current[i].name == name && g_current[i].depth == depth) index = i;
    if (index == g_current.size()) g_current.push_back({name, depth, 0, 0.0});
    g_current[index].count++;
    g_open.push_back({name, Clock::now(), index});
}

void FrameProfiler::End(const std::string& name) {
    // Closes the innermost scope of that name (and anything left open inside it).
    for (size_t i = g_open.size(); i-- > 0;) {
        if (g_open[i].name != name) continue;
        // The stored time is wall time on the CPU and includes nested scopes.
        g_current[g_open[i].index].milliseconds +=
            std::chrono::duration<double, std::milli>(Clock::now() - g_open[i].start).count();
        // With A, B and C open, ending A also drops B and C; they keep their count but gain no
        // time. An end whose name is not open changes nothing.
        g_open.resize(i);
        return;
    }
}

// Publishes the frame's samples and starts afresh. Scopes still open are forgotten, because their
// indices refer to the list just handed over; their time is not counted.
void FrameProfiler::EndFrame() {
    g_last = std::move(g_current);
    g_current.clear();
    g_open.clear();
}

std::vector<ProfileSample> FrameProfiler::LastFrame() { return g_last; }

}  // namespace Engine
