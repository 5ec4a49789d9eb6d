// SPDX-License-Identifier: GPL-3.0-or-later
// The skin library's interface: the program opens the library by file name
// at run time and asks it for each skin image by its bitmap ID.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The image stored under a bitmap ID, coded as runs (SkinRuns.h); null (and
// *size = 0) when there is none. The bytes stay valid while the library is
// loaded.
const unsigned char* VantaCorvRES_FindImage(int id, unsigned long* size);

// The same image drawn at a device pixel ratio (1 or 2): as many pixels again
// per logical pixel along each side, for high-density screens. Ratio 1 gives
// what VantaCorvRES_FindImage gives; null (and *size = 0) when the library
// has no image at that ratio.
const unsigned char* VantaCorvRES_FindImageAt(int id, int ratio, unsigned long* size);

#ifdef __cplusplus
}
#endif
