# SPDX-License-Identifier: GPL-3.0-or-later
# The window families: each a folder app/<word>/ with the library
# vantacorv_<word>, a function family::<word>() (its Family.cpp) that puts its
# windows into the shell's services, and its tests in tests/<word>/. The
# program, the GUI test helper and the floor check all read this one list.
set(VANTACORV_WINDOW_FAMILIES mainwindow keyeditor backlight firmware heatmap)
