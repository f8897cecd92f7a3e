#include "game/core/ProductIcons.h"

#include <set>

#include "game/core/ProductLIst.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Settings.h"

using namespace platform;

namespace {
// Icons live as long as the GL context, which is the whole run.
std::set<std::string>& Made() {
    static std::set<std::string> made;
    return made;
}
}  // namespace

void EnsureIcon(const std::string& spriteName, const SceneObject* model) {
    if (spriteName.empty() || !model || Made().count(spriteName)) return;
    // A painted picture wins over a rendered one.
    if (FileExists(Application::contentPath() + "/textures/" + spriteName + ".png")) return;
    RenderSystem* rs = RenderSystem::Current();
    if (!rs) return;
    std::shared_ptr<Texture> tex = rs->RenderIcon(*model, 128);
    if (!tex) return;
    TextureLibrary::RegisterSprite(spriteName, Sprite::FromTexture(tex, spriteName));
    Made().insert(spriteName);
}

void EnsureCatalogueIcons(const ProductLIst& list) {
    for (const ItemList& e : list.products) EnsureIcon(e.productSprite, e.productPrefab.Get());
}
