// SPDX-License-Identifier: GPL-3.0-or-later
// Hands a document to the desktop's program for it, through xdg-open.
#pragma once

#include <QString>

namespace shell {

// True when xdg-open took the document: it is on PATH, started, and did not
// end with a failure within a moment. A launcher that goes on running (one
// that waits for the browser) counts as having opened it.
bool launchDocument(const QString& path);

} // namespace shell
