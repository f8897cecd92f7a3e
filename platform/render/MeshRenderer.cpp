/*
 * Turns the renderer's mesh and texture names into shared assets when they are asked for, and
 * keeps each result, null included, until its name changes. World bounds go through the same
 * lookup, so they follow a new mesh name by themselves. The component is in the render system's
 * list while it is enabled.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/Components.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace platform {

MINIMART_COMPONENT_NAMED(platform::MeshRenderer, "MeshRenderer")

std::shared_ptr<const MeshData> MeshRenderer::sharedMesh() {
    if (mesh != meshName_) {
        meshName_ = mesh;
        mesh_ = MeshLibrary::Get(mesh);
    }
    return mesh_;
}

const MeshData* MeshRenderer::meshData() {
    sharedMesh();  // looked up again if the name changed; no second owner needed here
    return mesh_.get();
}

void MeshRenderer::SetMesh(std::shared_ptr<const MeshData> m) {
    mesh_ = std::move(m);
    // Both names are set together, so the next sharedMesh() sees no change and keeps this mesh
    // instead of looking its name up in the library.
    mesh = meshName_ = mesh_ ? mesh_->name : std::string();
}

Texture* MeshRenderer::texture() {
    if (material.texture != textureName_) {
        textureName_ = material.texture;
        texture_ = TextureLibrary::GetTexture(material.texture);
    }
    return texture_.get();
}

void MeshRenderer::WorldBounds(Vec3& mn, Vec3& mx) {
    const MeshData* m = meshData();
    const Mat4& w = transform().localToWorldMatrix();
    if (!m) {
        mn = mx = Vec3(w[3]);
        return;
    }
    Vec3 c = (m->boundsMin + m->boundsMax) * 0.5f, e = (m->boundsMax - m->boundsMin) * 0.5f;
    Vec3 wc = Vec3(w * Vec4(c, 1));
    // Absolute axes give the box that encloses the turned one: a 1 m cube turned 45 degrees about
    // Y gets half extents of 0.707 in x and z.
    Vec3 we = glm::abs(Vec3(w[0])) * e.x + glm::abs(Vec3(w[1])) * e.y + glm::abs(Vec3(w[2])) * e.z;
    mn = wc - we;
    mx = wc + we;
}

void MeshRenderer::OnEnable() {
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Enlist(r->renderers, this);
}
void MeshRenderer::OnDisable() {
    if (RenderSystem* r = RenderSystemOf(*this)) RenderSystem::Delist(r->renderers, this);
}

void MeshRenderer::Fields(FieldVisitor& v) {
    v("mesh", mesh);
    v("color", material.color);
    v("emission", material.emission);
    v("texture", material.texture);
    v("textureScale", material.textureScale);
    v("smoothness", material.smoothness);
    v("castShadows", castShadows);
    v("receiveShadows", receiveShadows);
}

}  // namespace platform
