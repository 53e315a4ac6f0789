#pragma once

namespace brenlow {

// The controllers in start order, the reply parser and the USB link, until the
// composition root takes this over (the one place to swap).
void registerInterimCore();

} // namespace brenlow
