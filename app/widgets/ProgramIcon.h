// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon: the window's icon and the one in the notification
// area: a key cap with the model's initial, drawn at the usual sizes.
#pragma once

#include <QIcon>
#include <QImage>

namespace shell {

QIcon programIcon(int deviceType);
// One size of it, also written out as the desktop's icon.
QImage programIconImage(int size, int deviceType);

} // namespace shell
