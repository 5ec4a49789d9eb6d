// SPDX-License-Identifier: GPL-3.0-or-later
// vantacorv-sim's command line, described once (platform/manual.h).
#pragma once

#include "platform/manual.h"

namespace sim {

const platform::manual::Page& manual();

} // namespace sim
