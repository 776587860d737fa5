// SPDX-License-Identifier: MIT
// A GUI application for fuzz targets that reach Qt's fonts (metafile text) or its image readers
// (PNG pictures inside icons and bitmaps). There is no display: the offscreen platform serves.

#include <QGuiApplication>

#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(*argc, *argv);
    return 0;
}
