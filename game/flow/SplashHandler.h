#pragma once
// The splash scene's presentation: shows the studio card for `showSeconds` (any key,
// click or tap skips it), then loads "menu".

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

class SplashHandler : public platform::Behaviour<SplashHandler> {
public:
    float showSeconds = 2.5f;  // unscaled seconds the splash stays up
    bool skippable = true;

    void GoNextScene();

    void Fields(platform::FieldVisitor& v) override;
    void Update() override;

private:
    std::shared_ptr<platform::AsyncSceneLoad> load_;
    float shown_ = 0;
};
