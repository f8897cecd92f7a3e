#include "game/core/ProductIcons.h"

#include <map>
#include <set>

#include "game/core/ProductLIst.h"
#include "platform/core/Application.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/storage/AtomicFile.h"

using namespace platform;

namespace {
// Icons live as long as the GL context, which is the whole run.
std::set<std::string>& Made() {
    static std::set<std::string> made;
    return made;
}

// Icons are drawn the first time something shows them, not all at start-up: most
// runs open the catalogue late or never, and each icon is a texture and its model's
// buffers. Until then the name waits here with the model it is drawn from.
std::map<std::string, Ref<SceneObject>>& Waiting() {
    static std::map<std::string, Ref<SceneObject>> waiting;
    return waiting;
}

std::shared_ptr<Sprite> DrawWaitingIcon(const std::string& spriteName) {
    auto it = Waiting().find(spriteName);
    if (it == Waiting().end()) return nullptr;
    SceneObject* model = it->second.Get();
    RenderSystem* rs = RenderSystem::Current();
    if (!model || !rs) return nullptr;
    std::shared_ptr<Texture> tex = rs->RenderIcon(*model, 128);
    if (!tex) return nullptr;
    Waiting().erase(it);
    Made().insert(spriteName);
    return Sprite::FromTexture(tex, spriteName);
}
}  // namespace

void EnsureIcon(const std::string& spriteName, const SceneObject* model) {
    if (spriteName.empty() || !model || Made().count(spriteName)) return;
    // A painted picture wins over a rendered one.
    if (FileExists(Application::contentPath() + "/textures/" + spriteName + ".png")) return;
    Waiting()[spriteName] = const_cast<SceneObject*>(model);
    TextureLibrary::SetSpriteMaker(&DrawWaitingIcon);
}

void EnsureCatalogueIcons(const ProductLIst& list) {
    for (const ItemList& e : list.products) EnsureIcon(e.productSprite, e.productPrefab.Get());
}
