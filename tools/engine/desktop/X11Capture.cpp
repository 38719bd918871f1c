#include "X11Capture.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "X11ErrorTrap.h"

namespace Morvane {

namespace {

// The channel of `pixel` that `mask` selects, scaled to 0..255.
std::uint32_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    return bits >= 8 ? static_cast<std::uint32_t>(value >> (bits - 8))
                     : static_cast<std::uint32_t>(value * 255 / ((1ul << bits) - 1));
}

bool IsPlain32(const XImage& image)
{
    const bool littleHost = std::endian::native == std::endian::little;
    return image.bits_per_pixel == 32 && image.red_mask == 0xFF0000 && image.green_mask == 0xFF00 &&
           image.blue_mask == 0xFF && (image.byte_order == LSBFirst) == littleHost;
}

}  // namespace

Picture PictureOfImage(XImage& image)
{
    Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    if (IsPlain32(image)) {
        for (int y = 0; y < image.height; ++y) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(image.data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_line);
            std::uint32_t* to = picture.pixels.data() + static_cast<std::size_t>(y) * image.width;
            for (int x = 0; x < image.width; ++x)
                to[x] = from[x] | 0xFF000000u;
        }
        return picture;
    }
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(&image, x, y);
            picture.pixels[static_cast<std::size_t>(y) * image.width + x] =
                0xFF000000u | Channel(pixel, image.red_mask) << 16 | Channel(pixel, image.green_mask) << 8 |
                Channel(pixel, image.blue_mask);
        }
    }
    return picture;
}

CScreenCapture::CScreenCapture(Display* display) : display_(display), root_(DefaultRootWindow(display))
{
    sharedMemory_ = XShmQueryExtension(display_);
}

CScreenCapture::~CScreenCapture()
{
    DetachSegment();
}

bool CScreenCapture::AttachSegment(std::size_t bytes)
{
    if (bytes <= segmentBytes_)
        return true;
    DetachSegment();
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0)
        return false;
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes when both sides have let go, even if
    // this process is killed.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
        segment_ = {};
        return false;
    }
    segment_.readOnly = False;
    XErrorTrap trap(display_);
    XShmAttach(display_, &segment_);
    if (trap.Failed()) {
        // A server that cannot reach our memory (another user's, another machine).
        shmdt(segment_.shmaddr);
        segment_ = {};
        return false;
    }
    segmentBytes_ = bytes;
    return true;
}

void CScreenCapture::DetachSegment()
{
    if (segmentBytes_ == 0)
        return;
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    shmdt(segment_.shmaddr);
    segment_ = {};
    segmentBytes_ = 0;
}

XImage* CScreenCapture::GrabShared(const ScreenRect& region)
{
    const int screen = DefaultScreen(display_);
    XImage* image = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                                    nullptr, &segment_, region.width, region.height);
    if (!image)
        return nullptr;
    if (!AttachSegment(static_cast<std::size_t>(image->bytes_per_line) * image->height)) {
        // The server cannot reach our memory: no use asking again.
        sharedMemory_ = false;
        XDestroyImage(image);
        return nullptr;
    }
    image->data = segment_.shmaddr;
    XErrorTrap trap(display_);
    if (!XShmGetImage(display_, root_, image, region.x, region.y, AllPlanes) || trap.Failed()) {
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

std::optional<Picture> CScreenCapture::Grab(ScreenRect region)
{
    const int screen = DefaultScreen(display_);
    const int right = std::min(region.x + region.width, DisplayWidth(display_, screen));
    const int bottom = std::min(region.y + region.height, DisplayHeight(display_, screen));
    region.x = std::max(region.x, 0);
    region.y = std::max(region.y, 0);
    region.width = right - region.x;
    region.height = bottom - region.y;
    if (region.width <= 0 || region.height <= 0)
        return std::nullopt;

    if (sharedMemory_) {
        if (XImage* image = GrabShared(region)) {
            Picture picture = PictureOfImage(*image);
            image->data = nullptr;  // the segment's, kept for the next capture
            XDestroyImage(image);
            return picture;
        }
    }
    XErrorTrap trap(display_);
    XImage* image = XGetImage(display_, root_, region.x, region.y, static_cast<unsigned>(region.width),
                              static_cast<unsigned>(region.height), AllPlanes, ZPixmap);
    if (!image || trap.Failed()) {
        if (image)
            XDestroyImage(image);
        return std::nullopt;
    }
    Picture picture = PictureOfImage(*image);
    XDestroyImage(image);
    return picture;
}

}  // namespace Morvane
