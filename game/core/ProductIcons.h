#pragma once
// Icons drawn from the models: a sprite name that no picture file supplies is
// rendered from its template once per run and registered under that name.

#include <string>

namespace platform {
class SceneObject;
}
class ProductLIst;

// Renders `model` as the sprite `spriteName` unless that name already has a picture.
void EnsureIcon(const std::string& spriteName, const platform::SceneObject* model);
// Every catalogue entry's icon.
void EnsureCatalogueIcons(const ProductLIst& list);
