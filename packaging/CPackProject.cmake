# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack for every package it makes. The source tarball holds the tree
# at its top, not under the /usr the binary packages install to.
if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()
