// Picture files through Qt's image readers (PNG and BMP are built into Qt Gui).
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>

#include "ScreenSearch.h"

namespace Morvane {

plat::Result<Picture> LoadPicture(const std::string& path)
{
    using Failure = plat::Result<Picture>;
    QImageReader reader(QString::fromStdString(path));
    const QByteArray format = reader.format().toLower();
    if (format != "png" && format != "bmp")
        return Failure::Failure(path + ": not a PNG or BMP picture" +
                                (reader.error() == QImageReader::FileNotFoundError ? " (no such file)" : ""));
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return Failure::Failure(path + ": the picture's size cannot be read");
    if (static_cast<std::int64_t>(size.width()) * size.height() > kMaxPictureFilePixels)
        return Failure::Failure(path + ": the picture is too large (" + std::to_string(size.width()) + "x" +
                                std::to_string(size.height()) + ")");
    // A damaged file must not make the reader allocate more than the size allows.
    reader.setAllocationLimit(static_cast<int>(kMaxPictureFilePixels * 4 / (1024 * 1024)) + 1);
    QImage image = reader.read();
    if (image.isNull())
        return Failure::Failure(path + ": " + reader.errorString().toStdString());
    image.convertTo(QImage::Format_ARGB32);
    Picture picture;
    picture.width = image.width();
    picture.height = image.height();
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width, image.constScanLine(y),
                    static_cast<std::size_t>(picture.width) * 4);
    return picture;
}

}  // namespace Morvane
