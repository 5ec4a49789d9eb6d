// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/VantaCorvRES.h"

#include "res/SkinData.h"

#define VANTACORVRES_EXPORT extern "C" __attribute__((visibility("default")))

VANTACORVRES_EXPORT const unsigned char* VantaCorvRES_FindImageAt(int id, int ratio,
                                                                  unsigned long* size) {
    // Scans every stored blob in order, and the first one that matches both the bitmap ID and the
    // ratio is returned, so a duplicate entry later in the table is never reached.
    for (int i = 0; i < vantacorvres::kSkinBlobCount; ++i) {
        const vantacorvres::SkinBlob& blob = vantacorvres::kSkinBlobs[i];
        if (blob.id == id && blob.scale == ratio) {
            if (size)
                *size = blob.size;
            return blob.data;
        }
    }
    // On no match, size is zeroed when given, so callers get a zero length along with the null
    // result.
    if (size)
        *size = 0;
    return nullptr;
}

VANTACORVRES_EXPORT const unsigned char* VantaCorvRES_FindImage(int id, unsigned long* size) {
    return VantaCorvRES_FindImageAt(id, 1, size);
}
