#pragma once

// Tabs of the shop dialog.
enum class ShopType : int { Diamonds = 1, Item = 2, Item2 = 3 };
