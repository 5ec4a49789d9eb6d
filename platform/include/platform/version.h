// SPDX-License-Identifier: GPL-3.0-or-later
// The project's version, as the build names it.
#pragma once

namespace platform {

const char* projectVersion();

} // namespace platform
