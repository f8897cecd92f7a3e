// Icons drawn from models: only once something asks for the sprite, then kept.
#include <gtest/gtest.h>

#include "game/core/ProductIcons.h"
#include "platform/app/Modules.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "support/TempDir.h"

using namespace platform;

// Both icons are registered while their models exist, but one model is destroyed before its sprite
// is requested. Since drawing waits for the first request, only the surviving crate can yield a
// picture.
TEST(ProductIcons, AnIconIsDrawnWhenFirstAskedForFromItsModelWhileThatLives) {
    testsupport::TempDir dir;
    StandardEngine engine{EngineConfig{.dataDir = dir.str()}};
    SceneObject* crate = engine.CreateObject("Crate");
    crate->AddComponent<MeshRenderer>();
    SceneObject* gone = engine.CreateObject("Gone");
    gone->AddComponent<MeshRenderer>();
    EnsureIcon("LazyCrateIcon", crate);
    EnsureIcon("LazyGoneIcon", gone);
    engine.Destroy(gone);
    engine.Step(0.02f);  // a destroyed object goes at the end of the frame

    auto icon = TextureLibrary::GetSprite("LazyCrateIcon");
    ASSERT_TRUE(icon && icon->texture);
    EXPECT_EQ(icon->texture->name, "Crate icon");
    EXPECT_EQ(icon->texture->width(), 128);
    // The second request returns the same sprite object, so nothing is drawn again.
    EXPECT_EQ(TextureLibrary::GetSprite("LazyCrateIcon"), icon);
    LogCapture log;
    auto none = TextureLibrary::GetSprite("LazyGoneIcon");
    // No sprite, a sprite without a texture, or some other texture are all accepted; only a
    // picture drawn from the destroyed model fails.
    EXPECT_TRUE(!none || !none->texture || none->texture->name != "Gone icon");
}
