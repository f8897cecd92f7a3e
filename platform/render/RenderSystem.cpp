/*
 * Keeps the render state and the per-frame entry points usable with or without an OpenGL backend:
 * while gl_ is null nothing is drawn, icons are blank and reading a frame back fails. With a
 * backend, OnRender draws, FrameDrawn marks a frame as waiting and Present hands it over once. The
 * registries hold raw pointers to components, so these are taken out when their object is
 * destroyed.
 */
#include "platform/render/RenderSystem.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Texture.h"

namespace platform {

int Screen::sleepTimeout = -2;

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {}

// Defined here because destroying the unique_ptr needs the complete GLRenderer, which the header
// only declares.
RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Of(Engine& engine) {
    return engine.FindModule<RenderSystem>();
}

RenderSystem* RenderSystem::Current() {
    Engine* e = Engine::CurrentOrNull();
    return e ? Of(*e) : nullptr;
}

bool RenderSystem::AttachGL() {
    auto gl = std::make_unique<GLRenderer>(*this);
    std::string error;
    // Kept in a local until Init succeeds, so a failure leaves gl_ as it was.
    if (!gl->Init(error)) {
        Log::Error("renderer: " + error);
        return false;
    }
    gl_ = std::move(gl);
    return true;
}

void RenderSystem::DetachGL() {
    gl_.reset();
    framePending_ = false;  // nothing left to hand over
}

void RenderSystem::SetPresenter(std::function<void()> present) {
    presenter_ = std::move(present);
    // A frame waiting for the previous presenter is dropped, so the new one is not called for it.
    framePending_ = false;
}

void RenderSystem::Present() {
    if (!framePending_) return;
    // Lowered before the call, so a nested Present returns at once. FrameDrawn raises it only when
    // a presenter is set, so presenter_ is not empty here.
    framePending_ = false;
    presenter_();
}

std::shared_ptr<Texture> RenderSystem::RenderIcon(const SceneObject& object, int size) {
    // Applies to the blank icon too: 4 becomes 8 and 5000 becomes 2048.
    size = glm::clamp(size, 8, 2048);
    if (gl_) return gl_->RenderIcon(object, size);
    auto t = std::make_shared<Texture>(size, size);
    t->name = object.name + " icon";
    return t;
}

bool RenderSystem::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!gl_) return false;
    return gl_->ReadFrame(rgba, width, height);
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (!ReadFrame(pixels, w, h)) {
        Log::Error("screenshot: there is no rendered frame to save (no window)");
        return false;
    }
    if (!WritePng(path, w, h, pixels)) {
        Log::Error("screenshot: cannot write " + path);
        return false;
    }
    Log::Debug("screenshot: wrote " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return true;
}

void RenderSystem::OnRender() {
    // Cleared even without a backend, so the counters never add up over frames.
    stats_ = {};
    if (gl_) gl_->RenderFrame();
}

void RenderSystem::OnSceneLoaded(Scene&) {
    // The models the new scene draws, built together before its first frame asks for
    // them one by one. Only with a screen: a headless run never needs most of them.
    if (!gl_) return;
    std::vector<std::string> names;
    for (MeshRenderer* r : renderers)
        if (r->isActiveAndEnabled()) names.push_back(r->mesh);
    MeshLibrary::Prefetch(names);
}

void RenderSystem::OnObjectDestroying(SceneObject& o) {
    for (auto& c : o.components()) {
        Component* p = c.get();
        // Delist does nothing for a component that is not in the list, such as one already
        // disabled.
        if (auto* cam = p->As<Camera>()) Delist(cameras, cam);
        if (auto* r = p->As<MeshRenderer>()) Delist(renderers, r);
        if (auto* l = p->As<Light>()) Delist(lights, l);
        if (auto* l = p->As<Outline>()) Delist(outlines, l);
        if (auto* l = p->As<ParticleSystem>()) Delist(particles, l);
        if (auto* l = p->As<LineRenderer>()) Delist(lines, l);
    }
}

int Screen::width() {
    RenderSystem* r = RenderSystem::Current();
    return r ? r->screenSize().x : 1920;
}
int Screen::height() {
    RenderSystem* r = RenderSystem::Current();
    return r ? r->screenSize().y : 1080;
}
float Screen::dpi() {
    RenderSystem* r = RenderSystem::Current();
    // 96 is the density at scale 1; a scale of 1.5 gives 144.
    return 96.0f * (r ? r->dpiScale : 1.0f);
}

}  // namespace platform
