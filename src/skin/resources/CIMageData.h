#pragma once

#include <string>

#include "plat/ui/Bitmap.h"
#include "plat/ui/Types.h"

// A decoded picture and the name it is cached under.
struct CIMageDataBase {
    virtual ~CIMageDataBase() = default;
    plat::Bitmap bitmap;  // premultiplied BGRA, top-down
    std::string name;
};

// A cached picture with the placement recorded when it was first loaded.
struct CIMageData : CIMageDataBase {
    int width = 0;
    int height = 0;
    plat::Rect rect;     // placement rectangle (see CImageManager::LoadImageRect)
    int frameCount = 0;  // kept as given: 8 for check and radio strips
    int frameMode = 0;
};
