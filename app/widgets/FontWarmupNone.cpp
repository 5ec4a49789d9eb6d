// SPDX-License-Identifier: GPL-3.0-or-later
// Platforms whose fonts need no loading ahead.
#include "widgets/FontWarmup.h"

namespace shell {

FontWarmup::FontWarmup() = default;

FontWarmup::~FontWarmup() = default;

void FontWarmup::wait() {}

} // namespace shell
