#pragma once
// The store's shared vocabulary. Values are stored and compared as 32-bit integers.

#include <cstdint>

namespace enums {

// Kind of an interactable object.
enum class Type : int32_t {
    box = 0,
    Shelf = 1,
    desk = 2,
    board = 3,
    product = 4,
    money = 5,
    door = 6,
    ShelfSpawner = 7,
    GetFreeCash = 8,
};

enum class State : int32_t { empty = 0, full = 1 };

enum class StoreState : int32_t { open = 0, closed = 1 };

enum class CustomerState : int32_t { Shoping = 0, Leave = 1, CheckOut = 2, Pay = 3 };

enum class AnimState : int32_t { Walk = 0, Pickup = 1, Look = 2, Expensive = 3, HandMoney = 4, Thanks = 5, Happy = 6 };

enum class TimeOfDayGame : int32_t { day = 0, night = 1 };

}  // namespace enums

// Kind of shelf unit; the value indexes the controller's shelf templates and is saved as "shelfId".
enum class RackType : int32_t {
    GrossraySmall = 0,
    GrossrayLarge = 1,
    Fruit = 2,
    Vegetable = 3,
    FridgeSmall = 4,
    FridgeLarge = 5,
};

enum class ProductType : int32_t { Grossary = 0, Fruit = 1, Drink = 2 };
