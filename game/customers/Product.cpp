#include "game/customers/Product.h"

MINIMART_COMPONENT(Product)
