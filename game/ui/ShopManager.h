#pragma once
// The purchase panel's page switcher: one tab and one page per category. Category 0
// opens with the panel; category 1 is the page shown when money is short.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

class ShopManager : public platform::Behaviour<ShopManager> {
public:
    class ShopCatagory {
    public:
        platform::Ref<platform::Image> btnImage;
        std::string btnImageSelected;
        std::string btnImageUnselected;
        platform::Ref<platform::SceneObject> panel;
        void Fields(platform::FieldVisitor& v) {
            v("btnImage", btnImage);
            v("btnImageSelected", btnImageSelected);
            v("btnImageUnselected", btnImageUnselected);
            v("panel", panel);
        }
    };

    int currentCatagory = 0;
    std::vector<ShopCatagory> shopCatagories;

    void Fields(platform::FieldVisitor& v) override;

    void SelectCatagory(int a);
};
