#pragma once

#include <QIcon>

// The window icon, drawn from the host's own SVG at the usual icon sizes.
QIcon hostWindowIcon();
