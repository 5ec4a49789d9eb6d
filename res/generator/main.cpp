// SPDX-License-Identifier: GPL-3.0-or-later
// Draws every skin image, once at the layout's own size and once at twice it
// for high-density screens, and writes them as a C++ source that the skin
// library compiles in, coded as runs, and as PNG files for people to look at.
//
//   vantacorv-skin-generator --fonts <dir> --out <file.cpp> [--png-dir <dir>]
#include "layout/SkinImages.h"
#include "layout/WindowLayouts.h"
#include "res/SkinRuns.h"
#include "res/generator/SkinDrawing.h"
#include "res/generator/Skins.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>
#include <set>

namespace skin {

ImageList allSkins() {
    ImageList all;
    // An ID that has already been seen is dropped, so the first image drawn under an ID is kept,
    // and the order of the add calls decides which one that is.
    std::set<int> seen;
    // The list is taken by value so that its images can be moved into the result rather than
    // copied.
    const auto add = [&](ImageList list) {
        for (auto& image : list)
            if (seen.insert(image.id).second)
                all.push_back(std::move(image));
    };
    // Each model's skin set, drawn for the model's own product.
    for (const layout::SkinSet& set : layout::kSkinSets)
        add(mainWindowSkins(hwi::traitsOfModel(set.model).deviceType));
    for (const layout::SkinSet& set : layout::kSkinSets)
        add(keyEditorSkins(hwi::traitsOfModel(set.model).deviceType));
    add(firmwareSkins());
    add(backlightSkins());
    add(scrollBarSkin());
    add(progressSkins());
    add(multiSelectSkins());
    return all;
}

} // namespace skin

namespace {

// Moderate compression: the PNG files are only looked at.
constexpr int kPngQuality = 50;

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", kPngQuality);
    return bytes;
}

// The form the library hands out: the program decodes it with fills and
// copies, far quicker than a PNG.
QByteArray encodeRuns(const QImage& drawn) {
    // Converting to RGB32 makes each pixel one 32-bit word, the layout the encoder reads.
    const QImage image = drawn.convertToFormat(QImage::Format_RGB32);
    // A null or oversized image gives an empty array, which main reports as an encoding failure.
    if (image.isNull() || image.width() > int(skinruns::kMaxSide) ||
        image.height() > int(skinruns::kMaxSide))
        return {};
    const auto runs =
        skinruns::encode(reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(),
                         image.height(), image.bytesPerLine() / sizeof(std::uint32_t));
    return QByteArray(reinterpret_cast<const char*>(runs.data()), qsizetype(runs.size()));
}

struct Encoded {
    int id;
    int scale;
    QByteArray runs;
};

bool writeSource(const QString& path, const std::vector<Encoded>& images) {
    QByteArray out;
    out += "// Drawn by vantacorv-skin-generator; not to be edited.\n";
    out += "#include \"res/SkinData.h\"\n\nnamespace vantacorvres {\nnamespace {\n\n";
    static const char hex[] = "0123456789abcdef";
    const auto name = [](const Encoded& e) {
        return "kImage" + QByteArray::number(e.id) + "x" + QByteArray::number(e.scale);
    };
    for (const Encoded& e : images) {
        const QByteArray& bytes = e.runs;
        out += "const unsigned char " + name(e) + "[] =\n";
        // Bytes are written as hex escapes, 64 to a string literal; adjacent literals join into
        // one array, and an escape cannot swallow the next character because every escape has
        // exactly two digits.
        for (qsizetype i = 0; i < bytes.size(); i += 64) {
            out += "    \"";
            for (qsizetype j = i; j < std::min(bytes.size(), i + 64); ++j) {
                const auto b = static_cast<unsigned char>(bytes[j]);
                out += '\\';
                out += 'x';
                out += hex[b >> 4];
                out += hex[b & 15];
            }
            out += "\"\n";
        }
        out += "    ;\n\n";
    }
    out += "} // namespace\n\nconst SkinBlob kSkinBlobs[] = {\n";
    for (const Encoded& e : images)
        out += "    {" + QByteArray::number(e.id) + ", " + QByteArray::number(e.scale) + ", " +
               name(e) + ", sizeof(" + name(e) + ") - 1},\n";
    out += "};\n\nconst int kSkinBlobCount = " + QByteArray::number(images.size()) +
           ";\n\n} // namespace vantacorvres\n";
    // The text goes to a .part file first, so a failed write leaves any existing output file
    // untouched; the old file is replaced only after the new one is complete.
    QFile file(path + ".part");
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        return false;
    file.close();
    QFile::remove(path);
    return QFile::rename(path + ".part", path);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QString fonts, outPath, pngDir;
    const QStringList args = app.arguments();
    // Arguments are read in pairs. An unknown option skips its value, and a final option without a
    // value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--fonts"))
            fonts = args[i + 1];
        else if (args[i] == QLatin1String("--out"))
            outPath = args[i + 1];
        else if (args[i] == QLatin1String("--png-dir"))
            pngDir = args[i + 1];
    }
    if (fonts.isEmpty() || outPath.isEmpty()) {
        std::fprintf(stderr, "usage: vantacorv-skin-generator --fonts <dir> --out <file.cpp> "
                             "[--png-dir <dir>]\n");
        // Exit code 2 is for bad usage and 1 for every other failure.
        return 2;
    }
    // The skins are drawn with these files only, so that every build draws
    // the same pictures.
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        const QString file = QDir(fonts).filePath(QString::fromLatin1(name));
        if (QFontDatabase::addApplicationFont(file) < 0) {
            std::fprintf(stderr, "vantacorv-skin-generator: cannot load the font %s\n",
                         qPrintable(file));
            return 1;
        }
    }
    std::vector<Encoded> encoded;
    if (!pngDir.isEmpty())
        QDir().mkpath(pngDir);
    // The scale is set before allSkins runs because newCanvas reads it, so each ID ends up in the
    // output twice, once per scale.
    for (const int scale : {1, 2}) {
        skin::setDrawScale(scale);
        for (const skin::GeneratedImage& g : skin::allSkins()) {
            QByteArray runs = encodeRuns(g.image);
            if (runs.isEmpty()) {
                std::fprintf(stderr, "vantacorv-skin-generator: cannot encode image %d\n", g.id);
                return 1;
            }
            if (!pngDir.isEmpty()) {
                const QByteArray png = encodePng(g.image);
                const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
                QFile f(QDir(pngDir).filePath(QString::number(g.id) + suffix + ".png"));
                if (!f.open(QIODevice::WriteOnly) || f.write(png) != png.size()) {
                    std::fprintf(stderr, "vantacorv-skin-generator: cannot write %s\n",
                                 qPrintable(f.fileName()));
                    return 1;
                }
            }
            encoded.push_back({g.id, scale, std::move(runs)});
        }
    }
    // The source is written only after every image has been encoded, so an earlier failure leaves
    // the output path as it was.
    if (!writeSource(outPath, encoded)) {
        std::fprintf(stderr, "vantacorv-skin-generator: cannot write %s\n", qPrintable(outPath));
        return 1;
    }
    return 0;
}
