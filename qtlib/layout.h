#pragma once

#include <optional>
#include <variant>
#include <vector>

class QHBoxLayout;
class QSpacerItem;
class QWidget;

namespace qtlib {

// With a size: a fixed space 1 pixel wide and `size` high; without: a 1 by 1 space that grows
// vertically.
QSpacerItem* verticalSpacer(std::optional<int> size = std::nullopt);
// With a size: a fixed space `size` wide and 1 high; without: a 1 by 1 space that grows
// horizontally.
QSpacerItem* horizontalSpacer(std::optional<int> size = std::nullopt);

// An item of horizontalWrap: a widget, a fixed space of that many pixels, or (absent, a null
// widget or 0) a growing space.
using WrapItem = std::variant<std::monostate, QWidget*, int>;

// A horizontal layout of the items in order.
QHBoxLayout* horizontalWrap(const std::vector<WrapItem>& items);

} // namespace qtlib
