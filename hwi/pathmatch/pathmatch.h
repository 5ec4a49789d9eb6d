// SPDX-License-Identifier: GPL-3.0-or-later
// The test that tells the keyboard's configuration interface by its path.
#pragma once

namespace hwi {

// Device type of an interface path: that of the product's row in
// hwi/DeviceTraits.h for a product of vendor 0483 on interface mi_01 (1 for
// 502b, 2 for 512b, 3 for 522b), 0 for every other path. The test is made on
// the path as given, without any change of case.
int keyboardTypeOfPath(const wchar_t* path);

} // namespace hwi
