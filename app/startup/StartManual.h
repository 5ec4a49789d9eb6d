// SPDX-License-Identifier: GPL-3.0-or-later
// The vantacorv program's command line, described once (platform/manual.h).
#pragma once

#include "platform/manual.h"

namespace shell {

const platform::manual::Page& startManual();

} // namespace shell
