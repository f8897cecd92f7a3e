/*
 * Holds just the component macro; the desk's fields are declared in its header.
 */
#include "game/customers/CashierTable.h"

MINIMART_COMPONENT(CashierTable)
